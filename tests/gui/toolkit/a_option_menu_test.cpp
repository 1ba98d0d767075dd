// The jack menus' values: stored per entry, -1 without one, and bounded to
// the 256-entry table however far the index or the menu goes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "gui/toolkit/a_option_menu.h"
#include "platform/widgetkit/clock.h"

namespace ostinar {
namespace {

TEST(AOptionMenu, ValuesFollowTheirEntries) {
    auto* menu = new AOptionMenu(CRect(), -1000, nullptr);
    EXPECT_TRUE(menu->addEntryWithValue("Osc 1 Saw", 12));
    menu->addEntry("Heading");
    EXPECT_TRUE(menu->addEntryWithValue("Osc 1 Square", 13));
    EXPECT_EQ(menu->getEntryValue(0), 12);
    EXPECT_EQ(menu->getEntryValue(1), -1);
    EXPECT_EQ(menu->getEntryValue(2), 13);
    EXPECT_EQ(menu->getEntryValue(3), -1);
    menu->forget();
}

TEST(AOptionMenu, IndicesOutsideTheTableGiveMinusOne) {
    auto* menu = new AOptionMenu(CRect(), -999, nullptr);
    for (int i = 0; i < AOptionMenu::kMaxValues; ++i)
        ASSERT_TRUE(menu->addEntryWithValue(("jack " + std::to_string(i)).c_str(), i));
    EXPECT_FALSE(menu->addEntryWithValue("one too many", 999));
    EXPECT_EQ(menu->getNbEntries(), AOptionMenu::kMaxValues + 1);  // the entry is still there
    for (int index : {-1, -100000, AOptionMenu::kMaxValues, AOptionMenu::kMaxValues + 1, 1 << 30})
        EXPECT_EQ(menu->getEntryValue(index), -1) << index;
    EXPECT_EQ(menu->getEntryValue(255), 255);
    menu->forget();
}

TEST(CurrentTimeMillis, NeverGoesBackAndFollowsElapsedTime) {
    const int64_t start = currentTimeMillis();
    int64_t last = start;
    for (int i = 0; i < 1000; ++i) {
        const int64_t now = currentTimeMillis();
        ASSERT_GE(now, last);
        last = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_GE(currentTimeMillis() - start, 30);
}

}  // namespace
}  // namespace ostinar
