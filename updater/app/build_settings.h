#pragma once

// What the updater is built for: the resources server asked when the
// command line names none (a host name; the client adds the scheme), and
// the platform word of the resources path, which names the system the
// installers are for.

#include <string>

namespace Corvane::Updater {

std::string DefaultServer();
std::string PlatformWord();

}  // namespace Corvane::Updater
