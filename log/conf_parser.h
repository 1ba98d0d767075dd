#pragma once

// The reader of "log.conf": lines of two tokens that name a category and its
// lowest level, set the output file ("OutputFile") or lower every later
// category of the file to "debug" ("DebugAllFlag"); "//" in the first column
// starts a comment. The file comes from outside: any bytes are read to the
// end, lines over 255 characters are reported and skipped.

#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace ostinar {

// Category name to threshold (a LogLevel index); keys compare byte by byte.
using LogCategoryTable = std::map<std::string, std::int32_t, std::less<>>;

struct LogConf {
    LogCategoryTable categories;            // the first line for a category wins
    std::optional<std::string> outputFile;  // the last "OutputFile" line wins
};

inline constexpr std::size_t kMaxConfLineChars = 255;

// Reads one file's text into `conf`, reporting each line it acts on, or
// refuses, on `report`.
void ParseLogConf(std::istream& in, LogConf& conf, std::ostream& report);

// The index of the level named exactly `name`; an unknown name is reported on
// `report` and gives "error".
std::int32_t LogLevelFromName(std::string_view name, std::ostream& report);

}  // namespace ostinar
