// An offscreen frame: views draw into the back buffer at idle, mouse events
// reach the topmost view under the pointer in its parent's coordinates, a
// pressed view keeps the moves and the release, and the controls report
// their values to their listener.
#include <gtest/gtest.h>

#include <vector>

#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/buttons.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/frame.h"
#include "platform/widgetkit/movie_bitmap.h"
#include "platform/widgetkit/slider.h"
#include "tests/platform/widgetkit/pixels.h"

namespace ostinar {
namespace {

// Runs a CFrame without a window: tests send it mouse events directly, call idle to make it draw,
// and read the result from its back buffer. Recorder notes what controls report and Swatch what
// reaches a plain view, so both drawing and event routing can be observed. Changes show up in the
// buffer only after the next idle, which is why tests call it before reading pixels. Coordinates
// given to the frame are its own, while a view's rectangle and the points it receives are relative
// to its parent.
struct Recorder : CControlListener {
    struct Change {
        long tag;
        float value;
    };
    std::vector<Change> changes;
    void valueChanged(CControl* control) override {
        // Copies the tag and value at the time of the call, because the same control will hold
        // another value by the next report.
        changes.push_back({control->getTag(), control->getValue()});
    }
};

// A view filled with one colour that remembers the last press it took.
class Swatch : public CView {
public:
    Swatch(const CRect& size, CColor c, bool takesMouse = true) : CView(size), colour(c), takes(takesMouse) {}
    void draw(CDrawContext* context) override {
        // The colour is set on each draw, as the context is passed in and may still carry another
        // view's colour.
        context->setFillColor(colour);
        context->fillRect(getViewSize());
    }
    CMouseEventResult onMouseDown(CPoint& where, long) override {
        // Refusing lets the frame offer the press to the view underneath; the counters stay
        // untouched.
        if (!takes) return kMouseEventNotHandled;
        pressedAt = where;
        ++presses;
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseMoved(CPoint& where, long) override {
        // Stored as received and not limited to the view, so a test can see moves that go outside
        // it.
        movedTo = where;
        return kMouseEventHandled;
    }
    CMouseEventResult onMouseUp(CPoint&, long) override {
        ++releases;
        return kMouseEventHandled;
    }
    CColor colour;
    bool takes;
    CPoint pressedAt{-1, -1};
    CPoint movedTo{-1, -1};
    int presses = 0;
    int releases = 0;
};

constexpr CColor kRed{255, 0, 0, 255};
constexpr CColor kBlue{0, 0, 255, 255};
constexpr CColor kGrey{128, 128, 128, 255};

class FrameTest : public ::testing::Test {
protected:
    CFrame* frame = new CFrame(CRect(0, 0, 200, 100), nullptr, nullptr);
    // GoogleTest builds a new fixture for each test, so no views carry over. The frame is
    // reference counted and is released with forget, not delete.
    ~FrameTest() override { frame->forget(); }
};

TEST_F(FrameTest, ViewsDrawInOrderAtTheirPlaceInNestedContainers) {
    auto* panel = new CViewContainer(CRect(50, 20, 150, 80), frame);
    panel->setBackgroundColor(kGrey);
    frame->addView(panel);
    // The views are handed over with the reference that new gave them, so the test does not forget
    // them. Bitmaps passed to controls further down are different: there the test gives up its own
    // reference.
    panel->addView(new Swatch(CRect(10, 10, 30, 30), kRed));
    panel->addView(new Swatch(CRect(20, 20, 40, 40), kBlue));  // over the red one
    frame->idle();
    const juce::Image& screen = frame->getBackBuffer();
    // The panel's corner (50, 20) puts the red view at 60 to 80 by 30 to 50 and the blue one at 70
    // to 90 by 40 to 60. This point is in red alone, the next in both.
    EXPECT_EQ(test::pixelAt(screen, 61, 31), kRed);
    EXPECT_EQ(test::pixelAt(screen, 75, 45), kBlue);  // the overlap shows the later view
    EXPECT_EQ(test::pixelAt(screen, 145, 75), kGrey);
    EXPECT_EQ(test::pixelAt(screen, 10, 10), kBlackCColor);
    // Drawing at idle uses up the dirty areas, so nothing is left waiting.
    EXPECT_FALSE(frame->isDirty());
    test::saveSnapshot(screen, "frame_nested_views");
}

TEST_F(FrameTest, OnlyChangedViewsAreDrawnAgain) {
    auto* left = new Swatch(CRect(0, 0, 50, 50), kRed);
    auto* right = new Swatch(CRect(100, 0, 150, 50), kRed);
    frame->addView(left);
    frame->addView(right);
    frame->idle();
    left->colour = kBlue;
    // Setting the field marks nothing as dirty. The right view now differs from what is on screen,
    // so a needless redraw of it would show as blue.
    right->colour = kBlue;
    left->invalid();
    EXPECT_TRUE(frame->isDirty());
    frame->idle();
    EXPECT_EQ(test::pixelAt(frame->getBackBuffer(), 10, 10), kBlue);
    EXPECT_EQ(test::pixelAt(frame->getBackBuffer(), 110, 10), kRed);  // not dirty: not drawn again
}

TEST_F(FrameTest, HiddenAndRemovedViewsLeaveTheirAreaToWhatLiesBelow) {
    // In a container away from the frame's corner, so that the area to draw
    // again must be found in frame coordinates.
    auto* panel = new CViewContainer(CRect(60, 30, 160, 90), frame);
    frame->addView(panel);
    auto* under = new Swatch(CRect(0, 0, 100, 60), kGrey);
    auto* over = new Swatch(CRect(10, 10, 20, 20), kRed);
    panel->addView(under);
    panel->addView(over);
    frame->idle();
    EXPECT_EQ(test::pixelAt(frame->getBackBuffer(), 75, 45), kRed);
    // No call to invalid is needed here: hiding must itself mark the area. In the frame that is
    // (70, 40, 80, 50), the panel's corner plus the view's own rectangle.
    over->setVisible(false);
    frame->idle();
    EXPECT_EQ(test::pixelAt(frame->getBackBuffer(), 75, 45), kGrey);
    over->setVisible(true);
    frame->idle();
    EXPECT_EQ(test::pixelAt(frame->getBackBuffer(), 75, 45), kRed);
    // The container's reference may be the last one, so the view must not be used after this.
    panel->removeView(over);
    frame->idle();
    EXPECT_EQ(test::pixelAt(frame->getBackBuffer(), 75, 45), kGrey);
}

TEST_F(FrameTest, PressGoesToTheTopmostViewInParentCoordinatesAndKeepsMovesAndRelease) {
    auto* panel = new CViewContainer(CRect(50, 20, 150, 80), frame);
    frame->addView(panel);
    auto* below = new Swatch(CRect(0, 0, 100, 60), kGrey);
    auto* above = new Swatch(CRect(10, 10, 30, 30), kRed);
    auto* ignoring = new Swatch(CRect(10, 10, 30, 30), kBlue, false);  // topmost but takes no press
    panel->addView(below);
    panel->addView(above);
    panel->addView(ignoring);

    CPoint p(65, 35);
    EXPECT_EQ(frame->onMouseDown(p, kLButton), kMouseEventHandled);
    EXPECT_EQ(above->presses, 1);
    EXPECT_EQ(below->presses, 0);
    EXPECT_EQ(above->pressedAt, CPoint(15, 15));  // the panel's coordinates
    CPoint far(190, 95);                          // outside the view and the panel: the press keeps it
    frame->onMouseMoved(far, kLButton);
    // (190, 95) less the panel's corner (50, 20): the point is still converted for the pressed
    // view although it lies outside the panel.
    EXPECT_EQ(above->movedTo, CPoint(140, 75));
    frame->onMouseUp(far, 0);
    EXPECT_EQ(above->releases, 1);
    // Over the view again, but with its press already ended by the release, so the last recorded
    // move must stay.
    CPoint after(66, 36);
    frame->onMouseMoved(after, 0);
    EXPECT_EQ(above->movedTo, CPoint(140, 75));  // no press: no moves
}

TEST_F(FrameTest, MouseEnabledAndVisibilityDecideWhoTakesThePress) {
    auto* below = new Swatch(CRect(0, 0, 100, 100), kGrey);
    auto* above = new Swatch(CRect(0, 0, 100, 100), kRed);
    frame->addView(below);
    frame->addView(above);
    CPoint p(5, 5);
    above->setMouseEnabled(false);
    frame->onMouseDown(p, kLButton);
    // Ends the first press before the second setup; a pressed view would otherwise keep receiving
    // the events.
    frame->onMouseUp(p, 0);
    above->setMouseEnabled(true);
    above->setVisible(false);
    frame->onMouseDown(p, kLButton);
    frame->onMouseUp(p, 0);
    // One press while the upper view ignored the mouse and one while it was hidden; both fell
    // through to this one.
    EXPECT_EQ(below->presses, 2);
    EXPECT_EQ(above->presses, 0);
}

TEST_F(FrameTest, KickButtonReportsPressAndReleaseAndShowsItsSecondFrameWhilePressed) {
    Recorder recorder;
    auto* strip = new CBitmap(9120);  // toolbar page button, 30 x 22, two frames
    auto* kick = new CKickButton(CRect(10, 10, 40, 32), &recorder, 9120, 22, strip);
    // The button holds its own reference to the strip, so the test's can go as soon as the button
    // exists.
    strip->forget();
    frame->addView(kick);
    frame->idle();
    // The middle of the button: 10 + 15 across and 10 + 11 down.
    const CColor upPixel = test::pixelAt(frame->getBackBuffer(), 25, 21);

    CPoint inside(20, 20);
    frame->onMouseDown(inside, kLButton);
    frame->idle();
    EXPECT_NE(test::pixelAt(frame->getBackBuffer(), 25, 21), upPixel);
    CPoint outside(80, 80);
    frame->onMouseMoved(outside, kLButton);  // sliding off lets it go
    frame->onMouseMoved(inside, kLButton);   // and back on presses it again
    frame->onMouseUp(inside, 0);
    frame->idle();
    EXPECT_EQ(test::pixelAt(frame->getBackBuffer(), 25, 21), upPixel);

    ASSERT_EQ(recorder.changes.size(), 4u);
    // Press, slide off, slide back, release: the value follows whether the button is held down at
    // that moment, and each change is reported once.
    const float expected[] = {1.0f, 0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(recorder.changes[i].tag, 9120);
        EXPECT_EQ(recorder.changes[i].value, expected[i]);
    }
}

TEST_F(FrameTest, OnOffButtonTogglesOnEveryClick) {
    Recorder recorder;
    auto* strip = new CBitmap(9200);
    frame->addView(new COnOffButton(CRect(0, 0, 37, 22), &recorder, 990, strip));
    strip->forget();
    CPoint p(5, 5);
    for (int i = 0; i < 3; ++i) {
        frame->onMouseDown(p, kLButton);
        frame->onMouseUp(p, 0);
    }
    CPoint right(5, 5);
    // Given no release, and the count of three below shows that the press itself reported nothing.
    frame->onMouseDown(right, kRButton);  // only the left button switches it
    ASSERT_EQ(recorder.changes.size(), 3u);
    EXPECT_EQ(recorder.changes[0].value, 1.0f);
    EXPECT_EQ(recorder.changes[1].value, 0.0f);
    EXPECT_EQ(recorder.changes[2].value, 1.0f);
}

TEST_F(FrameTest, HorizontalSliderFollowsThePointerWithinItsTravel) {
    Recorder recorder;
    auto* handle = new CBitmap(9130);
    auto* background = new CBitmap(9131);
    // The toolbar's tension slider: 43 pixels wide, the 10-pixel handle's
    // left edge travelling from 634 to 667.
    auto* slider =
        new CHorizontalSlider(CRect(634, 13, 677, 23), &recorder, 30, 634, 667, handle, background);
    handle->forget();
    background->forget();
    auto* toolbar = new CViewContainer(CRect(0, 0, 1016, 24), frame);
    // The slider sits at x = 634, beyond the fixture's 200-pixel frame, so this test makes a frame
    // as wide as the toolbar and must forget it itself at the end.
    auto* wide = new CFrame(CRect(0, 0, 1016, 24), nullptr, nullptr);
    wide->addView(toolbar);
    toolbar->addView(slider);

    CPoint grab(639, 18);  // the handle's middle at value 0
    wide->onMouseDown(grab, kLButton);
    CPoint half(639 + 16, 18);
    wide->onMouseMoved(half, kLButton);
    // The pointer holds the handle 5 pixels from its left edge, so at 655 that edge is at 650:
    // (650 - 634) / (667 - 634) = 16 / 33, about 0.485.
    EXPECT_NEAR(slider->getValue(), 16.0f / 33.0f, 1e-6);
    CPoint beyond(900, 18);
    wide->onMouseMoved(beyond, kLButton);
    // The pointer would put the left edge at 895; it stops at 667, the end of the travel, which is
    // exactly 1.
    EXPECT_EQ(slider->getValue(), 1.0f);
    EXPECT_EQ(slider->handleRect(), CRect(667, 13, 677, 23));
    wide->onMouseUp(beyond, 0);
    EXPECT_FALSE(recorder.changes.empty());
    EXPECT_EQ(recorder.changes.back().value, 1.0f);
    wide->forget();
}

TEST_F(FrameTest, MovieBitmapShowsTheImageOfItsValue) {
    auto* strip = new CBitmap(9300);  // MIDI lamp: two images of 10 x 10
    auto* lamp = new CMovieBitmap(CRect(0, 0, 10, 10), nullptr, 40, 2, 10, strip);
    strip->forget();
    frame->addView(lamp);
    frame->idle();
    const CColor off = test::pixelAt(frame->getBackBuffer(), 5, 5);
    // Changing the value must also mark the lamp dirty, since the test calls only idle before
    // looking at the pixels.
    lamp->setValue(1.0f);
    EXPECT_EQ(lamp->currentImage(), 1);
    frame->idle();
    EXPECT_NE(test::pixelAt(frame->getBackBuffer(), 5, 5), off);
    lamp->setValue(0.4f);
    EXPECT_EQ(lamp->currentImage(), 0);
}

TEST_F(FrameTest, ResizingKeepsTheViewsAndRedrawsEverything) {
    frame->addView(new Swatch(CRect(0, 0, 10, 10), kRed));
    frame->idle();
    EXPECT_TRUE(frame->setSize(300, 50));
    // An empty size is refused and changes nothing: the width checked below is still 300.
    EXPECT_FALSE(frame->setSize(0, 50));
    frame->idle();
    EXPECT_EQ(frame->getBackBuffer().getWidth(), 300);
    EXPECT_EQ(test::pixelAt(frame->getBackBuffer(), 5, 5), kRed);
}

TEST_F(FrameTest, PointerLocationIsTheLastEventOffscreen) {
    CPoint p(12, 34);
    frame->onMouseMoved(p, kShift);
    CPoint where;
    // Without a window to ask, the frame answers with the point and the buttons of the last event
    // it was sent.
    EXPECT_TRUE(frame->getCurrentMouseLocation(where));
    EXPECT_EQ(where, CPoint(12, 34));
    EXPECT_EQ(frame->getCurrentMouseButtons(), kShift);
    CCoord x = 0, y = 0;
    EXPECT_FALSE(frame->getPosition(x, y));  // no window
}

}  // namespace
}  // namespace ostinar
