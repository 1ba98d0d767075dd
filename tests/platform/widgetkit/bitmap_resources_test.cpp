// Every bitmap the editor asks for is in the library at its size, each frame
// of a strip differs from the others, and the keyboard background that the
// product never shipped stays absent.
#include <gtest/gtest.h>

#include <set>

#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/bitmap_resources.h"
#include "platform/widgetkit/draw_context.h"
#include "tests/platform/widgetkit/pixels.h"
#include "tools/bitmap-gen/bitmap_catalogue.h"

namespace ostinar {
namespace {

using bitmaps::BitmapSpec;
using bitmaps::kBitmapCatalogue;

// Checks the bitmap library against the generator's catalogue in both directions: the catalogue's
// ids must decode at their listed sizes, and the library must hold the same set of ids. A strip
// stacks its frames from top to bottom, so frame n starts at row n * frameHeight; the helper here
// compares two such bands and stops at the first differing pixel. The remaining tests sample key
// green, ask for unknown ids and lay out a sheet of small bitmaps. They share no state, so they
// can run in any order.
bool framesAlike(const juce::Image& image, const BitmapSpec& spec, int a, int b) {
    for (int y = 0; y < spec.frameHeight; ++y) {
        for (int x = 0; x < spec.width; ++x) {
            if (image.getPixelAt(x, a * spec.frameHeight + y) !=
                image.getPixelAt(x, b * spec.frameHeight + y))
                return false;
        }
    }
    return true;
}

TEST(BitmapResources, EveryCatalogueIdDecodesAtItsSizeWithDistinctFrames) {
    for (const BitmapSpec& spec : kBitmapCatalogue) {
        SCOPED_TRACE(spec.id);
        CBitmap bitmap(spec.id);
        // Fatal on purpose: the size and frame checks below read the picture, so nothing useful
        // follows when it did not load. The catalogue entries after it are then not checked in
        // this run.
        ASSERT_TRUE(bitmap.isLoaded());
        EXPECT_EQ(bitmap.getWidth(), spec.width);
        EXPECT_EQ(bitmap.getHeight(), spec.frameHeight * spec.frames);
        for (int a = 0; a < spec.frames; ++a) {
            // Starting at a + 1 takes each pair once: three frames give 0-1, 0-2 and 1-2. A bitmap
            // with a single frame compares nothing.
            for (int b = a + 1; b < spec.frames; ++b)
                EXPECT_FALSE(framesAlike(bitmap.image(), spec, a, b)) << a << " " << b;
        }
    }
}

TEST(BitmapResources, TheLibraryHoldsExactlyTheCatalogue) {
    std::set<long> catalogue;
    for (const BitmapSpec& spec : kBitmapCatalogue) catalogue.insert(spec.id);
    std::set<long> library;
    for (const BitmapResource* r = bitmapResourcesBegin(); r != bitmapResourcesEnd(); ++r)
        library.insert(r->id);
    EXPECT_EQ(library, catalogue);
    // The set drops duplicates, so the comparison above would still pass with a repeated id; only
    // the two sizes reveal it.
    EXPECT_EQ(catalogue.size(), kBitmapCatalogue.size()) << "an id is listed twice";
}

TEST(BitmapResources, RoundWidgetsAreKeyedAroundTheirShapes) {
    // A knob frame's corner is transparent, its centre is not.
    CBitmap knob(6004);
    EXPECT_EQ(test::pixelAt(knob.image(), 0, 0), kKeyGreenCColor);
    EXPECT_NE(test::pixelAt(knob.image(), 22, 22), kKeyGreenCColor);
    // Backgrounds are opaque pictures without key green.
    CBitmap panel(2003);
    EXPECT_EQ(test::countPixels(panel.image(), CRect(0, 0, 1016, 1360), kKeyGreenCColor), 0);
}

TEST(BitmapResources, AMissingIdGivesAnEmptyBitmapThatDrawsNothing) {
    for (long id : {7010L, 0L, -1L, 99999L}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(findBitmapResource(id), nullptr);
        CBitmap missing(id);
        EXPECT_FALSE(missing.isLoaded());
        COffscreenContext canvas(nullptr, 20, 20, kWhiteCColor);
        missing.draw(&canvas, CRect(0, 0, 20, 20));
        missing.drawTransparent(&canvas, CRect(0, 0, 20, 20));
        // All 20 x 20 = 400 pixels must still be white after both ways of drawing.
        EXPECT_EQ(test::countPixels(canvas.getImage(), CRect(0, 0, 20, 20), kWhiteCColor), 400);
    }
}

TEST(BitmapResources, ContactSheetSnapshot) {
    // One picture of every small bitmap for a person to look at.
    COffscreenContext sheet(nullptr, 1200, 800, CColor{90, 90, 90, 255});
    int x = 2, y = 2, rowHeight = 0;
    for (const BitmapSpec& spec : kBitmapCatalogue) {
        if (spec.width > 200) continue;
        CBitmap bitmap(spec.id);
        // Tall strips are cut to their top 200 rows, which also limits how far one of them can
        // push the next row down.
        const int h = std::min(bitmap.getHeight(), 200);
        // Wraps before drawing: at x = 1100 a bitmap 120 wide would end at 1220, so it starts the
        // next row, 4 pixels below the tallest of this one.
        if (x + spec.width > 1200) {
            x = 2;
            y += rowHeight + 4;
            rowHeight = 0;
        }
        bitmap.drawTransparent(&sheet, CRect(x, y, x + spec.width, y + h));
        x += spec.width + 4;
        rowHeight = std::max(rowHeight, h);
    }
    EXPECT_TRUE(std::filesystem::exists(test::saveSnapshot(sheet.getImage(), "bitmap_contact_sheet")));
}

}  // namespace
}  // namespace ostinar
