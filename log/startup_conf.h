#pragma once

// Which "log.conf" a new engine reads: each program links one definition.
// ostinar_log_plugshell reads the common application-data folder's
// Corvane/log.conf; ostinar_log_updater reads none.

#include <optional>
#include <string>

namespace ostinar {

// The file to load at creation, or nothing to load no configuration at all.
std::optional<std::string> StartupConfPath();

}  // namespace ostinar
