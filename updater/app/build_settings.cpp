/*
 * Returns two build-time values, each as a std::string.
 */
#include "updater/app/build_settings.h"

namespace Corvane::Updater {

std::string DefaultServer() { return OSTINAR_UPDATER_SERVER; }
std::string PlatformWord() { return OSTINAR_UPDATER_PLATFORM; }

}  // namespace Corvane::Updater
