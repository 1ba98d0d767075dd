// The areas a drawing pass must paint again, kept as a few rectangles rather
// than one: two changes far apart (a lamp at the top of the window and one
// at the bottom) repaint two small areas, not everything between them.
// Rectangles that overlap or share an edge are merged as they are added;
// once the region is full, a new rectangle joins the one it enlarges least.
// A fixed array: adding never allocates.
#pragma once

#include <array>

#include "platform/widgetkit/geometry.h"

namespace ostinar {

class DirtyRegion {
public:
    static constexpr int kCapacity = 8;

    DirtyRegion() = default;
    explicit DirtyRegion(const CRect& area) { add(area); }

    bool isEmpty() const { return count == 0; }
    int size() const { return count; }
    const CRect* begin() const { return rects.data(); }
    const CRect* end() const { return rects.data() + count; }

    // An empty rectangle adds nothing.
    void add(const CRect& area);
    void add(const DirtyRegion& other);
    // Whether `area` overlaps or touches any rectangle of the region.
    bool touches(const CRect& area) const;
    // The smallest rectangle holding the whole region; empty when it is.
    CRect bounds() const;
    DirtyRegion& offset(CCoord dx, CCoord dy);
    // Every rectangle cut to `clip`; those left empty go.
    DirtyRegion& bound(const CRect& clip);
    void clear() { count = 0; }

private:
    void removeAt(int index);

    std::array<CRect, kCapacity> rects{};
    int count = 0;
};

}  // namespace ostinar
