/*
 * Answers nullopt, not an empty path, so no load is tried.
 */
#include "log/startup_conf.h"

namespace ostinar {

std::optional<std::string> StartupConfPath() { return std::nullopt; }

}  // namespace ostinar
