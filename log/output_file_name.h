#pragma once

// Names of the file that "log.conf" sends the log into. A bare name goes to
// the Desktop folder with the engine's start time appended, so every engine
// starts a file of its own: "trace" becomes <Desktop>/trace_2016_Mar__4_09-05-03.
// A name holding "/" or "\" is taken as it stands.

#include <ctime>
#include <optional>
#include <string>

namespace ostinar {

// The local time in the standard 24-character ctime layout, then a newline:
// "Fri Mar  4 09:05:03 2016\n".
std::string TimeToString(std::time_t seconds);

// yyyy_Mmm_dd_hh-mm-ss of the local time; a one-digit day is preceded by two
// underscores ("2016_Mar__4_09-05-03").
std::string OutputFileStamp(std::time_t seconds);

// The full path for `name`, or nothing when a bare name needs a Desktop
// folder that this system does not have.
std::optional<std::string> OutputFilePath(const std::string& name, std::time_t start);

}  // namespace ostinar
