// Popup windows: shown by the root above everything, kept inside the
// visible band, replaced or refused by transience, hidden by a wheel
// outside them or by their own destruction.
#include <gtest/gtest.h>

#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/a_window.h"
#include "tests/gui/toolkit/toolkit_fixture.h"
#include "tests/platform/widgetkit/pixels.h"

namespace ostinar {
namespace {

using test::ColourPanel;
using test::Probe;

class LearnWindow : public AWindow {
public:
    LearnWindow() { setBounds(0, 0, 200, 120); }
    bool isTransient() override { return false; }
    void draw(CDrawContext*, int, int) override {}
};

class CountingWindow : public AWindow {
public:
    CountingWindow(int w, int h) { setBounds(0, 0, w, h); }
    void onShow() override { ++shows; }
    void draw(CDrawContext* context, int x, int y) override {
        context->setFillColor(kWhiteCColor);
        context->fillRect(CRect(x, y, x + width, y + height));
    }
    int shows = 0;
};

// The editor's layout: a frame 600 high below a 24-pixel toolbar over a
// 1016 x 1360 root, scrolled to 322.
struct PopupFixture : ::testing::Test {
    void SetUp() override {
        frame = std::make_unique<AFrame>(CRect(0, 24, 1016, 624), nullptr, 0, CPoint(), nullptr, nullptr,
                                         nullptr);
        auto panel =
            std::make_unique<ColourPanel>(nullptr, nullptr, CRect(0, 0, 1016, 1360), CColor{60, 60, 60, 255});
        root = panel.get();
        frame->setRootPanel(std::move(panel));
        frame->setScrollable(true);
        frame->scrollTo(322);
        module = root->add(std::make_unique<APanel>(nullptr, nullptr));
        module->setBounds(100, 400, 400, 500);
        below = module->add(std::make_unique<Probe>("below", CRect(0, 0, 300, 300)));
        below->events = &events;
    }
    std::unique_ptr<AFrame> frame;
    ColourPanel* root = nullptr;
    APanel* module = nullptr;
    Probe* below = nullptr;
    std::vector<std::string> events;
};

TEST_F(PopupFixture, NestedPanelShowsThroughTheRootInRootCoordinates) {
    CountingWindow w(100, 40);
    w.setPosition(10, 20);
    EXPECT_TRUE(module->showPopup(&w));
    EXPECT_EQ(root->getPopup(), &w);
    EXPECT_EQ(module->getPopup(), &w);
    EXPECT_EQ(w.getParent(), root);
    EXPECT_FALSE(root->contains(&w)) << "shown, not a child";
    EXPECT_EQ(w.getX(), 110);
    EXPECT_EQ(w.getY(), 420);
    EXPECT_EQ(w.shows, 1);
    EXPECT_TRUE(root->showPopup(&w)) << "already shown";
    EXPECT_EQ(w.shows, 1);
}

TEST_F(PopupFixture, WindowIsKeptInsideTheVisibleBandThirtyPixelsAboveItsBottom) {
    struct Case {
        CPoint at;
        CPoint expected;
    };
    // Visible band: x 0..1016, y 322..922.
    const Case cases[] = {
        {{950, 500}, {916, 500}},  // past the right edge: moved left
        {{-20, 500}, {0, 500}},    // left of the band
        {{300, 880}, {300, 852}},  // bottom 30 px above the band's bottom: 922 - 30 - 40
        {{300, 100}, {300, 322}},  // above the band
        {{300, 852}, {300, 852}},  // exactly at the limit: stays
    };
    for (const Case& c : cases) {
        CountingWindow w(100, 40);
        w.setPosition(c.at.x, c.at.y);
        ASSERT_TRUE(root->showPopup(&w));
        EXPECT_EQ(CPoint(w.getX(), w.getY()), c.expected) << c.at.x << "," << c.at.y;
        root->hidePopup(&w);
    }
}

TEST_F(PopupFixture, BandBoundsFollowTheScrollToTheLastRow) {
    frame->scrollTo(100000);
    EXPECT_EQ(frame->getScrollOffset(), 1360 - 600);
    CountingWindow w(100, 40);
    w.setPosition(0, 1350);
    root->showPopup(&w);
    EXPECT_EQ(w.getY(), 1360 - 30 - 40);
}

TEST_F(PopupFixture, TransientWindowIsRefusedUnderALearnWindowWhichReplacesIt) {
    CountingWindow value(100, 40);
    LearnWindow learn;
    ASSERT_TRUE(root->showPopup(&value));
    EXPECT_TRUE(root->showPopup(&learn)) << "a learn window replaces a value popup";
    EXPECT_EQ(root->getPopup(), &learn);
    EXPECT_EQ(value.getParent(), nullptr);
    EXPECT_FALSE(root->showPopup(&value)) << "a value popup cannot replace the learn window";
    EXPECT_EQ(root->getPopup(), &learn);
    LearnWindow other;
    EXPECT_TRUE(root->showPopup(&other)) << "a window that is not transient may";
}

TEST_F(PopupFixture, HidingMarksTheFrameDirtyAndLeavesTheAreaToRepaint) {
    CountingWindow w(100, 40);
    w.setPosition(200, 500);
    root->showPopup(&w);
    frame->setDirty(false);
    root->hidePopup(nullptr);
    EXPECT_EQ(root->getPopup(), nullptr);
    EXPECT_TRUE(frame->isDirty());
    EXPECT_EQ(root->pendingArea(), CRect(200, 500, 300, 540));
    CountingWindow stranger(10, 10);
    root->showPopup(&w);
    root->hidePopup(&stranger);
    EXPECT_EQ(root->getPopup(), &w) << "hiding another window changes nothing";
}

TEST_F(PopupFixture, PressInsideTheWindowNeverReachesTheWidgetBeneath) {
    ANamePopup name("Chorus");
    name.setPosition(150, 450);
    root->showPopup(&name);
    EXPECT_TRUE(root->mouseDown(160, 455, kLButton));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(root->getFocusedChild(), &name);
    EXPECT_TRUE(root->mouseDown(120, 420, kLButton)) << "outside the window: the widget";
    EXPECT_EQ(events.back(), "below down 20,20");
}

TEST_F(PopupFixture, WheelOutsideTheWindowHidesItFirst) {
    CountingWindow w(100, 40);
    w.setPosition(600, 600);
    root->showPopup(&w);
    EXPECT_TRUE(root->mouseWheel(605, 605, 1.0f));
    EXPECT_EQ(root->getPopup(), &w) << "inside: kept";
    root->mouseWheel(120, 420, 1.0f);
    EXPECT_EQ(root->getPopup(), nullptr);
    EXPECT_EQ(events.back(), "below wheel 20,20");
}

TEST_F(PopupFixture, WindowDeletedWhileShownIsHiddenFirst) {
    auto w = std::make_unique<CountingWindow>(100, 40);
    root->showPopup(w.get());
    root->mouseDown(w->getX() + 1, w->getY() + 1, kLButton);
    w.reset();
    EXPECT_EQ(root->getPopup(), nullptr);
    EXPECT_EQ(root->getFocusedChild(), nullptr);
    root->mouseDown(900, 1300, kLButton);  // nothing dangling is touched
}

TEST_F(PopupFixture, RootDestroyedWhileAWindowIsShownLeavesTheWindowDetached) {
    CountingWindow w(100, 40);
    root->showPopup(&w);
    frame.reset();
    EXPECT_EQ(w.getParent(), nullptr);
}

TEST(NamePopup, DrawsItsNameFromTheLeftOnTheCreamBoxCutAtItsEdge) {
    COffscreenContext canvas(nullptr, 160, 40, kBlackCColor);
    ANamePopup shortName("Hi");
    shortName.draw(&canvas, 10, 10);
    EXPECT_EQ(test::pixelAt(canvas.getImage(), 12, 12), (CColor{224, 208, 160, 255}));
    EXPECT_EQ(test::pixelAt(canvas.getImage(), 10, 10), kBlackCColor);
    const CRect ink = test::inkBounds(canvas.getImage(), CRect(11, 11, 108, 28), CColor{224, 208, 160, 255});
    EXPECT_GE(ink.left, 14);
    EXPECT_LE(ink.left, 16);

    COffscreenContext wide(nullptr, 300, 40, kBlackCColor);
    ANamePopup longName("A name far longer than any popup could hold in one line");
    longName.draw(&wide, 10, 10);
    test::saveSnapshot(wide.getImage(), "name_popup_long");
    EXPECT_EQ(test::inkBounds(wide.getImage(), CRect(111, 0, 300, 40), kBlackCColor), CRect())
        << "nothing beyond the box";
}

}  // namespace
}  // namespace ostinar
