// Knob value mapping and gestures: frames from values, circular (absolute
// and relative) and linear dragging with the fine range, the end-stop guard,
// double click, wheel, spring-back, hover and click popups, MIDI learn and
// the edits reported around every change.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gui/toolkit/a_double_knob.h"
#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/a_window.h"
#include "gui/toolkit/styles.h"
#include "tests/gui/toolkit/toolkit_fixture.h"

namespace ostinar {
namespace {

using test::FakeInstrument;
using Knob = test::Timed<AKnob>;
using DoubleKnob = test::Timed<ADoubleKnob>;

// Drives knobs directly, without drawing, by sending mouse events, wheel notches, idle calls and
// parameter changes, then reading the fake instrument's values and log. An edit travels from the
// knob to the instrument, while a change made elsewhere reaches the knob through the gui, so tests
// that write a value straight into the instrument also call parameterChanged when the picture
// matters. Time comes from each knob's clock, which the tests move by hand. A press should be
// paired with a release before the next case, or the gesture stays open.
constexpr int kId = 10;
constexpr int kSecond = 11;

struct KnobFixture : ::testing::Test {
    void SetUp() override {
        instrument.setGui(&gui);
        gui.setInstrument(&instrument);
        root = std::make_unique<APanel>(&instrument, &gui);
        root->setBounds(0, 0, 1016, 1360);
    }
    Knob* addKnob(int second = -1, int x = 100, int y = 100) {
        // The knob holds the fixture's style by address, so a test can change the style after this
        // call and the knob follows. The panel owns the knob, and a second id of -1 means there is
        // no second parameter.
        Knob* k = root->add(std::make_unique<Knob>(&style, &instrument, kId, second, true));
        k->setPosition(x, y);
        return k;
    }
    // Pixel position at which an absolute-mode press gives `value`.
    static CPoint pointFor(const KnobStyle& s, float value) {
        // The reverse of the knob's own mapping. Angles are counted clockwise from straight down:
        // a quarter turn points left, giving (centreX - 200, centreY), and a half turn points up.
        const double a = s.angleMin + value * (s.angleMax - s.angleMin);
        // Far outside the knob on purpose: rounding to whole pixels then shifts the angle by a few
        // thousandths of a radian, well within the tests' tolerance of 0.01.
        const double r = 200.0;
        return CPoint(s.centreX + static_cast<int>(std::lround(-r * std::sin(a))),
                      s.centreY + static_cast<int>(std::lround(r * std::cos(a))));
    }
    // Gives the begin and end entries without the sets between them, for tests where the number of
    // moves does not matter.
    std::vector<std::string> edits() const { return test::editsIn(instrument); }

    GuiInterface gui;
    FakeInstrument instrument;
    // The bitmap is null because nothing is drawn here; sizes, angles and the frame count are
    // enough.
    KnobStyle style{nullptr, 44, 44, 64, false};
    std::unique_ptr<APanel> root;
};

TEST_F(KnobFixture, ValueGivesTheTruncatedFrame) {
    Knob* k = addKnob();
    // The factor is the frame count, 64, not 63: 0.5 gives 32, and 0.0157 x 64 = 1.005 just
    // reaches frame 1. 1.0 would give 64 and is held at 63.
    const std::pair<float, int> cases[] = {{1.0f, 63}, {0.999f, 63}, {0.5f, 32}, {0.0f, 0}, {0.0157f, 1}};
    for (auto [value, frame] : cases) {
        gui.parameterChanged(kId, value);
        EXPECT_EQ(k->getFrameIndex(), frame) << value;
    }
}

TEST_F(KnobFixture, ConstructionReadsTheValueAndRegistersForBothIds) {
    // Set before the knob exists and with no notification, so frame 32 below can come from nowhere
    // but the constructor's own read.
    instrument.values[kId] = 0.5f;
    Knob* k = addKnob(kSecond);
    EXPECT_EQ(k->getFrameIndex(), 32);
    k->setClean(true);
    k->getPopupWindow()->setClean(true);
    gui.parameterChanged(kSecond, 0.9f);
    EXPECT_EQ(k->getFrameIndex(), 32) << "the second parameter does not move the picture";
    EXPECT_FALSE(k->getPopupWindow()->isClean()) << "the popup shows both values";
    EXPECT_TRUE(k->isClean());
    // Moves the registration: a change of the old id must be ignored and one of the new id
    // followed.
    k->setParameterId(12);
    gui.parameterChanged(kId, 1.0f);
    EXPECT_EQ(k->getFrameIndex(), 32) << "no longer registered under the old id";
    gui.parameterChanged(12, 1.0f);
    EXPECT_EQ(k->getFrameIndex(), 63);
}

TEST_F(KnobFixture, AbsoluteCircularPressMapsTheAngleOntoTheTravel) {
    instrument.mode = AKnob::kCircular;
    Knob* k = addKnob();
    const double span = style.angleMax - style.angleMin;
    struct Case {
        CPoint at;
        double value;
    };
    // The value is (angle - angleMin) / span. Straight down has angle 0, below angleMin, and is
    // held at 0. At the pivot there is no direction to measure, so the press leaves the value as
    // it was.
    const Case cases[] = {
        {{22, 40}, 0.0},                                                 // straight down: in the gap
        {{22, 2}, (std::numbers::pi - style.angleMin) / span},           // straight up: about 0.5
        {{2, 22}, (std::numbers::pi / 2 - style.angleMin) / span},       // left
        {{42, 22}, (3 * std::numbers::pi / 2 - style.angleMin) / span},  // right
        {{22, 22}, 0.3},                                                 // the pivot itself keeps the value
    };
    for (const Case& c : cases) {
        // Restored before each press, so that the pivot case is compared with 0.3 and not with the
        // result of the case before.
        instrument.values[kId] = 0.3f;
        ASSERT_TRUE(k->mouseDown(c.at.x, c.at.y, kLButton));
        EXPECT_NEAR(instrument.values[kId], c.value, 1e-4) << c.at.x << "," << c.at.y;
        k->mouseUp(c.at.x, c.at.y, 0);
    }
}

TEST_F(KnobFixture, EndStopGuardKeepsAJumpAcrossTheGapUnlessStepped) {
    instrument.mode = AKnob::kCircular;
    struct Case {
        float from;
        float to;
        bool stepped;
        float expected;
    };
    // Going from 0.95 to 0.1 means the pointer crossed the gap at the bottom, and the knob stays
    // at its end instead of leaping to the other. Moves from 0.5 to 0.1 or 0.95 to 0.8 pass.
    // Stepped knobs have no such guard.
    const Case cases[] = {
        {0.95f, 0.1f, false, 0.95f}, {0.95f, 0.1f, true, 0.1f}, {0.05f, 0.9f, false, 0.05f},
        {0.05f, 0.9f, true, 0.9f},   {0.5f, 0.1f, false, 0.1f}, {0.95f, 0.8f, false, 0.8f},
    };
    for (const Case& c : cases) {
        style.stepped = c.stepped;
        Knob* k = addKnob();
        const CPoint from = pointFor(style, c.from);
        const CPoint to = pointFor(style, c.to);
        // The stored value and the pressed point agree, so the drag starts at c.from whatever the
        // previous case left behind.
        instrument.values[kId] = c.from;
        k->mouseDown(from.x, from.y, kLButton);
        ASSERT_NEAR(instrument.values[kId], c.from, 0.01f);
        k->mouseDragged(to.x, to.y, kLButton);
        EXPECT_NEAR(instrument.values[kId], c.expected, 0.01f)
            << c.from << " to " << c.to << " stepped " << c.stepped;
        k->mouseUp(to.x, to.y, 0);
        root->removeChild(k);
    }
}

TEST_F(KnobFixture, RelativeCircularDragFollowsTheTurnFromWhereThePressWas) {
    instrument.mode = AKnob::kRelativeCircular;
    Knob* k = addKnob();
    instrument.values[kId] = 0.4f;
    k->mouseDown(2, 22, kLButton);  // a quarter turn from straight down
    EXPECT_FLOAT_EQ(instrument.values[kId], 0.4f) << "the press alone changes nothing";
    k->mouseDragged(22, 2, kLButton);  // another quarter turn clockwise
    // A quarter turn adds 0.25, so in this mode the whole range takes one full turn, and the value
    // builds on 0.4 instead of jumping to the pointer's angle.
    EXPECT_NEAR(instrument.values[kId], 0.65f, 1e-4);
}

TEST_F(KnobFixture, LinearDragCoversTheRangeIn128PixelsOr2000WithTheFineRange) {
    struct Case {
        float from;
        int dy;
        long buttons;
        float expected;
    };
    // A plain drag moves 1/128 per pixel, so 64 pixels up from 0.25 give 0.75. The fine range
    // moves 1/2000 per pixel: 64 / 2000 = 0.032, giving 0.282. The mode is left at the
    // instrument's default, which drags linearly.
    const Case cases[] = {
        {0.25f, -64, kLButton, 0.75f},  {0.25f, -64, kLButton | kShift, 0.282f},
        {0.25f, -64, kRButton, 0.282f}, {0.25f, 64, kLButton, 0.0f},       // past the bottom: 0
        {0.9f, -500, kLButton, 1.0f},                                      // past the top: 1
        {0.5f, 0, kLButton, 0.5f},      {0.0f, -1, kLButton, 1.0f / 128},  // one pixel
    };
    Knob* k = addKnob();
    for (const Case& c : cases) {
        instrument.values[kId] = c.from;
        k->mouseDown(22, 30, c.buttons);
        k->mouseDragged(22, 30 + c.dy, c.buttons);
        EXPECT_NEAR(instrument.values[kId], c.expected, 0.0005f) << c.from << " by " << c.dy;
        k->mouseUp(22, 30 + c.dy, 0);
    }
}

TEST_F(KnobFixture, AltFlipsTheModeAndAStyleThatIsNotRotaryDragsLinearly) {
    instrument.mode = AKnob::kLinear;
    Knob* k = addKnob();
    instrument.values[kId] = 0.3f;
    // A linear press would leave 0.3 alone; landing near 0.5 shows that Alt turned it into an
    // absolute circular one.
    k->mouseDown(22, 2, kLButton | kAlt);  // absolute: straight up
    EXPECT_NEAR(instrument.values[kId], 0.5f, 0.01f);
    k->mouseUp(22, 2, 0);
    instrument.mode = AKnob::kCircular;
    style.rotary = false;
    instrument.values[kId] = 0.3f;
    k->mouseDown(22, 2, kLButton);
    // The point is the same as above, straight up, but the press no longer moves the value: a
    // style that is not rotary overrides the instrument's circular mode.
    EXPECT_FLOAT_EQ(instrument.values[kId], 0.3f);
}

TEST_F(KnobFixture, ShiftOnAKnobWithASecondParameterEditsItAtTheNormalRange) {
    Knob* k = addKnob(kSecond);
    instrument.values[kId] = 0.5f;
    instrument.values[kSecond] = 0.25f;
    gui.parameterChanged(kId, 0.5f);
    k->mouseDown(22, 30, kLButton | kShift);
    // From 30 to -34 is 64 pixels up, which adds 0.5 at the normal range. With the fine range it
    // would add 0.032, so here Shift chooses the second parameter and does not slow the drag.
    k->mouseDragged(22, -34, kLButton | kShift);
    k->mouseUp(22, -34, 0);
    EXPECT_FLOAT_EQ(instrument.values[kSecond], 0.75f);
    EXPECT_FLOAT_EQ(instrument.values[kId], 0.5f);
    EXPECT_EQ(k->getFrameIndex(), 32) << "the picture shows the first parameter";
    EXPECT_EQ(edits(), (std::vector<std::string>{"begin 11", "end 11"}));
    EXPECT_EQ(k->getEditedId(), kId) << "back at rest after the release";
}

TEST_F(KnobFixture, GestureReportsBeginChangesAndEndInOrder) {
    Knob* k = addKnob();
    k->mouseDown(22, 30, kLButton);
    k->mouseDragged(22, 20, kLButton);
    k->mouseDragged(22, 10, kLButton);
    k->mouseUp(22, 10, 0);
    // The press begins the edit without setting anything, each move sets once, and the release
    // ends it.
    EXPECT_EQ(instrument.log, (std::vector<std::string>{"begin 10", "set 10", "set 10", "end 10"}));
}

TEST_F(KnobFixture, WheelStepsASixteenthWithinTheRangeAsOneEdit) {
    Knob* k = addKnob();
    // A notch is worth 1/16: 0.5 + 0.0625 = 0.5625, and two notches down give 0.375. Results past
    // either end are held at 0 or 1.
    const std::tuple<float, float, float> cases[] = {
        {0.9f, 3.0f, 1.0f}, {0.5f, 1.0f, 0.5625f}, {0.03f, -1.0f, 0.0f}, {0.5f, -2.0f, 0.375f}};
    for (auto [from, notches, expected] : cases) {
        instrument.values[kId] = from;
        instrument.log.clear();
        EXPECT_TRUE(k->mouseWheel(5, 5, notches));
        EXPECT_FLOAT_EQ(instrument.values[kId], expected) << from << " by " << notches;
        EXPECT_EQ(instrument.log, (std::vector<std::string>{"begin 10", "set 10", "end 10"}));
    }
    instrument.values[kId] = 0.5f;
    // NaN notches must leave the value alone, since a NaN that got in would spoil every later sum.
    k->mouseWheel(5, 5, NAN);
    EXPECT_FLOAT_EQ(instrument.values[kId], 0.5f);
}

TEST_F(KnobFixture, DoubleClickWithinTheIntervalSetsTheDefaultThenDrags) {
    style.doubleClickMs = 300;
    style.defaultValue = 0.7f;
    Knob* k = addKnob();
    instrument.values[kId] = 0.2f;
    k->clock = 10000;
    k->mouseDown(22, 30, kLButton);
    k->mouseUp(22, 30, 0);
    EXPECT_FLOAT_EQ(instrument.values[kId], 0.2f);
    // One millisecond inside the 300 ms interval.
    k->clock += 299;
    instrument.log.clear();
    k->mouseDown(22, 30, kLButton);
    EXPECT_FLOAT_EQ(instrument.values[kId], 0.7f);
    k->mouseDragged(22, 22, kLButton);
    // 8 pixels add 8 / 128 = 0.0625 to the default, not to the 0.2 held before the press.
    EXPECT_NEAR(instrument.values[kId], 0.7f + 8.0f / 128, 1e-5) << "the drag starts from the default";
    k->mouseUp(22, 22, 0);
    // Setting the default is an edit of its own, closed before the drag's edit begins. The log was
    // cleared after the first click, so these are both from the second press.
    EXPECT_EQ(edits(), (std::vector<std::string>{"begin 10", "end 10", "begin 10", "end 10"}));

    // This click comes too late to pair with the press before it and becomes the new first click;
    // the next one, again 400 ms later, must not pair with it either.
    k->clock += 400;  // too slow
    k->mouseDown(22, 30, kLButton);
    k->mouseUp(22, 30, 0);
    instrument.values[kId] = 0.2f;
    k->clock += 400;
    k->mouseDown(22, 30, kLButton);
    EXPECT_FLOAT_EQ(instrument.values[kId], 0.2f);
    k->mouseUp(22, 30, 0);

    // An interval of 0 turns double clicks off: two presses 1 ms apart leave 0.2 in place.
    style.doubleClickMs = 0;
    k->clock += 1;
    k->mouseDown(22, 30, kLButton);
    k->mouseUp(22, 30, 0);
    k->clock += 1;
    k->mouseDown(22, 30, kLButton);
    EXPECT_FLOAT_EQ(instrument.values[kId], 0.2f);
}

TEST_F(KnobFixture, ClickWithoutDragStepsOneFrameAndWrapsFromTheTop) {
    style.clickStep = true;
    style.frames = 4;
    Knob* k = addKnob();
    // With 4 frames a click adds 1/4. From 0.75 the next step would be 1.0, which has no frame of
    // its own, so it wraps to 0.
    const std::pair<float, float> cases[] = {{0.0f, 0.25f}, {0.5f, 0.75f}, {0.75f, 0.0f}};
    for (auto [from, expected] : cases) {
        instrument.values[kId] = from;
        k->mouseDown(5, 5, kLButton);
        k->mouseUp(5, 5, 0);
        EXPECT_FLOAT_EQ(instrument.values[kId], expected) << from;
    }
    instrument.values[kId] = 0.0f;
    k->mouseDown(5, 5, kLButton);
    k->mouseDragged(5, 4, kLButton);
    k->mouseUp(5, 4, 0);
    // One pixel of movement is enough to make it a drag: the value is 1/128, with no step of 0.25
    // added on release.
    EXPECT_NEAR(instrument.values[kId], 1.0f / 128, 1e-5) << "a drag is no click";
}

TEST_F(KnobFixture, SpringBackGlidesToTheMiddleAfterRelease) {
    style.springBack = true;
    Knob* k = addKnob();
    instrument.values[kId] = 0.9f;
    k->clock = 5000;
    k->mouseDown(22, 30, kLButton);
    k->mouseUp(22, 30, 0);
    // The glide is a straight line lasting 200 ms from the release. From 0.9 the distance to 0.5
    // is 0.4, so half of it is done at 100 ms (0.7) and three quarters at 150 ms (0.6). It
    // advances in idle.
    const std::pair<int64_t, float> cases[] = {{0, 0.9f}, {100, 0.7f}, {150, 0.6f}, {200, 0.5f}, {201, 0.5f}};
    for (auto [after, expected] : cases) {
        k->clock = 5000 + after;
        k->idle();
        EXPECT_NEAR(instrument.values[kId], expected, 1e-5) << after << " ms";
    }
    // A value written once the glide is done must survive further idle calls, or the knob would go
    // on pulling it to the middle.
    instrument.values[kId] = 0.2f;
    k->clock += 1000;
    k->idle();
    EXPECT_FLOAT_EQ(instrument.values[kId], 0.2f) << "the glide is over";
}

TEST_F(KnobFixture, HoverPopupAfterASecondAtRestAndGoneWhenThePointerLeaves) {
    instrument.clickPopups = false;
    Knob* k = addKnob();
    // Set before the pointer arrives, because the rest time is counted from that move.
    k->clock = 1000;
    EXPECT_TRUE(root->mouseMoved(110, 110));
    k->clock = 2000;
    // The popup is opened by idle, not by the mouse move, and the limit is strict: exactly 1000 ms
    // is not enough, 1001 is.
    k->idle();
    EXPECT_EQ(root->getPopup(), nullptr) << "not more than 1000 ms yet";
    k->clock = 2001;
    k->idle();
    EXPECT_EQ(root->getPopup(), k->getPopupWindow());
    root->mouseMoved(500, 500);
    EXPECT_EQ(root->getPopup(), nullptr);
    instrument.hoverPopups = false;
    root->mouseMoved(110, 110);
    // Long past the limit, so it is the setting that holds the popup back and not the time.
    k->clock = 9000;
    k->idle();
    EXPECT_EQ(root->getPopup(), nullptr);
}

TEST_F(KnobFixture, PressShowsThePopupBesideTheKnobAndReleaseHidesIt) {
    struct Case {
        CPoint knob;
        CPoint popup;
    };
    // The popup is 192 x 30 and the knob 44 x 44. At x 600 it would still fit on the right, ending
    // at 836 in a panel 1016 wide, so the side follows from the knob's position and not from a
    // lack of room. The same holds at y 500 in a panel 1360 high.
    const Case cases[] = {
        {{100, 100}, {144, 144}},        // right and below
        {{600, 100}, {600 - 192, 144}},  // at x 600: to the left
        {{100, 500}, {144, 500 - 30}},   // at y 500: above
    };
    for (const Case& c : cases) {
        Knob* k = addKnob(-1, c.knob.x, c.knob.y);
        k->mouseDown(22, 30, kLButton);
        AWindow* popup = root->getPopup();
        ASSERT_EQ(popup, k->getPopupWindow());
        EXPECT_EQ(popup->getX(), c.popup.x);
        EXPECT_EQ(popup->getY(), c.popup.y);
        k->mouseUp(22, 30, 0);
        EXPECT_EQ(root->getPopup(), nullptr);
        root->removeChild(k);
    }
}

TEST_F(KnobFixture, KnobDestroyedWhileItsPopupIsShownLeavesNoPopupBehind) {
    Knob* k = addKnob();
    k->mouseDown(22, 30, kLButton);
    ASSERT_NE(root->getPopup(), nullptr);
    root->removeChild(k);
    EXPECT_EQ(root->getPopup(), nullptr);
    // (150, 150) lies where the popup was, so a panel still holding a pointer to it would pass the
    // press to a destroyed window.
    root->mouseDown(150, 150, kLButton);
}

TEST_F(KnobFixture, PressWhileLearningPicksTheTargetInsteadOfEditing) {
    instrument.learning = true;
    Knob* k = addKnob(kSecond);
    k->mouseDown(22, 30, kLButton);
    k->mouseDown(22, 30, kLButton | kShift);
    // Shift picks the second parameter, as it does for a drag. There are no begin entries, which
    // is why the release below must not add an end.
    EXPECT_EQ(instrument.log, (std::vector<std::string>{"menu 10", "learn 10", "menu 11", "learn 11"}));
    k->mouseUp(22, 30, 0);
    EXPECT_EQ(instrument.log.size(), 4u) << "no edit was begun, none ends";
}

TEST_F(KnobFixture, LearnStateChoosesTheOutlineAndNoneRepaintsThePanel) {
    Knob* k = addKnob();
    gui.learnStateChanged(kId, 2.0f);
    EXPECT_EQ(k->getOutline(), 2);
    // Cleaned after the first change, so the checks below see what the later calls ask for.
    root->setClean(true);
    k->setClean(true);
    gui.learnStateChanged(kId, 2.0f);
    EXPECT_TRUE(k->isClean()) << "unchanged";
    gui.learnStateChanged(kId, -1.0f);
    EXPECT_EQ(k->getOutline(), -1);
    // The outline has to be wiped by the panel beneath, so the panel is marked for repainting and
    // not just the knob.
    EXPECT_FALSE(root->isClean());
    // NaN must not be turned into an outline number; it counts as no state.
    gui.learnStateChanged(kId, NAN);
    EXPECT_EQ(k->getOutline(), -1);
}

TEST_F(KnobFixture, InactiveKnobIgnoresPresses) {
    Knob* k = addKnob();
    k->setActive(false);
    EXPECT_FALSE(k->mouseDown(22, 30, kLButton));
    // Hovering is refused as well, so an inactive knob does not take the pointer.
    EXPECT_FALSE(k->mouseMoved(22, 30));
    EXPECT_TRUE(instrument.log.empty());
}

TEST_F(KnobFixture, ClosingTheEditorEndsAnOpenDragOnce) {
    AFrame frame(CRect(0, 0, 1016, 600), nullptr, 0, CPoint(), nullptr, &instrument, &gui);
    auto panel = std::make_unique<APanel>(&instrument, &gui);
    panel->setBounds(0, 0, 1016, 1360);
    Knob* k = panel->add(std::make_unique<Knob>(&style, &instrument, kId, -1, true));
    frame.setRootPanel(std::move(panel));
    CPoint at(10, 10);
    frame.onMouseDown(at, kLButton);
    CPoint to(10, 5);
    frame.onMouseMoved(to, kLButton);
    // Ends the open gesture but leaves the views alive: k is still used below.
    frame.closeAll();
    EXPECT_EQ(edits(), (std::vector<std::string>{"begin 10", "end 10"}));
    // The late release and the extra endGestures find no open edit, so the log must not gain a
    // second end.
    frame.onMouseUp(to, 0);
    k->endGestures();
    EXPECT_EQ(edits().size(), 2u);
}

struct DoubleKnobFixture : KnobFixture {
    DoubleKnob* addDouble() {
        // Set before the knob is built, and 60 bytes long so that the name has to be cut.
        instrument.names[kId] = std::string(60, 'N');
        return root->add(std::make_unique<DoubleKnob>(&style101, &instrument, kId, kSecond, true));
    }
    KnobStyle style101{nullptr, 44, 44, 101, false};
};

TEST_F(DoubleKnobFixture, FinePartMovesThePictureByAtMostFourPercent) {
    DoubleKnob* k = addDouble();
    // The fine part adds (fine - 0.5) x 0.08: 0.5 with fine 1.0 is 0.54, frame 54, and with fine
    // 0.0 it is 0.46, frame 46. Sums outside 0 to 1 are held at the ends. The last case shows
    // rounding where the single knob truncates: 0.005 becomes frame 1.
    const std::tuple<float, float, int> cases[] = {{0.5f, 1.0f, 54},  {0.5f, 0.0f, 46}, {0.5f, 0.5f, 50},
                                                   {1.0f, 1.0f, 100}, {0.0f, 0.0f, 0},  {0.005f, 0.5f, 1}};
    for (auto [coarse, fine, frame] : cases) {
        instrument.values[kId] = coarse;
        instrument.values[kSecond] = fine;
        // Just the fine part is announced, though both were written: the knob has to read the
        // coarse value from the instrument itself.
        gui.parameterChanged(kSecond, fine);
        EXPECT_EQ(k->getFrameIndex(), frame) << coarse << " + " << fine;
    }
}

TEST_F(DoubleKnobFixture, EditsWhicheverPartChangedLastAndShiftEditsTheFinePart) {
    DoubleKnob* k = addDouble();
    instrument.values[kId] = 0.5f;
    instrument.values[kSecond] = 0.5f;
    gui.parameterChanged(kSecond, 0.5f);
    // 2 stands for the fine part and 1 for the coarse one. The wheel goes to whichever is current,
    // here the fine part: 0.5 + 1/16 = 0.5625.
    EXPECT_EQ(k->getEditing(), 2);
    k->mouseWheel(5, 5, 1.0f);
    EXPECT_FLOAT_EQ(instrument.values[kSecond], 0.5625f);
    gui.parameterChanged(kId, 0.5f);
    EXPECT_EQ(k->getEditing(), 1);
    instrument.log.clear();
    k->mouseDown(22, 30, kLButton | kShift);
    k->mouseDragged(22, -34, kLButton | kShift);
    k->mouseUp(22, -34, 0);
    // Shift reaches the fine part although the coarse one is current. 64 pixels add 0.5 to 0.5625,
    // which is held at 1.
    EXPECT_FLOAT_EQ(instrument.values[kSecond], 1.0f);
    EXPECT_FLOAT_EQ(instrument.values[kId], 0.5f);
    EXPECT_EQ(edits(), (std::vector<std::string>{"begin 11", "end 11"}));
}

TEST_F(DoubleKnobFixture, SteppedStyleQuantisesToTheFrameGridAndTheNameIsCut) {
    style101.stepped = true;
    DoubleKnob* k = addDouble();
    // Makes the coarse part current, so that setValue writes to kId.
    gui.parameterChanged(kId, 0.0f);
    k->setValue(0.4567f);
    // 101 frames make steps of 0.01, and the value goes down to the step below, not to the nearest
    // one, which would be 0.46.
    EXPECT_FLOAT_EQ(instrument.values[kId], 0.45f);
    EXPECT_EQ(k->getName(), std::string(ADoubleKnob::kNameBytes, 'N'));
}

TEST_F(DoubleKnobFixture, DoubleClickSetsBothPartsCoarseFirst) {
    style101.doubleClickMs = 300;
    style101.defaultValue = 0.5f;
    DoubleKnob* k = addDouble();
    instrument.values[kId] = 0.1f;
    instrument.values[kSecond] = 0.9f;
    k->clock = 100;
    k->mouseDown(22, 30, kLButton);
    k->mouseUp(22, 30, 0);
    instrument.log.clear();
    k->clock = 200;
    k->mouseDown(22, 30, kLButton);
    EXPECT_FLOAT_EQ(instrument.values[kId], 0.5f);
    EXPECT_FLOAT_EQ(instrument.values[kSecond], 0.5f);
    // Each part gets a complete edit of its own. The last begin opens the drag that this same
    // press starts, on the coarse part, and has no end yet because the button is still down.
    EXPECT_EQ(instrument.log, (std::vector<std::string>{"begin 10", "set 10", "end 10", "begin 11", "set 11",
                                                        "end 11", "begin 10"}));
}

}  // namespace
}  // namespace ostinar
