/*
 * Reads decimal numbers out of header text without exceptions or silent overflow. Both range
 * readers cut out a piece by its separators and leave digits, blanks and limits to ParseDecimal.
 */
#include "updater/content_range.h"

#include <limits>

namespace Corvane {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kBytesUnit = "bytes ";

std::string_view trimmed(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(kBlanks);
    if (begin == std::string_view::npos) return {};
    const std::size_t end = text.find_last_not_of(kBlanks);
    return text.substr(begin, end - begin + 1);
}

}  // namespace

std::optional<std::int64_t> ParseDecimal(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    for (char c : text) {
        // Signs and inner blanks are refused here too: "-5" and "1 2" give nothing.
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // Tested before multiplying, as signed overflow is undefined. For a value of
        // 922337203685477580, a next digit 7 just fits and 8 is refused.
        if (value > (kMax - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::int64_t> ContentRangeTotal(std::string_view value) {
    const std::size_t slash = value.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return ParseDecimal(value.substr(slash + 1));
}

std::optional<std::int64_t> ContentRangeFirst(std::string_view value) {
    value = trimmed(value);
    if (value.substr(0, kBytesUnit.size()) != kBytesUnit) return std::nullopt;
    value.remove_prefix(kBytesUnit.size());
    const std::size_t dash = value.find('-');
    const std::size_t slash = value.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
        return std::nullopt;
    const std::optional<std::int64_t> first = ParseDecimal(value.substr(0, dash));
    const std::optional<std::int64_t> last = ParseDecimal(value.substr(dash + 1, slash - dash - 1));
    if (!first || !last || *last < *first) return std::nullopt;
    return first;
}

}  // namespace Corvane
