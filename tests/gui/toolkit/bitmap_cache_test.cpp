// The shared bitmap cache: one bitmap per id while editors live, everything
// released with the last editor, safe when editors come and go on several
// threads.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "gui/toolkit/bitmap_cache.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"

namespace ostinar {
namespace {

TEST(BitmapCache, SameIdGivesTheSameBitmapUntilTheLastUserGoes) {
    retainBitmapCache();
    retainBitmapCache();
    CBitmap* first = getBitmap(6004);
    EXPECT_EQ(getBitmap(6004), first);
    EXPECT_EQ(first->getWidth(), 44);
    EXPECT_EQ(first->getHeight(), 45 * 64);
    releaseBitmapCache();
    EXPECT_EQ(cachedBitmapCount(), 1);  // one user left
    EXPECT_EQ(getBitmap(6004), first);
    releaseBitmapCache();
    EXPECT_EQ(cachedBitmapCount(), 0);
    releaseBitmapCache();  // one release too many changes nothing
    retainBitmapCache();
    CBitmap* again = getBitmap(6004);
    EXPECT_TRUE(again->isLoaded());
    EXPECT_EQ(cachedBitmapCount(), 1);
    releaseBitmapCache();
}

TEST(BitmapCache, MissingResourceIsCachedAsAnEmptyBitmap) {
    retainBitmapCache();
    CBitmap* missing = getBitmap(7010);
    EXPECT_FALSE(missing->isLoaded());
    EXPECT_EQ(getBitmap(7010), missing);
    releaseBitmapCache();
}

TEST(BitmapCache, AViewKeepsItsBitmapAfterTheCacheLetGo) {
    retainBitmapCache();
    CBitmap* held = getBitmap(9000);
    held->remember();  // as a view holding it as its background does
    releaseBitmapCache();
    COffscreenContext canvas(nullptr, 19, 19, kWhiteCColor);
    held->drawTransparent(&canvas, CRect(0, 0, 19, 19));
    EXPECT_NE(canvas.getImage().getPixelAt(9, 9), juce::Colours::white);
    held->forget();
}

TEST(BitmapCache, EditorsComingAndGoingOnSeveralThreadsShareItSafely) {
    // Each thread plays an editor: it registers, fetches and draws a few
    // bitmaps and goes, while the others do the same.
    std::vector<std::thread> editors;
    for (int t = 0; t < 4; ++t) {
        editors.emplace_back([t] {
            COffscreenContext canvas(nullptr, 50, 50);
            for (int round = 0; round < 50; ++round) {
                retainBitmapCache();
                for (int id : {4012, 5001, 6005, 9001}) {
                    CBitmap* bitmap = getBitmap(id + (round + t) % 2);
                    bitmap->drawTransparent(&canvas, CRect(0, 0, 50, 50));
                }
                releaseBitmapCache();
            }
        });
    }
    for (auto& e : editors) e.join();
    EXPECT_EQ(cachedBitmapCount(), 0);
}

}  // namespace
}  // namespace ostinar
