// Paints a rope's stacked lines in one pass over the pixels near it, instead
// of stroking each layer as a path: every pixel takes its distance to the
// polyline (and the nearest segment, for the top line's per-segment colour)
// and blends the layers bottom to top, each with the anti-aliased coverage
// of a line of its width at that distance. Joins are round, the two ends cut
// square, as a stroked path's butt caps.
//
// Threads: the GUI thread only (one scratch distance map is reused).
#pragma once

#include <array>

#include "platform/widgetkit/color.h"
#include "platform/widgetkit/geometry.h"

namespace ostinar {

class CDrawContext;

struct RopeLayers {
    static constexpr int kCount = 5;
    // Bottom to top; layer j is kCount - j pixels wide.
    std::array<CColor, kCount> colours;
    // The top line's colour per segment, when it varies along the rope
    // (`count - 1` colours); null for the top colour above.
    const CColor* topSegmentColours = nullptr;
};

// Draws the polyline through `count` points (the caller's coordinates, lines
// through pixel centres) inside the context's clip rectangle.
void rasteriseRope(CDrawContext* context, const CPoint* points, int count, const RopeLayers& layers);

}  // namespace ostinar
