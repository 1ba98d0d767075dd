// The areas a drawing pass repaints: rectangles far apart stay apart,
// those that meet merge, and a full region grows the rectangle that grows
// least.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/widgetkit/dirty_region.h"

namespace ostinar {
namespace {

// Feeds rectangles to a DirtyRegion and compares what it then holds, through this helper that
// copies them into a vector. The comparison is by position, so the order in which the region keeps
// its rectangles is part of what is expected. A table covers adding and merging while there is
// room; separate tests fill the region to its capacity, then shift it, cut it to a bound and clear
// it.
std::vector<CRect> rectsOf(const DirtyRegion& region) { return {region.begin(), region.end()}; }

struct AddCase {
    const char* what;
    std::vector<CRect> added;
    std::vector<CRect> expected;
};

TEST(DirtyRegion, AddingKeepsFarRectanglesApartAndMergesThoseThatMeet) {
    // In the last case the third rectangle spans x 8 to 32 and so overlaps both earlier ones,
    // which do not meet each other. The merge has to go on until one rectangle from 0 to 40 is
    // left.
    const AddCase cases[] = {
        {"nothing", {}, {}},
        {"an empty rectangle adds nothing", {CRect(5, 5, 5, 9), CRect(-1, -1, -1, -1)}, {}},
        {"far apart",
         {CRect(0, 0, 10, 10), CRect(500, 600, 510, 610)},
         {CRect(0, 0, 10, 10), CRect(500, 600, 510, 610)}},
        {"overlapping", {CRect(0, 0, 10, 10), CRect(5, 5, 20, 12)}, {CRect(0, 0, 20, 12)}},
        {"sharing an edge", {CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)}, {CRect(0, 0, 20, 10)}},
        {"one pixel apart",
         {CRect(0, 0, 10, 10), CRect(11, 0, 20, 10)},
         {CRect(0, 0, 10, 10), CRect(11, 0, 20, 10)}},
        {"a merge reaching a third",
         {CRect(0, 0, 10, 10), CRect(30, 0, 40, 10), CRect(8, 0, 32, 4)},
         {CRect(0, 0, 40, 10)}},
    };
    for (const AddCase& c : cases) {
        DirtyRegion region;
        for (const CRect& r : c.added) region.add(r);
        EXPECT_EQ(rectsOf(region), c.expected) << c.what;
        EXPECT_EQ(region.isEmpty(), c.expected.empty()) << c.what;
    }
}

TEST(DirtyRegion, AFullRegionGrowsTheRectangleThatGrowsLeast) {
    DirtyRegion region;
    for (int i = 0; i < DirtyRegion::kCapacity; ++i) region.add(CRect(i * 100, 0, i * 100 + 10, 10));
    ASSERT_EQ(region.size(), DirtyRegion::kCapacity);
    // The fourth rectangle, (300, 0, 310, 10), grows from 100 to 12 x 30 = 360 pixels by taking
    // this in. Joining it to the fifth at x = 400 would need 105 x 30 = 3150.
    region.add(CRect(305, 20, 312, 30));  // below the fourth, nearest to it
    EXPECT_EQ(region.size(), DirtyRegion::kCapacity);
    EXPECT_TRUE(region.touches(CRect(300, 0, 312, 30)));
    const std::vector<CRect> rects = rectsOf(region);
    EXPECT_NE(std::find(rects.begin(), rects.end(), CRect(300, 0, 312, 30)), rects.end());
    // The right edge 710 comes from the last of eight rectangles, 7 * 100 + 10, so this number
    // depends on kCapacity.
    EXPECT_EQ(region.bounds(), CRect(0, 0, 710, 30));
}

TEST(DirtyRegion, OffsetBoundAndTouch) {
    DirtyRegion region;
    region.add(CRect(0, 0, 10, 10));
    region.add(CRect(100, 100, 120, 120));
    region.offset(5, -5);
    EXPECT_EQ(rectsOf(region), (std::vector<CRect>{CRect(5, -5, 15, 5), CRect(105, 95, 125, 115)}));
    // The first rectangle now ends at (15, 5), exactly where this one begins. Touching counts here
    // just as a shared edge merges in add.
    EXPECT_TRUE(region.touches(CRect(15, 5, 20, 8))) << "a shared corner counts";
    EXPECT_FALSE(region.touches(CRect(16, 6, 20, 8)));
    EXPECT_FALSE(region.touches(CRect()));
    region.bound(CRect(0, 0, 50, 50));
    // The first rectangle loses its rows above 0, from -5 to 0; the second starts at x = 105,
    // beyond the bound's 50.
    EXPECT_EQ(rectsOf(region), (std::vector<CRect>{CRect(5, 0, 15, 5)})) << "the one outside goes";
    region.clear();
    EXPECT_TRUE(region.isEmpty());
    EXPECT_TRUE(region.bounds().isEmpty());
}

}  // namespace
}  // namespace ostinar
