// Switches, kick buttons, lamps and selectors: positions from values, clicks
// and drags, the lamp's hold, the frames shown, and what the editor's close
// lets go of.
#include <gtest/gtest.h>

#include "gui/toolkit/a_lamp.h"
#include "gui/toolkit/a_select.h"
#include "gui/toolkit/a_switch.h"
#include "gui/toolkit/styles.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/events.h"
#include "tests/gui/toolkit/widget_fixture.h"

namespace ostinar {
namespace {

// Presses, drags and releases switches, kick buttons, lamps and selectors by direct calls and
// reads the result from the fake instrument or from the frame shown. Switches, kick buttons and
// selectors send their values through setParameter without begin and end edit, so these tests look
// at the plain log as well as the filtered one. Widgets keep a pointer to their style, which lets
// a test change a style field under a living widget, but also means that style and strip have to
// last as long as the widget. The lamp is driven by a clock set by hand.
constexpr int kId = 20;

// The caller owns the bitmap and must release it with forget().
CBitmap* stripOfHeight(int width, int height) {
    return new CBitmap(juce::Image(juce::Image::ARGB, width, height, true));
}

struct SwitchFixture : test::WidgetFixture {
    // The root lives in the base class and would otherwise be destroyed after this body, so it is
    // reset first: the widgets must be gone before their strip is released.
    ~SwitchFixture() override {
        root.reset();
        strip->forget();
    }
    CBitmap* strip = stripOfHeight(20, 120);  // three frames of 40 and no inactive frame
    // Must stay declared after strip, because members are initialised in order of declaration and
    // this one reads the pointer.
    SwitchStyle style{strip, 20, 40, 3, true};
};

// The values are (position + 0.5) / 3. The parameter starts at 0, position 0, so the first press
// gives 1.5 / 3 = 0.5, the third wraps to 0.5 / 3, and the fourth repeats the first. No release is
// sent, as the press alone does the switching.
TEST_F(SwitchFixture, ClicksAdvanceThroughTheCentresOfThePositionsAndWrap) {
    ASwitch* s = place<ASwitch>(10, 10, &style, &instrument, kId, true);
    const float expected[] = {0.5f, 0.8333333f, 0.1666667f, 0.5f};
    for (float e : expected) {
        EXPECT_TRUE(s->mouseDown(5, 5, kLButton));
        EXPECT_NEAR(instrument.values[kId], e, 1e-6);
    }
    EXPECT_TRUE(edits().empty()) << "switches set their parameter without begin and end edit";
}

// Coordinates are relative to the widget, which sits at (10, 10): a click at height 10 of 40 gives
// 0.25, or 1 - 0.25 = 0.75 inverted. In the stepping mode, parameter 1 inverted is shown as 0,
// steps to 0.5 and is stored as 1 - 0.5.
TEST_F(SwitchFixture, ClickModesAndInversion) {
    struct Case {
        int clickMode;
        double invert;
        float before;
        int clickY;
        float expected;
    };
    const Case cases[] = {
        {1, 0.0, 0.0f, 10, 0.25f},  // the click's height over the switch's
        {1, 1.0, 0.0f, 10, 0.75f},  // inverted: the parameter holds 1 - value
        {0, 1.0, 1.0f, 0, 0.5f},    // inverted at parameter 1: shown position 0, next 1
        {2, 0.0, 0.3f, 10, 0.3f},   // any other mode changes nothing
    };
    for (const Case& c : cases) {
        style.clickMode = c.clickMode;
        ASwitch* s = place<ASwitch>(10, 10, &style, &instrument, kId, true);
        s->invert = c.invert;
        instrument.values[kId] = c.before;
        s->mouseDown(5, c.clickY, kLButton);
        EXPECT_NEAR(instrument.values[kId], c.expected, 1e-6) << "mode " << c.clickMode;
        root->removeChild(s);
    }
}

// With two frames, 0.49 * 2 = 0.98 truncates to frame 0. Reversal swaps the two, but the inactive
// frame lies behind them at index 2 and is not reversed.
TEST_F(SwitchFixture, FrameShownFollowsValueReversalAndInactivity) {
    CBitmap* tall = stripOfHeight(20, 120);  // two frames of 40 and one inactive frame
    SwitchStyle two{tall, 20, 40, 2, true};
    EXPECT_TRUE(two.hasInactiveFrame);
    struct Case {
        float value;
        bool reversed;
        bool active;
        int frame;
    };
    const Case cases[] = {
        {1.0f, false, true, 1},  {1.0f, true, true, 0},   {0.0f, false, true, 0},
        {0.49f, false, true, 0}, {0.0f, false, false, 2}, {1.0f, true, false, 2},
    };
    ASwitch* s = place<ASwitch>(0, 0, &two, &instrument, kId, true);
    for (const Case& c : cases) {
        // Takes effect although the switch already exists, because the style is read again
        // whenever the frame is worked out.
        two.reversed = c.reversed;
        s->setActive(c.active);
        instrument.values[kId] = c.value;
        EXPECT_EQ(s->shownFrame(), c.frame)
            << c.value << (c.reversed ? " reversed" : "") << (c.active ? "" : " inactive");
    }
    // The switch points at the local style and its strip, so it has to go before either does; the
    // fixture's destructor would come too late.
    root.reset();
    tall->forget();
}

TEST_F(SwitchFixture, AnInactiveSwitchIgnoresClicks) {
    ASwitch* s = place<ASwitch>(0, 0, &style, &instrument, kId, true);
    s->setActive(false);
    EXPECT_FALSE(s->mouseDown(5, 5, kLButton));
    EXPECT_TRUE(instrument.log.empty());
}

// The log holds no set, so neither widget changed its parameter, and the kick button is not left
// pressed with a release still to come.
TEST_F(SwitchFixture, InLearnModeAPressOpensTheLearnMenuInsteadOfSwitching) {
    instrument.learning = true;
    ASwitch* s = place<ASwitch>(0, 0, &style, &instrument, kId, true);
    AKickButton* kick = place<AKickButton>(40, 0, &style, &instrument, kId + 1);
    s->mouseDown(5, 5, kLButton);
    kick->mouseDown(5, 5, kLButton);
    EXPECT_EQ(instrument.log, (std::vector<std::string>{"menu 20", "learn 20", "menu 21", "learn 21"}));
    EXPECT_FALSE(kick->isPressed());
}

TEST_F(SwitchFixture, KickButtonHoldsOneWhilePressedAndInvertedSendsTheOpposite) {
    for (double invert : {0.0, 1.0}) {
        AKickButton* kick = place<AKickButton>(0, 0, &style, &instrument, kId);
        kick->invert = invert;
        kick->mouseDown(5, 5, kLButton);
        // The press sends 1 and the release 0; inverted, each is sent as 1 minus that.
        EXPECT_EQ(instrument.values[kId], invert != 0.0 ? 0.0f : 1.0f);
        EXPECT_TRUE(kick->isPressed());
        kick->mouseUp(5, 5, 0);
        EXPECT_EQ(instrument.values[kId], invert != 0.0 ? 1.0f : 0.0f);
        root->removeChild(kick);
    }
}

TEST_F(SwitchFixture, ClosingTheEditorLetsGoOfAHeldKickButton) {
    AKickButton* kick = place<AKickButton>(0, 0, &style, &instrument, 358);
    AKickButton* idle = place<AKickButton>(40, 0, &style, &instrument, 359);
    kick->mouseDown(5, 5, kLButton);
    instrument.log.clear();
    // Reaches both buttons, yet the log may show a single set: the held one sends its release
    // value, the other stays quiet.
    root->endGestures();
    EXPECT_EQ(instrument.values[358], 0.0f);
    EXPECT_FALSE(kick->isPressed());
    EXPECT_EQ(instrument.log, (std::vector<std::string>{"set 358"})) << "a button not held sends nothing";
    (void)idle;
}

// The lamp is lit at 5000 and holds for 100: at 5100 it is still lit, at 5101 it goes out. The off
// request made at 5030 is remembered, so idle() can carry it out without another setLit.
TEST(Lamp, StaysLitAtLeastTheHoldThenGoesOutAtTheFirstIdleAfterIt) {
    CBitmap* strip = stripOfHeight(10, 30);
    SwitchStyle style{strip, 10, 10, 3, true};
    test::Timed<ALamp> lamp(&style);
    lamp.clock = 5000;
    lamp.setLit(1);
    lamp.clock = 5030;
    lamp.setLit(0);
    EXPECT_EQ(lamp.getLit(), 1) << "switched off during the hold";
    const struct {
        int64_t at;
        int lit;
    } idles[] = {{5060, 1}, {5100, 1}, {5101, 0}};
    for (const auto& i : idles) {
        lamp.clock = i.at;
        lamp.idle();
        EXPECT_EQ(lamp.getLit(), i.lit) << i.at;
    }
    // After the hold, off is off at once; lit states pick the frame.
    lamp.setLit(2);
    EXPECT_EQ(lamp.shownFrame(), 2);
    style.reversed = true;
    // Reversal mirrors the index in a strip of three: 2 becomes 2 - 2 = 0.
    EXPECT_EQ(lamp.shownFrame(), 0);
    lamp.setLit(7);
    EXPECT_EQ(lamp.shownFrame(), 0) << "kept within the strip";
    // Far beyond the hold of the last lighting at 5101, so the next setLit(0) works without
    // waiting for idle().
    lamp.clock = 6000;
    lamp.setLit(0);
    EXPECT_EQ(lamp.getLit(), 0);
    strip->forget();
}

struct SelectFixture : test::WidgetFixture {
    SelectStyle style{nullptr, 60, 16, 11, kBlackCColor};
    const char* labels[8] = {"a", "b", "c", "d", "e", "f", "g", "h"};
};

// Five labels lie at index / 4, so the ends are exactly 0 and 1, unlike the centred positions of a
// switch. From 0.5, index 2, a left click gives 3 / 4; the right button, or Shift with the left,
// gives 1 / 4.
TEST_F(SelectFixture, ClicksStepForwardRightClicksBackAndBothWrap) {
    ASelect* s = place<ASelect>(0, 0, &style, &instrument, kId, labels, 5);
    struct Case {
        float before;
        long buttons;
        float expected;
    };
    const Case cases[] = {
        {0.5f, kLButton, 0.75f}, {0.5f, kRButton, 0.25f}, {0.5f, kLButton | kShift, 0.25f},
        {1.0f, kLButton, 0.0f},  {0.0f, kRButton, 1.0f},
    };
    for (const Case& c : cases) {
        instrument.values[kId] = c.before;
        // Rounds to the nearest index, 0.5 * 4 + 0.5 = 2.5 giving 2, and shows that the position
        // follows the parameter without a notification.
        EXPECT_EQ(s->position(), static_cast<int>(c.before * 4 + 0.5f));
        s->mouseDown(5, 5, c.buttons);
        s->mouseUp(5, 5, 0);
        EXPECT_FLOAT_EQ(instrument.values[kId], c.expected) << c.before << " buttons " << c.buttons;
    }
    EXPECT_TRUE(edits().empty());
}

// With eight labels a position takes 256 / 8 = 32 pixels. The parameter 1/7 is position 1, and 64
// pixels up add two, which makes 3. Unlike clicks, a drag stops at the ends and does not wrap.
TEST_F(SelectFixture, DraggingUpMovesOnePositionEvery256OverCountPixels) {
    ASelect* s = place<ASelect>(0, 0, &style, &instrument, kId, labels, 8);
    instrument.values[kId] = 1.0f / 7.0f;
    s->mouseDown(5, 100, kLButton);
    s->mouseDragged(5, 36, kLButton);
    EXPECT_EQ(s->position(), 3);
    s->mouseUp(5, 36, 0);
    EXPECT_EQ(s->position(), 3) << "a drag is not also a click";
    s->mouseDown(5, 100, kLButton);
    s->mouseDragged(5, 2000, kLButton);
    EXPECT_EQ(s->position(), 0) << "limited to the first position";
}

// Positions are spaced by 1 / (count - 1), which has no meaning for one label and none for an
// empty list. The position then reads 0 whatever the parameter holds, and the gesture sends
// nothing at all.
TEST_F(SelectFixture, FewerThanTwoLabelsLeaveTheParameterAlone) {
    for (int count : {0, 1}) {
        ASelect* s = place<ASelect>(0, 0, &style, &instrument, kId, labels, count);
        instrument.values[kId] = 0.5f;
        s->mouseDown(5, 100, kLButton);
        s->mouseDragged(5, 0, kLButton);
        s->mouseUp(5, 0, 0);
        EXPECT_EQ(s->position(), 0);
        root->removeChild(s);
    }
    EXPECT_TRUE(instrument.log.empty());
}

}  // namespace
}  // namespace ostinar
