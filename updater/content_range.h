#pragma once

// Readers of the numbers servers put into "Content-Length" and
// "Content-Range" headers. They take only what the header grammar allows
// and report anything else as absent, never throwing.

#include <cstdint>
#include <optional>
#include <string_view>

namespace Corvane {

// An unsigned decimal number that fits a signed 64-bit integer, with blanks
// around it allowed; nothing for any other text.
std::optional<std::int64_t> ParseDecimal(std::string_view text);

// The complete length after the last "/" of a "Content-Range" value
// ("bytes */5000", "bytes 0-99/5000"); nothing when it is not a number.
std::optional<std::int64_t> ContentRangeTotal(std::string_view value);

// The first byte of a "bytes <first>-<last>/<total>" value; nothing when the
// value has another shape or its last byte lies before its first.
std::optional<std::int64_t> ContentRangeFirst(std::string_view value);

}  // namespace Corvane
