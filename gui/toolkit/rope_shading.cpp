#include "gui/toolkit/rope_shading.h"

#include <algorithm>
#include <cmath>

#include "platform/widgetkit/draw_context.h"

namespace ostinar {

namespace {

constexpr float kDarkest = 40.0f;
// Lines run through pixel centres, as the widget kit draws them.
constexpr float kPixelCentre = 0.5f;
constexpr float kHalfWayToWhite = 0.5019608f;
constexpr double kShadePi = 3.14159265;
// The top line's brightness runs one half sine wave over this many segments.
constexpr double kShadeSegments = 38.0;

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
    // Straight to the context's JUCE graphics: one path for every layer, and
    // the top layer's segments as plain lines rather than stroked paths,
    // which would cost as much again as the four lower layers together.
    juce::Graphics& g = context->graphics();
    const CPoint offset = context->getOffset();
    const auto at = [&](const CPoint& p) {
        return juce::Point<float>(p.x + offset.x + kPixelCentre, p.y + offset.y + kPixelCentre);
    };
    juce::Path line;
    line.preallocateSpace(3 * count + 3);
    line.startNewSubPath(at(points[0]));
    for (int k = 1; k < count; ++k) line.lineTo(at(points[k]));
    constexpr int top = kLayers - 1;
    for (int j = 0; j < kLayers; ++j) {
        if (j == top && shaded) {
            // The integer quotient: 128 for the top layer.
            const int lift = 128 * (j - 1) / (kLayers - 2);
            for (int k = 0; k + 1 < count; ++k) {
                const double index =
                    std::trunc((std::sin(k * kShadePi / kShadeSegments) + 1.0) * 64.0 + lift);
                g.setColour(
                    toJuce(selected ? highlight : palette[static_cast<std::size_t>(clampIndex(index))]));
                g.drawLine(juce::Line<float>(at(points[k]), at(points[k + 1])));
            }
            continue;
        }
        const float index =
            std::trunc(static_cast<float>(j) * 128.0f / static_cast<float>(kLayers - 2) + 64.0f);
        g.setColour(
            toJuce(j == top && selected ? highlight : palette[static_cast<std::size_t>(clampIndex(index))]));
        g.strokePath(line, juce::PathStrokeType(static_cast<float>(kLayers - j)));
    }
}

}  // namespace ostinar
