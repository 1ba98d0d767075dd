#include "presets/preference_lines.h"

#include <cstdint>
#include <cstring>

namespace ostinar {

namespace {

bool endsLine(char c) { return c == '\n' || c == '\r' || c == '\0'; }

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. Text
// that passes converts to the same characters everywhere; anything else could
// be measured one way and copied another.
bool isReadableText(const char* text, std::size_t size) {
    if (size > static_cast<std::size_t>(INT32_MAX)) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = p[i];
        std::size_t extra = 0;
        unsigned char low = 0x80, high = 0xBF;  // range of the first continuation byte
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (size - i <= extra) return false;
        if (p[i + 1] < low || p[i + 1] > high) return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

juce::String utf8(const char* text, std::size_t size) {
    return juce::String::fromUTF8(text, static_cast<int>(size));
}

}  // namespace

void readPreferenceLines(const char* bytes, std::size_t size, const PreferencePairSink& sink) {
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && !endsLine(bytes[end])) ++end;
        const char* line = bytes + start;
        const std::size_t length = end - start;
        start = end + 1;
        if (end + 1 < size && bytes[end] == '\r' && bytes[end + 1] == '\n') ++start;
        if (length == 0 || !isReadableText(line, length)) continue;
        // A colon byte is never part of a longer UTF-8 sequence, so both halves stay valid.
        const void* colon = std::memchr(line, ':', length);
        const std::size_t keyLength =
            colon ? static_cast<std::size_t>(static_cast<const char*>(colon) - line) : length;
        if (keyLength == 0) continue;
        const std::size_t valueStart = colon ? keyLength + 1 : length;
        sink(utf8(line, keyLength), utf8(line + valueStart, length - valueStart));
    }
}

}  // namespace ostinar
