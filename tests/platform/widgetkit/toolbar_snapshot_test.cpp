// A strip of toolbar controls built from the library's bitmaps, drawn by an
// offscreen frame, clicked through injected events and saved as PNG
// snapshots: every control shows its bitmap at its place, and a click
// changes only the pixels of the control clicked.
#include <gtest/gtest.h>

#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/buttons.h"
#include "platform/widgetkit/frame.h"
#include "platform/widgetkit/movie_bitmap.h"
#include "platform/widgetkit/option_menu.h"
#include "platform/widgetkit/slider.h"
#include "platform/widgetkit/text_edit.h"
#include "tests/platform/widgetkit/pixels.h"

namespace ostinar {
namespace {

struct Ignore : CControlListener {
    void valueChanged(CControl*) override {}
};

// Counts the pixels that differ between two images inside and outside `area`.
std::pair<int, int> changedPixels(const juce::Image& a, const juce::Image& b, const CRect& area) {
    int inside = 0, outside = 0;
    for (int y = 0; y < a.getHeight(); ++y) {
        for (int x = 0; x < a.getWidth(); ++x) {
            if (a.getPixelAt(x, y) == b.getPixelAt(x, y)) continue;
            (area.pointInside(CPoint(x, y)) ? inside : outside)++;
        }
    }
    return {inside, outside};
}

TEST(ToolbarSnapshot, ControlsShowTheirBitmapsAndAClickChangesOnlyItsControl) {
    Ignore listener;
    auto* frame = new CFrame(CRect(0, 0, 1016, 24), nullptr, nullptr);
    auto* background = new CBitmap(9100);
    auto* toolbar = new CViewContainer(CRect(0, 0, 1016, 24), frame, background);
    background->forget();
    frame->addView(toolbar);

    auto bitmap = [](long id) { return new CBitmap(id); };
    auto add = [&](CView* view, CBitmap* b) {
        toolbar->addView(view);
        if (b) b->forget();
    };
    CBitmap* save = bitmap(9101);
    const CRect saveRect(3, 1, 33, 23);
    add(new CKickButton(saveRect, &listener, 9101, 22, save), save);
    CBitmap* field = bitmap(9104);
    auto* bankField = new CTextEdit(CRect(87, 3, 180, 20), &listener, 20, "Factory", field);
    add(bankField, field);
    CBitmap* menuBitmap = bitmap(9103);
    auto* bankMenu =
        new COptionMenu(CRect(77, 3, 87, 20), &listener, 9111, menuBitmap, menuBitmap, kNoTextStyle);
    bankMenu->addEntry("Factory");
    add(bankMenu, menuBitmap);
    CBitmap* lamp = bitmap(9300);
    add(new CMovieBitmap(CRect(562, 6, 572, 16), nullptr, 40, 2, 10, lamp), lamp);
    CBitmap* handle = bitmap(9130);
    CBitmap* track = bitmap(9131);
    add(new CHorizontalSlider(CRect(634, 13, 677, 23), &listener, 30, 634, 667, handle, track), handle);
    track->forget();
    CBitmap* filter = bitmap(9200);
    const CRect filterRect(710, 1, 747, 23);
    add(new COnOffButton(filterRect, &listener, 990, filter), filter);

    frame->idle();
    const juce::Image before = frame->getBackBuffer().createCopy();
    test::saveSnapshot(before, "toolbar_strip");
    // Each control's place shows its bitmap's first frame, not the toolbar's.
    CBitmap saveStrip(9101);
    EXPECT_EQ(test::pixelAt(before, 18, 12), test::pixelAt(saveStrip.image(), 15, 11));

    CPoint onFilter(720, 10);
    frame->onMouseDown(onFilter, kLButton);
    frame->onMouseUp(onFilter, 0);
    frame->idle();
    const juce::Image after = frame->getBackBuffer().createCopy();
    test::saveSnapshot(after, "toolbar_strip_filter_on");
    const auto [inside, outside] = changedPixels(before, after, filterRect);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    frame->forget();
}

}  // namespace
}  // namespace ostinar
