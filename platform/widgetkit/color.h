// Colours of the widget kit: red, green, blue and alpha, one byte each.
#pragma once

#include <cstdint>

namespace ostinar {

struct CColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    constexpr bool operator==(const CColor&) const = default;
};

inline constexpr CColor kBlackCColor{0, 0, 0, 255};
inline constexpr CColor kWhiteCColor{255, 255, 255, 255};
inline constexpr CColor kTransparentCColor{0, 0, 0, 0};
// Bitmaps mark their transparent pixels with this bright green.
inline constexpr CColor kKeyGreenCColor{0, 255, 0, 255};

}  // namespace ostinar
