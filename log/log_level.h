#pragma once

// Log levels: an index into a fixed table of seven names. Call sites log at
// debug to error; "except" and "assert" serve only as category thresholds
// that let no line through ("assert" also keeps CLog::Assert from throwing).

#include <array>
#include <cstdint>
#include <string_view>

namespace ostinar {

enum LogLevel : std::int32_t {
    kLogDebug = 0,
    kLogInfo = 1,
    kLogNotice = 2,
    kLogWarning = 3,
    kLogError = 4,
    kLogExcept = 5,
    kLogAssert = 6,
};

inline constexpr std::array<std::string_view, 7> kLogLevelNames = {
    "debug", "info", "notice", "warning", "error", "except", "assert",
};

// The level's name; a value outside the table has none (empty).
constexpr std::string_view LogLevelName(std::int32_t level) {
    return level >= 0 && level < std::int32_t(kLogLevelNames.size()) ? kLogLevelNames[std::size_t(level)]
                                                                     : std::string_view();
}

}  // namespace ostinar
