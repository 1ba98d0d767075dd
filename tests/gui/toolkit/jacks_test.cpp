// Jacks: which strip frame an input, a modulation input and an output show
// for their values, the amount dragged on a modulation input, and which
// presses become cable gestures, menus or amount drags.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gui/toolkit/a_window.h"
#include "platform/widgetkit/option_menu.h"
#include "platform/widgetkit/draw_context.h"
#include "tests/gui/toolkit/cable_fixture.h"
#include "tests/platform/widgetkit/pixels.h"

namespace ostinar {
namespace {

using test::frameColour;
using test::pixelAt;

// Draws jacks onto an offscreen canvas to sample a pixel, and presses them through their panel to
// read back the rig's parameters, cable manager and popup. A cable is held as an instrument
// parameter: the id of the plugged output, or a negative value when nothing is plugged. That
// parameter decides both the picture and what a press on a modulation input does, so the tests set
// it, along with the amount where there is one, before they draw or press.
constexpr CColor kPanelGrey{60, 60, 60, 255};
constexpr int kInputId = 660;
constexpr int kAmountId = 120;
constexpr int kOutputId = 3;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct JackFixture : ::testing::Test {
    void SetUp() override {
        root = std::make_unique<test::ColourPanel>(&rig.instrument, &rig.gui, CRect(0, 0, 1016, 1360),
                                                   kPanelGrey);
        output = rig.output(root.get(), kOutputId, "Saw", "Osc 1", 300, 300);
    }
    // The colour at the middle of the jack once drawn alone.
    CColor drawnCentre(ACable* jack) {
        // A new canvas for each call keeps pixels of an earlier case from passing for this one.
        // Jacks are 20 pixels square, so an offset of 10 lands in the middle.
        COffscreenContext canvas(nullptr, 1016, 1360);
        jack->draw(&canvas, jack->getX(), jack->getY());
        return pixelAt(canvas.getImage(), jack->getX() + 10, jack->getY() + 10);
    }
    // x and y count from the jack's own corner. The press goes through the panel, which also takes
    // the drags and releases that follow and holds the popup.
    void press(ACable* jack, int x, int y, long buttons) {
        root->mouseDown(jack->getX() + x, jack->getY() + y, buttons);
    }

    // Declared before root, so it is destroyed after it: the panel and its jacks point at the
    // rig's instrument and gui.
    test::CableRig rig;
    std::unique_ptr<test::ColourPanel> root;
    ACableOutput* output = nullptr;
};

TEST_F(JackFixture, InputShowsThePluggedRowAndTheBypassOverlayFromItsValue) {
    JackStyle overlayStyle(rig.strip, 20, 20, false, 2);
    overlayStyle.overlayBitmap = rig.overlay;
    struct Case {
        bool connectedFrame;
        bool overlay;
        float value;
        CColor expected;
    };
    // 0 is a plugged cable, not an empty value. The upper limit lies at 159, which shows row 0,
    // while 158.5 still shows row 1. Without connectedFrame even a plugged input stays on row 0.
    const Case cases[] = {
        {true, false, 3.0f, frameColour(1)},
        {true, false, 0.0f, frameColour(1)},
        {true, false, -1.0f, frameColour(0)},
        {false, false, 3.0f, frameColour(0)},
        // Only the exact -2 bypasses; both unplugged values show the first row.
        {true, true, -2.0f, test::kOverlayColour},
        {true, true, -1.0f, frameColour(0)},
        {true, true, -2.5f, frameColour(0)},
        // Values from a damaged chunk count as unplugged.
        {true, false, kNaN, frameColour(0)},
        {true, false, 1.0e30f, frameColour(0)},
        {true, false, 159.0f, frameColour(0)},
        {true, false, 158.5f, frameColour(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A reference, because the jack is given the style's address: the flag has to be set in
        // the very object the jack will read.
        JackStyle& style = c.overlay ? overlayStyle : rig.inputStyle;
        style.connectedFrame = c.connectedFrame;
        ACableInput* jack = rig.input(root.get(), kInputId, "In", "VCA 1", 100, 100, kSignalJack, &style);
        rig.instrument.setParameter(kInputId, c.value);
        EXPECT_EQ(drawnCentre(jack), c.expected);
        // The next case puts its jack at the same place under the same id, so this one has to go
        // first.
        root->removeChild(jack);
    }
}

TEST_F(JackFixture, ModulationInputShowsItsAmountWhilePluggedAndTheMiddleFrameWhileNot) {
    AModulationInput* jack = rig.modulation(root.get(), kInputId, kAmountId, 100, 100);
    struct Case {
        float cable;
        float amount;
        int frame;
    };
    // Plugged, the amount is spread over frames 0 to 63 and truncated: 0.5 x 63 = 31.5 shows 31.
    // An amount of 2 is held at 63 and NaN falls to 0. Unplugged, the amount is ignored and 31 is
    // shown, for -2 as well as -1.
    const Case cases[] = {{-1.0f, 1.0f, 31}, {-1.0f, 0.0f, 31}, {-2.0f, 1.0f, 31}, {3.0f, 1.0f, 63},
                          {3.0f, 0.5f, 31},  {3.0f, 0.0f, 0},   {3.0f, 2.0f, 63},  {3.0f, kNaN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cable << " " << c.amount);
        rig.instrument.setParameter(kInputId, c.cable);
        rig.instrument.setParameter(kAmountId, c.amount);
        EXPECT_EQ(jack->frameIndex(), c.frame);
        // The index alone would not prove that the right row is drawn, so the pixel is checked
        // too.
        EXPECT_EQ(drawnCentre(jack), frameColour(c.frame));
    }
}

TEST_F(JackFixture, AmountIsDraggedUpwardsOverItsRangeWithAPopupWhileItLasts) {
    AModulationInput* jack = rig.modulation(root.get(), kInputId, kAmountId, 100, 100);
    struct Case {
        long buttons;
        int dy;
        float expected;
    };
    // From 0.25, a plain drag adds 1/128 for each pixel upwards: 64 pixels give 0.25 + 0.5 = 0.75,
    // and 200 would pass the top and stop at 1. Shift or the right button makes it 1/2000, so 200
    // pixels add 0.1.
    const Case cases[] = {{kLButton, -64, 0.75f},  {kLButton, -200, 1.0f},
                          {kLButton, 64, 0.0f},    {kLButton | kShift, -200, 0.35f},
                          {kRButton, -200, 0.35f}, {kLButton, -1, 0.2578125f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.buttons << " " << c.dy);
        // Plugged again for each case, since a press on an unplugged modulation input starts a
        // cable instead. The point (2, 2) lies outside the centre square for the same reason.
        rig.instrument.setParameter(kInputId, kOutputId);
        rig.instrument.setParameter(kAmountId, 0.25f);
        press(jack, 2, 2, c.buttons);
        EXPECT_EQ(jack->getGesture(), AModulationInput::kAmountGesture);
        ASSERT_NE(root->getPopup(), nullptr);
        root->mouseDragged(jack->getX() + 2, jack->getY() + 2 + c.dy, c.buttons);
        EXPECT_NEAR(rig.instrument.getParameter(kAmountId), c.expected, 1e-6);
        root->mouseUp(jack->getX() + 2, jack->getY() + 2 + c.dy, 0);
        EXPECT_EQ(root->getPopup(), nullptr);
        EXPECT_EQ(rig.instrument.getParameter(kInputId), kOutputId) << "the cable stays plugged";
        EXPECT_FALSE(rig.manager.isDragging());
    }
}

TEST_F(JackFixture, CentreSquarePullsTheCableOutAndOnePixelOutsideDragsTheAmount) {
    AModulationInput* jack = rig.modulation(root.get(), kInputId, kAmountId, 100, 100);
    struct Case {
        int x;
        int y;
        bool cable;
    };
    // The square runs from 6 to 13 inclusive on both axes. Points at 5 and 14 test each of its
    // four sides.
    const Case cases[] = {{6, 6, true},    {13, 13, true}, {6, 13, true},   {5, 6, false},
                          {14, 10, false}, {10, 5, false}, {10, 14, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        rig.instrument.setParameter(kInputId, kOutputId);
        press(jack, c.x, c.y, kLButton);
        EXPECT_EQ(rig.manager.isDragging(), c.cable);
        // The cable leaves the input at the press itself, before any movement; beside the square
        // the parameter keeps the output's id.
        EXPECT_EQ(rig.instrument.getParameter(kInputId), c.cable ? -1.0f : kOutputId);
        root->mouseUp(jack->getX() + c.x, jack->getY() + c.y, 0);
    }
    // Unplugged, any press is a cable gesture.
    rig.instrument.setParameter(kInputId, -1.0f);
    // (1, 1) is outside the centre square, where a plugged input would drag its amount.
    press(jack, 1, 1, kLButton);
    EXPECT_TRUE(rig.manager.isDragging());
    EXPECT_EQ(jack->getGesture(), AModulationInput::kCableGesture);
}

TEST_F(JackFixture, MenusOpenOnRightOrShiftClicksAndOnAnyClickOfATriggerOrSyncInput) {
    ACableInput* signal = rig.input(root.get(), kInputId, "In", "VCA 1", 100, 100);
    ACableInput* gate = rig.input(root.get(), 650, "Gate", "VCA 1", 140, 100, kTriggerJack);
    ACableInput* sync = rig.input(root.get(), 640, "Sync", "Osc 2", 180, 100, kSyncJack);
    struct Case {
        ACable* jack;
        long buttons;
        CableConnectionManager::MenuKind menu;
    };
    // Trigger and sync inputs open their menus on a plain left press, so they have no right or
    // Shift case here. The signal input and the output need one of those to show a menu.
    const Case cases[] = {{signal, kRButton, CableConnectionManager::kSignalInput},
                          {signal, kLButton | kShift, CableConnectionManager::kSignalInput},
                          {gate, kLButton, CableConnectionManager::kTriggerInput},
                          {sync, kLButton, CableConnectionManager::kSyncInput},
                          {output, kRButton, CableConnectionManager::kSignalOutput}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jack->getName());
        press(c.jack, 10, 10, c.buttons);
        EXPECT_FALSE(rig.manager.isDragging());
        ASSERT_NE(rig.manager.getMenu(c.menu), nullptr);
        EXPECT_EQ(rig.manager.getMenu(c.menu)->getEntry(0)->getTitle(), "Connect");
    }
    press(signal, 10, 10, kLButton);
    EXPECT_TRUE(rig.manager.isDragging()) << "a plain press drags a cable";
}

TEST_F(JackFixture, InactiveJacksIgnorePressesAndLearnModeLearnsTheAmount) {
    AModulationInput* jack = rig.modulation(root.get(), kInputId, kAmountId, 100, 100);
    jack->setActive(false);
    // Called on the jack itself, in its own coordinates, to see the return value: false means the
    // press was not taken.
    EXPECT_FALSE(jack->mouseDown(10, 10, kLButton));
    EXPECT_FALSE(rig.manager.isDragging());
    jack->setActive(true);
    rig.instrument.learning = true;
    EXPECT_TRUE(jack->mouseDown(2, 2, kLButton));
    // The whole log is compared, so the press neither begins an edit nor sets a value, and the id
    // learned is that of the amount, not of the cable.
    EXPECT_EQ(rig.instrument.log, (std::vector<std::string>{"menu 120", "learn 120"}));
    EXPECT_FALSE(rig.manager.isDragging());
}

TEST_F(JackFixture, LearnOutlineFollowsTheStateAndANegativeStateRepaintsTheParent) {
    AModulationInput* jack = rig.modulation(root.get(), kInputId, kAmountId, 100, 100);
    // Both start clean so that a repaint request seen later comes from the learn state.
    root->setClean(true);
    jack->setClean(true);
    rig.gui.learnStateChanged(kAmountId, 2.0f);
    EXPECT_EQ(jack->getLearnState(), 2);
    EXPECT_FALSE(jack->isClean());
    COffscreenContext canvas(nullptr, 1016, 1360);
    jack->draw(&canvas, 100, 100);
    // Column 100 is the jack's left edge, where state 2 draws green.
    EXPECT_EQ(pixelAt(canvas.getImage(), 100, 110), (CColor{0, 255, 0, 255}));
    jack->setClean(true);
    // NaN is taken as no state, the same as a negative number. The outline then has to be wiped,
    // which is asked of the panel behind the jack.
    rig.gui.learnStateChanged(kAmountId, kNaN);
    EXPECT_EQ(jack->getLearnState(), -1);
    EXPECT_FALSE(root->isClean());
}

}  // namespace
}  // namespace ostinar
