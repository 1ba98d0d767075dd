#include "presets/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ostinar {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool parseDecimalFloat(std::string_view text, float& out) {
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t mantissaStart = pos;
    long integerDigits = 0;  // significant digits before the point
    long leadingFractionZeros = 0;
    bool seenNonZero = false;
    bool anyDigit = false;
    while (pos < text.size() && isDigit(text[pos])) {
        anyDigit = true;
        if (text[pos] != '0') seenNonZero = true;
        if (seenNonZero) ++integerDigits;
        ++pos;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && isDigit(text[pos])) {
            anyDigit = true;
            if (text[pos] != '0')
                seenNonZero = true;
            else if (!seenNonZero)
                ++leadingFractionZeros;
            ++pos;
        }
    }
    if (!anyDigit) return false;

    long exponent = 0;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t expPos = pos + 1;
        bool expNegative = false;
        if (expPos < text.size() && (text[expPos] == '+' || text[expPos] == '-')) {
            expNegative = text[expPos] == '-';
            ++expPos;
        }
        if (expPos < text.size() && isDigit(text[expPos])) {
            while (expPos < text.size() && isDigit(text[expPos])) {
                if (exponent < 1000000) exponent = exponent * 10 + (text[expPos] - '0');
                ++expPos;
            }
            if (expNegative) exponent = -exponent;
            pos = expPos;
        }
    }

    if (!seenNonZero) {
        out = negative ? -0.0f : 0.0f;
        return true;
    }
    float magnitude = 0.0f;
    const char* first = text.data() + mantissaStart;
    const char* last = text.data() + pos;
    auto [end, error] = std::from_chars(first, last, magnitude, std::chars_format::general);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Decimal order of the value decides between overflow and underflow.
        long order = (integerDigits > 0 ? integerDigits : -leadingFractionZeros) + exponent;
        magnitude = order > 0 ? std::numeric_limits<float>::max() : 0.0f;
    } else if (error != std::errc()) {
        return false;
    }
    if (!std::isfinite(magnitude)) magnitude = std::numeric_limits<float>::max();
    out = negative ? -magnitude : magnitude;
    return true;
}

bool parseLeadingInt(std::string_view text, int& out) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos >= text.size() || !isDigit(text[pos])) return false;
    // Accumulate as a negative number so INT_MIN itself fits.
    constexpr long long kMin = std::numeric_limits<int>::min();
    long long value = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        if (value > kMin) value = value * 10 - (text[pos] - '0');
        if (value < kMin) value = kMin;
        ++pos;
    }
    if (negative)
        out = int(value);
    else
        out = value < -static_cast<long long>(std::numeric_limits<int>::max())
                  ? std::numeric_limits<int>::max()
                  : int(-value);
    return true;
}

std::string formatExponent3(double value) {
    if (!std::isfinite(value)) value = 0.0;
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6);
    if (error != std::errc()) return "0.000000e+000";
    std::string text(buffer, end);
    // to_chars writes at least two exponent digits; the files use three.
    std::size_t e = text.find('e');
    std::size_t digits = text.size() - (e + 2);
    if (digits < 3) text.insert(e + 2, 3 - digits, '0');
    return text;
}

}  // namespace ostinar
