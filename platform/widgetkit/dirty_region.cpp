/*
 * Collects rectangles to repaint in the first count slots of a fixed array. Adding merges whatever
 * meets, so the stored rectangles stay apart from each other; their order carries no meaning.
 */
#include "platform/widgetkit/dirty_region.h"

#include <cstdint>
#include <limits>

namespace ostinar {

namespace {

// The comparisons include equality, so spans 0 to 10 and 10 to 20 meet although they share no
// pixel.
bool meet(const CRect& a, const CRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

int64_t area(const CRect& r) { return static_cast<int64_t>(r.width()) * r.height(); }

}  // namespace

// Moves the last rectangle into the gap, so a loop that removes must look at the same index again.
void DirtyRegion::removeAt(int index) {
    rects[static_cast<std::size_t>(index)] = rects[static_cast<std::size_t>(count - 1)];
    --count;
}

void DirtyRegion::add(const CRect& given) {
    if (given.isEmpty()) return;
    CRect merged = given;
    // A merged rectangle may reach others it did not reach before.
    for (int i = 0; i < count;) {
        if (meet(rects[static_cast<std::size_t>(i)], merged)) {
            merged.unite(rects[static_cast<std::size_t>(i)]);
            removeAt(i);
            i = 0;
        } else {
            ++i;
        }
    }
    if (count == kCapacity) {
        int best = 0;
        int64_t bestGrowth = std::numeric_limits<int64_t>::max();
        for (int i = 0; i < count; ++i) {
            const CRect& r = rects[static_cast<std::size_t>(i)];
            // Growth is the area added by the union: a 10 by 10 square joined to another one 10
            // pixels to its right gives 300 - 100 = 200.
            const int64_t growth = area(CRect(r).unite(merged)) - area(r);
            if (growth < bestGrowth) {
                bestGrowth = growth;
                best = i;
            }
        }
        merged.unite(rects[static_cast<std::size_t>(best)]);
        removeAt(best);
        // The enlarged rectangle may now meet others, so it goes through the merging again.
        // removeAt has freed a slot, so this call finds room and does not recurse further.
        add(merged);
        return;
    }
    rects[static_cast<std::size_t>(count++)] = merged;
}

void DirtyRegion::add(const DirtyRegion& other) {
    for (const CRect& r : other) add(r);
}

bool DirtyRegion::touches(const CRect& area) const {
    if (area.isEmpty()) return false;
    for (const CRect& r : *this)
        if (meet(r, area)) return true;
    return false;
}

CRect DirtyRegion::bounds() const {
    CRect all;
    for (const CRect& r : *this) all.unite(r);
    return all;
}

DirtyRegion& DirtyRegion::offset(CCoord dx, CCoord dy) {
    for (int i = 0; i < count; ++i) rects[static_cast<std::size_t>(i)].offset(dx, dy);
    return *this;
}

DirtyRegion& DirtyRegion::bound(const CRect& clip) {
    for (int i = 0; i < count;) {
        CRect& r = rects[static_cast<std::size_t>(i)];
        r.bound(clip);
        if (r.isEmpty()) {
            removeAt(i);
        } else {
            ++i;
        }
    }
    return *this;
}

}  // namespace ostinar
