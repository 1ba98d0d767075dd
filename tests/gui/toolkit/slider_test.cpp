// Sliders and joysticks: handle positions from values, drags with and
// without the fine range, click steps, the wheel, the joystick's handle
// frames, and the edits around every gesture, the editor's close included.
#include <gtest/gtest.h>

#include "gui/toolkit/a_joystick.h"
#include "gui/toolkit/a_slider.h"
#include "gui/toolkit/a_window.h"
#include "gui/toolkit/styles.h"
#include "platform/widgetkit/events.h"
#include "tests/gui/toolkit/widget_fixture.h"

namespace ostinar {
namespace {

// Drives sliders and joysticks through direct calls to their mouse methods, then checks parameter
// values, handle positions and the recorded edits. The fake instrument's setParameter stores a
// value, logs it and notifies the widgets through the gui object, while a test that writes into
// values directly skips both the log and the notification. Log clearing therefore marks the point
// from which edits count. Time matters to the hover popup alone, and there the test moves the
// slider's own clock by hand.
constexpr int kId = 40;
constexpr int kX = 245;
constexpr int kY = 246;

struct SliderFixture : test::WidgetFixture {
    // A vertical slot of 60 rows, a 16 x 18 handle travelling 42 pixels.
    SliderStyle continuous{nullptr, nullptr, 20, 60, 16, 18, 2, 0, 42, 0};
    // Travel is 40 here instead of 42, so that five steps lie a whole 10 pixels apart: 40 / (5 -
    // 1).
    SliderStyle stepped(int steps) { return SliderStyle{nullptr, nullptr, 20, 60, 16, 18, 2, 0, 40, steps}; }
    using Slider = test::Timed<ASlider>;
};

TEST_F(SliderFixture, HandlePositionFromValue) {
    SliderStyle five = stepped(5);
    SliderStyle one = stepped(1);
    struct Case {
        SliderStyle* style;
        float value;
        int position;
    };
    const Case cases[] = {
        {&continuous, 0.5f, 21}, {&continuous, 1.0f, 0}, {&continuous, 0.0f, 42},
        {&five, 0.5f, 20},       {&five, 1.0f, 0},       {&five, 0.0f, 40},
        {&five, 0.39f, 30},      {&one, 0.25f, 30},  // one step: continuous
    };
    for (const Case& c : cases) {
        ASlider s(c.style, &instrument, kId, true);
        EXPECT_EQ(s.positionFor(c.value), c.position) << c.value << " on " << c.style->steps << " steps";
    }
}

// On a continuous slider 32 pixels add 0.25, so the whole range takes 128 pixels; in the fine
// range they add 0.016, so it takes 2000. Going 200 pixels down from 0.5 would pass zero and is
// limited there. The four-step slider reaches 1.0 after 30 pixels, where the 128-pixel range would
// give just 0.73.
TEST_F(SliderFixture, DragsUpIncreaseOverTheDragRangeAndFineWithRightOrShift) {
    SliderStyle horizontal = continuous;
    horizontal.horizontal = true;
    SliderStyle four = stepped(4);
    struct Case {
        SliderStyle* style;
        long buttons;
        int dx;
        int dy;
        float expected;
    };
    const Case cases[] = {
        {&continuous, kLButton, 0, -32, 0.75f},
        {&continuous, kRButton, 0, -32, 0.516f},
        {&continuous, kShift | kLButton, 0, -32, 0.516f},
        {&continuous, kLButton, 0, 200, 0.0f},
        {&horizontal, kLButton, 32, 0, 0.75f},
        {&four, kLButton, 0, -30, 1.0f},
        {&four, kShift | kLButton, 0, -30, 1.0f},  // a stepped slider has no fine range
    };
    for (const Case& c : cases) {
        Slider* s = place<Slider>(0, 0, c.style, &instrument, kId, true);
        // Written without a notification, after the slider exists, so the results below hold only
        // if the drag starts from the instrument's current value and not from one read at
        // construction.
        instrument.values[kId] = 0.5f;
        instrument.log.clear();
        s->mouseDown(10, 30, c.buttons);
        s->mouseDragged(10 + c.dx, 30 + c.dy, c.buttons);
        s->mouseUp(10 + c.dx, 30 + c.dy, 0);
        EXPECT_NEAR(instrument.values[kId], c.expected, 1e-5)
            << c.dx << "," << c.dy << " buttons " << c.buttons;
        // One begin and one end must frame the whole gesture, however many values are set in
        // between; edits() leaves the sets out.
        EXPECT_EQ(edits(), (std::vector<std::string>{"begin 40", "end 40"}));
        root->removeChild(s);
    }
}

// A step lands on the centre of the neighbouring position: 0.5 of five is index 2, so one down is
// (1 + 0.5) / 5 = 0.3 and one up is 0.7. Wrapping goes to the plain ends 1.0 and 0.0 instead of to
// centres. With two steps the values alternate between 0.5 and 0.0, and the side of the click does
// not matter.
TEST_F(SliderFixture, ClickWithoutDragStepsDownBelowTheHandleUpAboveAndWraps) {
    SliderStyle five = stepped(5);
    SliderStyle two = stepped(2);
    // Click stepping is switched on for the continuous style as well, so its unchanged value comes
    // from having no steps and not from the option being off.
    five.clickStep = two.clickStep = continuous.clickStep = true;
    struct Case {
        SliderStyle* style;
        float before;
        int clickY;
        float expected;
    };
    const Case cases[] = {
        {&five, 0.5f, 55, 0.3f},                                // handle at 20, click below it
        {&five, 0.5f, 5, 0.7f},                                 // above it
        {&five, 0.0f, 55, 1.0f},                                // below at the bottom wraps to the top
        {&five, 0.9f, 0, 0.0f},                                 // above at the top wraps to the bottom
        {&two, 0.0f, 55, 0.5f},        {&two, 0.5f, 55, 0.0f},  // two steps always step up
        {&continuous, 0.5f, 55, 0.5f},                          // no steps: a click changes nothing
    };
    for (const Case& c : cases) {
        Slider* s = place<Slider>(0, 0, c.style, &instrument, kId, true);
        instrument.values[kId] = c.before;
        s->mouseDown(10, c.clickY, kLButton);
        s->mouseUp(10, c.clickY, 0);
        EXPECT_NEAR(instrument.values[kId], c.expected, 1e-6)
            << c.before << " at " << c.clickY << " on " << c.style->steps;
        root->removeChild(s);
    }
}

// A notch is worth 1/16 without steps and 1/steps with them: two notches from 0.5 give 0.625, one
// on four steps takes 0.25 to 0.5. Three notches from 0.95 would reach 1.1375 and stop at 1.0.
TEST_F(SliderFixture, WheelAddsASixteenthOrOneStepAsOneEdit) {
    SliderStyle four = stepped(4);
    struct Case {
        SliderStyle* style;
        float before;
        float notches;
        float expected;
    };
    const Case cases[] = {
        {&four, 0.25f, 1.0f, 0.5f}, {&continuous, 0.5f, 2.0f, 0.625f}, {&continuous, 0.95f, 3.0f, 1.0f}};
    for (const Case& c : cases) {
        Slider* s = place<Slider>(0, 0, c.style, &instrument, kId, true);
        instrument.values[kId] = c.before;
        instrument.log.clear();
        EXPECT_TRUE(s->mouseWheel(0, 0, c.notches));
        EXPECT_FLOAT_EQ(instrument.values[kId], c.expected);
        EXPECT_EQ(edits(), (std::vector<std::string>{"begin 40", "end 40"}));
        root->removeChild(s);
    }
}

TEST_F(SliderFixture, HoverAndPressShowThePopupBesideTheSliderAndCloseEndsTheDrag) {
    Slider* s = place<Slider>(600, 100, &continuous, &instrument, kId, true);
    s->mouseMoved(1, 1);
    // Hovering opens the popup from idle(), once enough time has passed on the slider's clock; the
    // press further down opens it at once, with no idle call.
    s->clock += 1001;
    s->idle();
    ASSERT_EQ(root->getPopup(), s->getPopupWindow());
    EXPECT_EQ(s->getPopupWindow()->getX(), 600 - s->getPopupWindow()->getWidth()) << "left of it past x 500";
    s->mouseExited();
    EXPECT_EQ(root->getPopup(), nullptr);

    s->mouseDown(5, 5, kLButton);
    EXPECT_EQ(root->getPopup(), s->getPopupWindow());
    s->mouseDragged(5, 0, kLButton);
    // Drops the begin already logged by the press, so what remains is what closing adds.
    instrument.log.clear();
    root->endGestures();
    EXPECT_EQ(edits(), (std::vector<std::string>{"end 40"}));
    EXPECT_EQ(root->getPopup(), nullptr);
    root->endGestures();
    EXPECT_EQ(edits().size(), 1u) << "ended once";
}

// The learn state arrives as a float and is kept as an integer outline, -1 included. The parameter
// change goes through setParameter, whose notification moves the handle; 1.0 is the top, position
// 0.
TEST_F(SliderFixture, LearnStateOutlinesAndAHostChangeMovesTheHandle) {
    ASlider* s = place<ASlider>(0, 0, &continuous, &instrument, kId, true);
    gui.learnStateChanged(kId, 2.0f);
    EXPECT_EQ(s->getOutline(), 2);
    gui.learnStateChanged(kId, -1.0f);
    EXPECT_EQ(s->getOutline(), -1);
    instrument.setParameter(kId, 1.0f);
    EXPECT_EQ(s->getPosition(), 0);
}

struct JoystickFixture : test::WidgetFixture {
    // An 80 x 80 field with a 20 x 20 handle whose centre travels 60 pixels each way from (10,
    // 10), drawn from a 9 x 9 grid of frames.
    JoystickStyle style{nullptr, nullptr, nullptr, 80, 80, 10, 10, 20, 20, 60, 60, 9};
};

TEST_F(JoystickFixture, DragOf100PixelsRightAndUpFromTheMiddleReachesTheCornerAndStaysThere) {
    instrument.values[kX] = instrument.values[kY] = 0.5f;
    AJoystick* j = place<AJoystick>(0, 0, &style, &instrument, kX, kY, true);
    j->mouseDown(40, 40, kLButton);
    j->mouseDragged(140, -60, kLButton);
    EXPECT_FLOAT_EQ(instrument.values[kX], 1.0f);
    EXPECT_FLOAT_EQ(instrument.values[kY], 1.0f);
    j->mouseDragged(300, -300, kLButton);
    // On a joystick these return the axis values and not the widget's place, which is (0, 0) here.
    EXPECT_FLOAT_EQ(j->getX(), 1.0f);
    EXPECT_FLOAT_EQ(j->getY(), 1.0f);
    j->mouseUp(300, -300, 0);
    // The second drag adds no new begin: both axes open at the press and close at the release, in
    // the same order.
    EXPECT_EQ(edits(), (std::vector<std::string>{"begin 245", "begin 246", "end 245", "end 246"}));
}

// Row 0 is the top, y = 1, and odd rows run right to left. With y = 0.875 the row is 8 - 7 = 1, so
// x = 1 shows frame 9 and x = 0 shows frame 17. The middle is row 4, column 4: 4 * 9 + 4 = 40.
TEST_F(JoystickFixture, HandleFrameRunsTheGridBackAndForthRowByRow) {
    AJoystick* j = place<AJoystick>(0, 0, &style, &instrument, kX, kY, true);
    struct Case {
        float x;
        float y;
        int frame;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 80}, {0.0f, 0.875f, 17}, {0.5f, 0.5f, 40}, {0.0f, 1.0f, 0}, {1.0f, 0.875f, 9}};
    for (const Case& c : cases) {
        // Notifies the joystick without storing anything in the instrument, so the frame has to
        // come from the values the widget keeps itself.
        gui.parameterChanged(kX, c.x);
        gui.parameterChanged(kY, c.y);
        EXPECT_EQ(j->handleFrame(), c.frame) << c.x << "," << c.y;
    }
}

TEST_F(JoystickFixture, ClosingTheEditorEndsAnOpenDragOnBothAxes) {
    AJoystick* j = place<AJoystick>(0, 0, &style, &instrument, kX, kY, true);
    j->mouseDown(40, 40, kLButton);
    j->mouseDragged(50, 30, kLButton);
    instrument.log.clear();
    root->endGestures();
    // The repeated call must add nothing, since the first has already closed both edits.
    root->endGestures();
    EXPECT_EQ(edits(), (std::vector<std::string>{"end 245", "end 246"}));
}

}  // namespace
}  // namespace ostinar
