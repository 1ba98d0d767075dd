// How a rope looks: five stacked polylines, widest and darkest at the
// bottom, from a 256-step palette running from dark grey to the cable's
// colour. The shaded look colours the top line segment by segment, brightest
// in the middle of the cable; the plain look draws it in one colour. The
// layers are painted together, pixel by pixel (rope_raster.h).
#pragma once

#include <array>

#include "gui/toolkit/rope_raster.h"
#include "platform/widgetkit/color.h"
#include "platform/widgetkit/geometry.h"

namespace ostinar {

class CDrawContext;

class RopeShading {
public:
    static constexpr int kLayers = RopeLayers::kCount;
    static constexpr int kPaletteSize = 256;
    static constexpr CColor kUnsetColour{255, 255, 255, 255};

    RopeShading() { setBaseColour(kUnsetColour); }

    // palette[i] runs from (40, 40, 40) at 0 to the base at 255; the
    // highlight lies half way from the base to white.
    void setBaseColour(const CColor& base);
    const CColor& paletteAt(int index) const { return palette[static_cast<std::size_t>(index)]; }
    const CColor& getHighlight() const { return highlight; }

    // Draws the polyline through `count` points.
    void draw(CDrawContext* context, const CPoint* points, int count, bool selected, bool shaded) const;

private:
    std::array<CColor, kPaletteSize> palette;
    CColor highlight;
};

}  // namespace ostinar
