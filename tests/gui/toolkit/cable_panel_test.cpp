// The cable panel: cables painted over the widgets through the frame, a click
// that selects a cable before the widget under it, Delete, visibility by
// colour, the swing of a window move, and redrawing only while cables move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "gui/toolkit/a_cable_panel.h"
#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/rope.h"
#include "platform/widgetkit/draw_context.h"
#include "tests/gui/toolkit/cable_fixture.h"
#include "tests/platform/widgetkit/pixels.h"

namespace ostinar {
namespace {

using test::pixelAt;

constexpr CColor kPanelGrey{60, 60, 60, 255};
constexpr CColor kKnobBlue{0, 0, 200, 255};
constexpr int kOut = 10;
constexpr int kIn = 660;

// The front panel's root: a grey background under the jacks, on the test's clock.
class TimedCablePanel : public ACablePanel {
public:
    TimedCablePanel(InstrumentInterface* i, GuiInterface* g) : ACablePanel(i, g, nullptr) {
        setBounds(0, 0, 1016, 1360);
    }
    void drawBackground(CDrawContext* context, const CRect& area, const CPoint&, uint8_t) override {
        context->setFillColor(kPanelGrey);
        context->fillRect(area);
    }
    int64_t clock = 1000;

protected:
    int64_t now() const override { return clock; }
};

struct PanelFixture : ::testing::Test {
    void SetUp() override {
        auto root = std::make_unique<TimedCablePanel>(&rig.instrument, &rig.gui);
        panel = root.get();
        knob = panel->add(std::make_unique<test::Probe>("knob", CRect(270, 280, 330, 360), kKnobBlue));
        knob->events = &events;
        output = rig.output(panel, kOut, "Saw", "Osc 1", 90, 290, kSignalJack, kRedCable);
        input = rig.input(panel, kIn, "In", "VCA 1", 480, 290);
        frame.setRootPanel(std::move(root));
    }
    // Idles for `ms` in editor ticks of 34 ms, painting after each.
    void idleFor(int64_t ms) {
        for (int64_t t = 0; t < ms; t += 34) {
            panel->clock += 34;
            frame.tick(-1, -1);
            frame.draw(&window);
        }
    }
    // Idles without painting, then paints once.
    void settle(int64_t ms) {
        for (int64_t t = 0; t < ms; t += 34) {
            panel->clock += 34;
            frame.tick(-1, -1);
        }
        frame.draw(&window);
    }
    CColor at(CPoint p) { return pixelAt(window.getImage(), p.x, p.y); }
    // Plugs the input, lets the rebuild make its rope and the rope come to rest.
    Rope* restingCable() {
        rig.instrument.setParameter(kIn, kOut);
        idleFor(600);
        settle(12000);
        return onlyRope();
    }
    Rope* onlyRope() { return panel->getView().cableCount() == 1 ? panel->getView().cable(0) : nullptr; }

    test::CableRig rig;
    AFrame frame{CRect(0, 0, 1016, 1360), nullptr, 0, CPoint(), nullptr, &rig.instrument, &rig.gui};
    COffscreenContext window{nullptr, 1016, 1360};
    TimedCablePanel* panel = nullptr;
    test::Probe* knob = nullptr;
    ACableOutput* output = nullptr;
    ACableInput* input = nullptr;
    std::vector<std::string> events;
};

TEST_F(PanelFixture, CablesAppearFromTheParametersAndComeToRestWithoutFurtherRedraws) {
    rig.instrument.setParameter(kIn, kOut);
    idleFor(600);
    Rope* rope = onlyRope();
    ASSERT_NE(rope, nullptr);
    settle(12000);
    const CPoint middle = rope->point(19);
    EXPECT_NEAR(middle.y - 300, 19, 1) << "hangs as its tension says";
    EXPECT_NE(at(middle), kPanelGrey);
    EXPECT_NE(at(middle), kKnobBlue) << "drawn over the knob";
    EXPECT_TRUE(panel->isClean());
    DirtyRegion dirty;
    panel->drawDirty(&window, 0, 0, dirty);
    EXPECT_TRUE(dirty.isEmpty()) << "nothing moves, nothing is drawn";
    test::saveSnapshot(window.getImage(), "cable_panel_rest");
}

TEST_F(PanelFixture, ClickOnACableSelectsItAndFourPixelsAsideReachesTheKnob) {
    Rope* rope = restingCable();
    ASSERT_NE(rope, nullptr);
    const CPoint middle = rope->point(19);
    ASSERT_TRUE(knob->bounds().pointInside(middle));
    panel->mouseDown(middle.x, middle.y, kLButton);
    panel->mouseUp(middle.x, middle.y, 0);
    EXPECT_TRUE(rope->isSelected());
    EXPECT_TRUE(events.empty()) << "the knob under the cable is not reached";
    panel->mouseDown(middle.x, middle.y + 4, kLButton);
    EXPECT_FALSE(rope->isSelected());
    EXPECT_NE(std::find_if(events.begin(), events.end(),
                           [](const std::string& e) { return e.rfind("knob down", 0) == 0; }),
              events.end());
    // A press on the jack's own end reaches the jack, not the cable.
    panel->mouseDown(input->centre().x, input->centre().y, kLButton);
    EXPECT_TRUE(rig.manager.isDragging());
    panel->mouseUp(input->centre().x, input->centre().y, 0);
}

TEST_F(PanelFixture, DeleteUnplugsTheSelectedCableWhichGoesAtTheNextRebuild) {
    Rope* rope = restingCable();
    ASSERT_NE(rope, nullptr);
    const VstKeyCode other{'a', 0, 0};
    EXPECT_FALSE(panel->keyDown(other));
    const CPoint middle = rope->point(19);
    panel->mouseDown(middle.x, middle.y, kLButton);
    for (unsigned char key : {22, 1}) {
        rig.instrument.setParameter(kIn, kOut);
        EXPECT_TRUE(panel->keyDown(VstKeyCode{0, key, 0}));
        EXPECT_EQ(rig.instrument.getParameter(kIn), -1.0f) << int(key);
    }
    idleFor(600);
    EXPECT_EQ(panel->getView().cableCount(), 0);
    EXPECT_EQ(panel->getView().getFilter().getSelected(), nullptr);
    EXPECT_EQ(at(middle), kKnobBlue);
}

TEST_F(PanelFixture, RedCablesHideAndShowAllBringsThemBackWithTheMaskKept) {
    ASSERT_NE(restingCable(), nullptr);
    const CPoint middle = onlyRope()->point(19);
    EXPECT_NE(at(middle), kKnobBlue);
    panel->showRedCables(false);
    idleFor(34);
    EXPECT_EQ(at(middle), kKnobBlue);
    panel->showWhiteCables(true);
    idleFor(34);
    EXPECT_EQ(at(middle), kKnobBlue);
    panel->showAllCables(true);
    idleFor(34);
    EXPECT_NE(at(middle), kKnobBlue);
    EXPECT_EQ(panel->getView().getFilter().getHiddenMask(), CableFilter::colourBit(kRedCable));
}

// The cables lag a window move by a quarter of it: at most four pixels right
// or down, any distance left or up.
TEST_F(PanelFixture, WindowMovesPushTheCablesAgainstTheMoveAtMostFourPixelsRightOrDown) {
    Rope* rope = restingCable();
    ASSERT_NE(rope, nullptr);
    struct Case {
        const char* move;
        int fromX, fromY, toX, toY;
        double pushX, pushY;
    };
    const Case cases[] = {
        {"40 px left", 200, 300, 160, 300, 4, 0},
        {"40 px right", 160, 300, 200, 300, -10, 0},
        {"a jump down the panel (scroll 0 -> 1013)", 0, 1013, 0, 0, 0, 4},
        {"a jump up the panel (scroll 1013 -> 0)", 0, 0, 0, 1013, 0, -253},
        {"7 px right, 7 px up", 500, 500, 507, 493, -1, 1},
        {"3 px right and up: less than a pixel's push", 500, 500, 503, 497, 0, 0},
        {"9 px left and up, truncated toward zero", 509, 509, 500, 500, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        panel->trackMouse(c.fromX, c.fromY);
        const RopeNode before = rope->node(20);
        const RopeNode first = rope->node(0);
        panel->trackMouse(c.toX, c.toY);
        EXPECT_NEAR(rope->node(20).x - before.x, c.pushX, 0.1);
        EXPECT_NEAR(rope->node(20).y - before.y, c.pushY, 0.1);
        EXPECT_EQ(rope->node(0).x, first.x) << "the ends stay on their jacks";
        const RopeNode after = rope->node(20);
        panel->trackMouse(c.toX, c.toY);
        EXPECT_EQ(rope->node(20).x, after.x) << "the same place again pushes nothing";
    }
}

// The longest swing a page change gives dies away: the cable comes back to
// where it hung, every node finite on the way.
TEST_F(PanelFixture, ACableThrownByAJumpUpThePanelSettlesBackWhereItHung) {
    Rope* rope = restingCable();
    ASSERT_NE(rope, nullptr);
    const RopeNode rest = rope->node(20);
    panel->trackMouse(0, 0);
    panel->trackMouse(0, 1013);
    ASSERT_LT(rope->node(20).y, rest.y - 200.0);
    for (int k = 0; k < 40; ++k) {
        settle(500);
        for (int i = 0; i < Rope::kNodes; ++i)
            ASSERT_TRUE(std::isfinite(rope->node(i).x) && std::isfinite(rope->node(i).y)) << i;
    }
    EXPECT_NEAR(rope->node(20).x, rest.x, 1.0);
    EXPECT_NEAR(rope->node(20).y, rest.y, 1.0);
}

TEST_F(PanelFixture, DirtyAreaStaysInsideThePanelOnEveryEdge) {
    // Jacks at the panel's corners: the ropes' bounds reach past every edge.
    rig.output(panel, 30, "Edge", "Edge", 0, 0);
    ACableInput* far = rig.input(panel, 661, "Far", "Edge", 996, 1340);
    rig.instrument.setParameter(far->getId(), 30);
    idleFor(600);
    panel->clock += 34;
    panel->idle();
    DirtyRegion dirty;
    panel->drawDirty(&window, 0, 0, dirty);
    ASSERT_FALSE(dirty.isEmpty()) << "the ropes still swing";
    const CRect swung = dirty.bounds();
    EXPECT_GE(swung.left, 0);
    EXPECT_GE(swung.top, 0);
    EXPECT_LE(swung.right, 1016);
    EXPECT_LE(swung.bottom, 1360);
    panel->showGreenCables(false);
    dirty.clear();
    panel->drawDirty(&window, 0, 0, dirty);
    EXPECT_EQ(dirty.bounds(), CRect(0, 0, 1016, 1360)) << "a filter change repaints the whole panel";
}

TEST_F(PanelFixture, TenSlowAnimatedFramesSwitchToThePlainLook) {
    rig.instrument.setParameter(kIn, kOut);
    idleFor(600);
    ASSERT_TRUE(panel->getView().getPhysics().shaded);
    // Twelve frames of swinging ropes, `apartMs` apart.
    const auto swing = [this](int64_t apartMs) {
        for (int i = 0; i < 12; ++i) {
            panel->getView().pushAll(4, 4);
            panel->clock += apartMs;
            frame.tick(-1, -1);
            frame.draw(&window);
        }
    };
    swing(200);
    EXPECT_FALSE(panel->getView().getPhysics().shaded);
    swing(34);
    EXPECT_TRUE(panel->getView().getPhysics().shaded);
}

TEST_F(PanelFixture, ReleasedOffscreenIsMadeAgainAndThePanelPaintedWhole) {
    rig.instrument.setParameter(kIn, kOut);
    idleFor(600);
    ASSERT_NE(panel->getOffscreen(), nullptr);
    panel->releaseOffscreen();
    EXPECT_EQ(panel->getOffscreen(), nullptr);
    idleFor(34);
    ASSERT_NE(panel->getOffscreen(), nullptr);
    EXPECT_EQ(at(CPoint(5, 1000)), kPanelGrey);
    EXPECT_EQ(at(CPoint(300, 350)), kKnobBlue);
}

}  // namespace
}  // namespace ostinar
