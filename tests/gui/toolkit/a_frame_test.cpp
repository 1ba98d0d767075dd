// The frame: scrolling over a root taller than the window, kit events turned
// into component calls, hover by polling, painting through the offscreen
// image, option menus, and closing.
#include <gtest/gtest.h>

#include <functional>

#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/a_window.h"
#include "platform/widgetkit/frame.h"
#include "platform/widgetkit/option_menu.h"
#include "tests/gui/toolkit/toolkit_fixture.h"
#include "tests/platform/widgetkit/pixels.h"

namespace ostinar {
namespace {

using test::ColourPanel;
using test::pixelAt;
using test::Probe;

// Three clearly different colours let a single pixel tell what was painted: grey for the root's
// background, blue for the knob and red for the root's last 20 rows.
constexpr CColor kGrey{60, 60, 60, 255};
constexpr CColor kRed{200, 0, 0, 255};
constexpr CColor kBlue{0, 0, 200, 255};
constexpr int kToolbar = 24;
constexpr int kView = 600;

// The editor's layout: a kit frame of toolbar + 600 rows, the frame below
// the toolbar over a 1016 x 1360 root.
struct FrameFixture : ::testing::Test {
    void SetUp() override {
        cframe = new CFrame(CRect(0, 0, 1016, kToolbar + kView), nullptr, nullptr);
        frame = new AFrame(CRect(0, kToolbar, 1016, kToolbar + kView), nullptr, 0, CPoint(), nullptr, nullptr,
                           nullptr);
        frame->setCFrame(cframe);
        // The frame takes ownership of the panel, and the panel owns the probes added to it. The
        // fixture keeps plain pointers, valid only while the frame lives.
        auto panel = std::make_unique<ColourPanel>(nullptr, nullptr, CRect(0, 0, 1016, 1360), kGrey);
        root = panel.get();
        frame->setRootPanel(std::move(panel));
        frame->setScrollable(true);
        cframe->addView(frame);
        knob = root->add(std::make_unique<Probe>("knob", CRect(100, 400, 150, 450), kBlue));
        lastRows = root->add(std::make_unique<Probe>("last", CRect(0, 1340, 1016, 1360), kRed, false));
        // Both probes write to one list, so tests can check the order of events across widgets and
        // also that no widget was called.
        knob->events = lastRows->events = &events;
    }
    // Only the kit frame is given up here. The other pointers refer to objects hanging below it,
    // and the fixture must not delete them itself.
    void TearDown() override { cframe->forget(); }

    // Positions given to these helpers are in the kit frame's coordinates, so they include the
    // toolbar's 24 rows.
    CMouseEventResult press(int x, int y, long buttons) {
        CPoint p(x, y);
        return cframe->onMouseDown(p, buttons);
    }
    void move(int x, int y, long buttons) {
        CPoint p(x, y);
        cframe->onMouseMoved(p, buttons);
    }
    void release(int x, int y) {
        CPoint p(x, y);
        cframe->onMouseUp(p, 0);
    }
    // Lets the kit frame do its pending drawing and returns its buffer by reference. The result is
    // no snapshot: check its pixels before painting again.
    const juce::Image& paint() {
        cframe->idle();
        return cframe->getBackBuffer();
    }

    CFrame* cframe = nullptr;
    AFrame* frame = nullptr;
    ColourPanel* root = nullptr;
    Probe* knob = nullptr;
    Probe* lastRows = nullptr;
    std::vector<std::string> events;
};

TEST_F(FrameFixture, ScrollToStaysWithinTheRootSoItsLastRowsCanBeShown) {
    struct Case {
        int to;
        int expected;
    };
    // The largest offset is the root's height less the visible rows, 1360 - 600 = 760, so 761 is
    // already pulled back.
    const Case cases[] = {{-5, 0}, {0, 0}, {322, 322}, {760, 760}, {761, 760}, {5000, 760}};
    for (const Case& c : cases) {
        frame->scrollTo(c.to);
        EXPECT_EQ(frame->getScrollOffset(), c.expected) << c.to;
    }
    // The window around the frame (toolbar included) changes nothing.
    frame->setViewSize(1016, kToolbar + kView);
    // If the toolbar's rows counted as visible height, the limit would be 1360 - 624 = 736 and the
    // offset would have dropped.
    EXPECT_EQ(frame->getScrollOffset(), 760);
}

TEST_F(FrameFixture, WheelScrollsThirtyPixelsANotchClampedAtBothEnds) {
    struct Case {
        int from;
        float distance;
        int expected;
    };
    // The new offset is the old one minus 30 times the distance, then clamped: 100 with 0.5 gives
    // 85, and 745 with -1 gives 775, cut to 760.
    const Case cases[] = {
        {10, 1.0f, 0}, {0, -1.0f, 30}, {100, 0.5f, 85}, {745, -1.0f, 760}, {0, 1.0f, 0}, {100, -2.0f, 160},
    };
    for (const Case& c : cases) {
        frame->scrollTo(c.from);
        // The wheel counts as handled even when the offset can't move, as in the case that starts
        // at 0 and scrolls up.
        EXPECT_TRUE(frame->onWheel(CPoint(10, 100), c.distance, 0));
        EXPECT_EQ(frame->getScrollOffset(), c.expected) << c.from << " by " << c.distance;
    }
    EXPECT_TRUE(events.empty()) << "the wheel never reaches a component";
}

TEST_F(FrameFixture, KitPositionsReachTheRootMovedByTheFrameAndTheScroll) {
    frame->scrollTo(322);
    // A kit row becomes a root row by taking off the toolbar and adding the scroll: 107 - 24 + 322
    // = 405. The knob starts at (100, 400), so it sees 10,5.
    EXPECT_EQ(press(110, 400 - 322 + kToolbar + 5, kLButton), kMouseEventHandled);
    EXPECT_EQ(events, (std::vector<std::string>{"knob focus", "knob down 10,5"}));
    release(110, 400 - 322 + kToolbar + 5);
    EXPECT_EQ(events.back(), "knob up 10,5");
}

TEST_F(FrameFixture, DraggingTheBackgroundScrollsWithThePointerButDraggingAWidgetDoesNot) {
    frame->scrollTo(300);
    press(500, 300, kLButton);  // nobody takes it
    move(500, 260, kLButton);
    // The offset moves against the pointer: 40 rows up turns 300 into 340, and the following 90
    // rows down turn that into 250.
    EXPECT_EQ(frame->getScrollOffset(), 340);
    move(500, 350, kLButton);
    EXPECT_EQ(frame->getScrollOffset(), 250);
    release(500, 350);

    frame->scrollTo(300);
    press(110, 400 - 300 + kToolbar + 5, kLButton);
    move(110, 50, kLButton);
    EXPECT_EQ(frame->getScrollOffset(), 300);
    // The knob keeps receiving the drag after the pointer has left it. Kit row 50 is root row 50 -
    // 24 + 300 = 326, which is 74 above the knob's top.
    EXPECT_EQ(events.back(), "knob drag 10,-74");
}

TEST_F(FrameFixture, MiddleButtonPressNeitherDragsNorScrolls) {
    frame->scrollTo(300);
    // The same 100-row drag with the left button would have scrolled the background to 400.
    press(500, 300, kMButton);
    move(500, 200, kMButton);
    EXPECT_EQ(frame->getScrollOffset(), 300);
}

TEST_F(FrameFixture, AutomaticScrollNearEitherEdgeWhileACableIsDragged) {
    frame->scrollTo(300);
    root->setAutoScroll(true);
    EXPECT_TRUE(frame->isAutoScroll());
    // The press lands on the knob, and dragging a widget normally leaves the scroll alone. Any
    // movement below therefore comes from the automatic scroll, which is switched on at the root
    // and applied by the frame.
    press(110, 400 - 300 + kToolbar + 5, kLButton);
    move(110, kToolbar + kView - 5, kLButton);
    // Each move close to an edge scrolls by ten rows. Row 619 is five above the frame's bottom at
    // 624; row 10, used further down, is above the frame, over the toolbar, and scrolls back.
    EXPECT_EQ(frame->getScrollOffset(), 310);
    move(110, kToolbar + kView - 4, kLButton);
    EXPECT_EQ(frame->getScrollOffset(), 320);
    move(110, 10, kLButton);
    EXPECT_EQ(frame->getScrollOffset(), 310);
    move(110, 300, kLButton);
    EXPECT_EQ(frame->getScrollOffset(), 310) << "away from the edges";
    root->setAutoScroll(false);
    move(110, 10, kLButton);
    EXPECT_EQ(frame->getScrollOffset(), 310);
}

TEST_F(FrameFixture, HoverReachesWidgetsOnlyThroughTheTick) {
    frame->scrollTo(322);
    const int y = 400 - 322 + kToolbar + 5;
    move(110, y, 0);
    EXPECT_TRUE(events.empty()) << "the kit's moves are not hover";
    frame->tick(110, y);
    EXPECT_EQ(events, (std::vector<std::string>{"knob move 10,5"}));
    frame->tick(110, y);
    EXPECT_EQ(events.size(), 1u) << "the pointer did not move";
    press(110, y, kLButton);
    // The press itself logged focus and down events, so they are cleared before the tick. That
    // tick uses a new position, so only the drag can explain the silence.
    events.clear();
    frame->tick(112, y);
    EXPECT_TRUE(events.empty()) << "no hover while dragging";
}

TEST_F(FrameFixture, KeysGoToTheRootPanel) {
    knob->takesKey = true;
    EXPECT_TRUE(frame->keyDown(VstKeyCode{'x', 0, 0}));
    EXPECT_EQ(events.back(), "knob key");
}

TEST_F(FrameFixture, PaintingShowsTheVisibleBandAndScrollingRepaintsNothing) {
    frame->scrollTo(322);
    const juce::Image& first = paint();
    EXPECT_EQ(pixelAt(first, 5, kToolbar + 5), kGrey);
    EXPECT_EQ(pixelAt(first, 120, 400 - 322 + kToolbar + 5), kBlue);
    EXPECT_EQ(pixelAt(first, 5, 5), kBlackCColor) << "the toolbar's rows are not the frame's";
    // The count must stay the same after the scroll: the new band has to come from the offscreen
    // image, without asking the root to paint its background again.
    const int paints = root->backgroundPaints;

    frame->scrollTo(5000);
    const juce::Image& last = paint();
    test::saveSnapshot(last, "frame_scrolled_to_end");
    EXPECT_EQ(root->backgroundPaints, paints);
    // At offset 760, window row 623 shows root row 1359, the last. Row 604 shows 1340, the first
    // red one, and row 603 shows 1339, still background.
    EXPECT_EQ(pixelAt(last, 5, kToolbar + kView - 1), kRed) << "the root's last row";
    EXPECT_EQ(pixelAt(last, 5, kToolbar + kView - 20), kRed);
    EXPECT_EQ(pixelAt(last, 5, kToolbar + kView - 21), kGrey);
}

TEST_F(FrameFixture, AChangedWidgetIsRepaintedAtTheNextPaint) {
    frame->scrollTo(322);
    paint();
    knob->colour = kRed;
    knob->invalidate();
    // The tick carries the widget's invalidation to the frame, which is then dirty, and the next
    // paint copies the new colour to the window.
    frame->tick(0, 0);
    EXPECT_TRUE(frame->isDirty());
    EXPECT_EQ(pixelAt(paint(), 120, 400 - 322 + kToolbar + 5), kRed);
}

TEST_F(FrameFixture, AfterTheFirstPaintOnlyWhatChangedIsCopiedUntilAScrollOrAnInvalidation) {
    constexpr CColor kMark{255, 0, 255, 255};
    const int knobRow = 400 - 322 + kToolbar + 5;
    frame->scrollTo(322);
    paint();
    // A mark in the window's buffer where nothing changes: a partial copy
    // leaves it, a copy of the whole band paints it over.
    juce::Image window = cframe->getBackBuffer();
    // Copies of a juce::Image share their pixels, so writing through this local one changes the
    // window's buffer itself.
    const auto mark = [&] { window.setPixelAt(5, kToolbar + 5, ostinar::toJuce(kMark)); };
    struct Stage {
        const char* what;
        std::function<void()> change;
        CColor expectedAtMark;
    };
    // The first stage changes nothing of its own, because the loop recolours the knob in every
    // stage. Only the other two force a copy of the whole band, which turns the mark back to grey.
    const Stage stages[] = {
        {"a widget changed", [] {}, kMark},
        {"scrolled by one row", [&] { frame->scrollTo(323); }, kGrey},
        {"invalidated from outside", [&] { frame->invalid(); }, kGrey},
    };
    CColor colour = kRed;
    for (const Stage& s : stages) {
        mark();
        s.change();
        knob->colour = colour;
        knob->invalidate();
        frame->tick(0, 0);
        const juce::Image& shown = paint();
        // The second stage leaves the offset at 323, so the knob's pixel sits one row higher from
        // then on. Subtracting the shift keeps the check on the same root row, 405.
        EXPECT_EQ(pixelAt(shown, 120, knobRow - (frame->getScrollOffset() - 322)), colour) << s.what;
        EXPECT_EQ(pixelAt(shown, 5, kToolbar + 5), s.expectedAtMark) << s.what;
        // The colour alternates so that each stage must show a real change of the knob.
        colour = colour == kRed ? kBlue : kRed;
    }
}

TEST_F(FrameFixture, TheWindowAsksOnlyForTheChangedBandAndNothingForChangesOutOfView) {
    frame->scrollTo(322);
    paint();
    knob->invalidate();
    frame->tick(0, 0);
    // The area is in kit coordinates: root rows 400 to 450 become 102 to 152.
    EXPECT_EQ(frame->dirtyArea().bounds(), CRect(100, 400 - 322 + kToolbar, 150, 450 - 322 + kToolbar));
    // Painting uses up the knob's dirty area, so that the emptiness checked below concerns the
    // last rows alone. They start at root row 1340, while the visible band ends at 922.
    paint();
    lastRows->invalidate();  // far below the visible band
    frame->tick(0, 0);
    EXPECT_TRUE(frame->dirtyArea().isEmpty());
}

TEST_F(FrameFixture, ASecondOptionMenuTakesTheFirstOutOfTheKitFrame) {
    struct Ignore : CControlListener {
        void valueChanged(CControl*) override {}
    } listener;
    auto* first = new COptionMenu(CRect(10, 400, 100, 420), &listener, 1);
    auto* second = new COptionMenu(CRect(10, 500, 100, 520), &listener, 2);
    frame->scrollTo(322);
    frame->showOptionMenu(first);
    EXPECT_TRUE(cframe->isChild(first));
    // Menus are given in root coordinates and placed in the kit frame's, so row 400 becomes 102 at
    // this scroll.
    EXPECT_EQ(first->getViewSize(), CRect(10, 400 - 322 + kToolbar, 100, 420 - 322 + kToolbar));
    EXPECT_EQ(cframe->getOpenMenu(), first);
    frame->showOptionMenu(second);
    EXPECT_FALSE(cframe->isChild(first));
    // The kit frame's own reference went away with the removal. The caller still holds the one
    // from creation, which is why the test forgets both menus at the end.
    EXPECT_EQ(first->getNbReference(), 1) << "the caller's reference is left";
    EXPECT_EQ(cframe->getOpenMenu(), second);
    frame->closeOptionMenu(false);
    EXPECT_FALSE(cframe->isChild(second));
    EXPECT_EQ(frame->getOptionMenu(), nullptr);
    first->forget();
    second->forget();
}

TEST_F(FrameFixture, CloseAllHidesThePopupStopsDrawingAndFreesTheOffscreen) {
    paint();
    ASSERT_NE(frame->getOffscreen(), nullptr);
    // The popup lives on the stack and is gone before TearDown releases the root, so the root must
    // have let go of it by then.
    ANamePopup popup("x");
    root->showPopup(&popup);
    frame->closeAll();
    EXPECT_EQ(root->getPopup(), nullptr);
    EXPECT_FALSE(knob->isShown());
    EXPECT_EQ(frame->getOffscreen(), nullptr);
}

TEST(FrameWithoutRoot, EventsAndTicksDoNothing) {
    AFrame frame(CRect(0, 0, 100, 100), nullptr, 0, CPoint(), nullptr, nullptr, nullptr);
    CPoint p(5, 5);
    // With no root to take the press, the result tells the kit not to send the moves and the
    // release that would follow.
    EXPECT_EQ(frame.onMouseDown(p, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_FALSE(frame.onWheel(p, 1.0f, 0));
    EXPECT_FALSE(frame.keyDown(VstKeyCode{'a', 0, 0}));
    frame.tick(1, 1);
    frame.scrollTo(50);
    // Without a root there is no height to scroll over, so a request for 50 leaves the offset at
    // 0.
    EXPECT_EQ(frame.getScrollOffset(), 0);
}

}  // namespace
}  // namespace ostinar
