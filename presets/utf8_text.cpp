/*
 * Checks a byte range in one forward pass: the lead byte fixes the length and the range of the
 * second byte.
 */
#include "presets/utf8_text.h"

#include <cstdint>

namespace ostinar {

bool isStrictUtf8(const char* text, std::size_t size) {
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
            // E0 followed by 80 to 9F would spell a value below U+0800 in three bytes.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // size - i counts the lead byte too: with 2 bytes left of a three-byte form, 2 <= 2
        // rejects it before p[i + 2] is read.
        if (size - i <= extra) return false;
        if (p[i + 1] < low || p[i + 1] > high) return false;
        for (std::size_t k = 2; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace ostinar
