/*
 * Derives a rope's colours from one base colour and hands them to rasteriseRope for painting.
 * setBaseColour fills the palette and the highlight; draw only picks from them, so the blending
 * arithmetic runs once per colour change and not per paint.
 */
#include "gui/toolkit/rope_shading.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/toolkit/rope_raster.h"

namespace ostinar {

namespace {

constexpr float kDarkest = 40.0f;
constexpr float kHalfWayToWhite = 0.5019608f;
constexpr double kShadePi = 3.14159265;
// The top line's brightness runs one half sine wave over this many segments.
constexpr double kShadeSegments = 38.0;

// Fades each channel linearly. Base 200 at index 128 gives a step of 160 * 127 / 255 = 79.7, cut
// to 79, so 121. A base below 40 makes the step negative, and low indices then come out lighter
// than the base.
uint8_t shade(uint8_t base, int index) {
    const float b = base;
    const float step =
        (b - kDarkest) * static_cast<float>(RopeShading::kPaletteSize - 1 - index) * (1.0f / 255.0f);
    return static_cast<uint8_t>(b - std::trunc(step));
}

uint8_t lighten(uint8_t base) {
    const float b = base;
    return static_cast<uint8_t>(b - std::trunc((b - 255.0f) * kHalfWayToWhite));
}

int clampIndex(double index) { return static_cast<int>(std::clamp(index, 0.0, 255.0)); }

}  // namespace

void RopeShading::setBaseColour(const CColor& base) {
    for (int i = 0; i < kPaletteSize; ++i) {
        palette[static_cast<std::size_t>(i)] =
            CColor{shade(base.red, i), shade(base.green, i), shade(base.blue, i), base.alpha};
    }
    highlight = CColor{lighten(base.red), lighten(base.green), lighten(base.blue), base.alpha};
}

void RopeShading::draw(CDrawContext* context, const CPoint* points, int count, bool selected,
                       bool shaded) const {
    if (count < 2) return;
    constexpr int top = kLayers - 1;
    RopeLayers layers;
    // From bottom to top the layers take palette entries 64, 106, 149, 192 and 234.
    for (int j = 0; j < kLayers; ++j) {
        const float index =
            std::trunc(static_cast<float>(j) * 128.0f / static_cast<float>(kLayers - 2) + 64.0f);
        layers.colours[static_cast<std::size_t>(j)] = palette[static_cast<std::size_t>(clampIndex(index))];
    }
    if (selected) {
        layers.colours[top] = highlight;
    } else if (shaded) {
        // The integer quotient: 128 for the top layer.
        const int lift = 128 * (top - 1) / (kLayers - 2);
        std::vector<CColor> segmentColours(static_cast<std::size_t>(count - 1));
        for (int k = 0; k + 1 < count; ++k) {
            // Segment 0 gets 192 and segment 19 reaches 256, which clampIndex brings back to 255.
            // Past segment 38 the sine is negative and the line darkens, down to 128 at segment
            // 57.
            const double index = std::trunc((std::sin(k * kShadePi / kShadeSegments) + 1.0) * 64.0 + lift);
            segmentColours[static_cast<std::size_t>(k)] =
                palette[static_cast<std::size_t>(clampIndex(index))];
        }
        // The layers hold only a pointer to the vector, so the painting must happen inside this
        // block.
        layers.topSegmentColours = segmentColours.data();
        rasteriseRope(context, points, count, layers);
        return;
    }
    rasteriseRope(context, points, count, layers);
}

}  // namespace ostinar
