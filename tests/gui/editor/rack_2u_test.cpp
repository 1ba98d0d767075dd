// The 2U rack in a real editor, offscreen: the modules it offers, its slots
// following 412 to 415, the title zones of its panels and the LFO lamp
// through the editor's own idle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/editor/module_panel.h"
#include "gui/editor/modules/panel2u_modules.h"
#include "gui/editor/modules/zorm_filter_panel.h"
#include "gui/editor/rack_2u.h"
#include "gui/editor/zorm_design_panel.h"
#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/a_lamp.h"
#include "platform/widgetkit/option_menu.h"
#include "tests/gui/editor/panel_rig.h"

namespace ostinar::test {
namespace {

// Exercises the rack of four wide slots by writing module indices to parameters 412 to 415 and
// clicking at points inside the slots, then checks panels, menu and lamp. A slot value picks one
// of six modules, and a value outside their range shows the blank plate. Each test sets all four
// slots first, except the one that checks the rack's place and module list. Clicks are given in
// slot coordinates and converted to root coordinates, 120 per slot. The lamp test also renders
// audio, because the lamp is driven from the running plug-in.
constexpr int kFirstSlot = 412;
// The rack's place in the root panel.
constexpr int kRackX = ZormDesignPanel::kX + 28;
constexpr int kRackY = ZormDesignPanel::kY + 11;

class Rack2UTest : public PanelRig {
protected:
    Rack2U& rack() { return *root().getDesignPanel()->getRack2U(); }
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (int s = 0; s < rack().slotCount(); ++s) out.push_back(rack().slotPanel(s)->getName());
        return out;
    }
    // Writes the slots in ascending order. Callers give each module at most once, so the order
    // doesn't affect which slot it ends up in.
    void setSlots(std::array<float, 4> values) {
        for (int s = 0; s < 4; ++s)
            interface().setParameter(kFirstSlot + s, values[static_cast<std::size_t>(s)]);
    }
    // A click in slot s's panel coordinates.
    void clickInSlot(int slot, int x, int y) { click(kRackX + 120 * slot + x, kRackY + y); }
    COptionMenu* shownMenu() { return editor().getAFrame()->getOptionMenu(); }
    // Does nothing when no menu is open, so it can be called before every case.
    void closeMenu() {
        if (shownMenu()) editor().getAFrame()->closeOptionMenu(false);
    }
};

TEST_F(Rack2UTest, StandsFirstInTheDesignPanelAtItsPlace) {
    ZormDesignPanel* design = root().getDesignPanel();
    EXPECT_EQ(design->childAt(0), &rack());
    EXPECT_EQ(rack().getX(), 28);
    EXPECT_EQ(rack().getY(), 11);
    EXPECT_EQ(rack().getWidth(), 480);
    EXPECT_EQ(rack().getHeight(), 237);
    const std::vector<std::string> modules = {"Filter 1", "Filter 2",     "Filter 3",
                                              "LFO",      "Bode shifter", "Formant"};
    ASSERT_EQ(rack().moduleCount(), 6);
    for (int m = 0; m < 6; ++m) EXPECT_EQ(rack().module(m)->getName(), modules[static_cast<std::size_t>(m)]);
    // The names alone would pass with the wrong panel class, and later tests cast slot panels to
    // these types without a check.
    EXPECT_NE(dynamic_cast<ZormFilterPanel*>(rack().module(2)), nullptr);
    EXPECT_NE(dynamic_cast<Panel2ULFO*>(rack().module(3)), nullptr);
    EXPECT_NE(dynamic_cast<Panel2UBode*>(rack().module(4)), nullptr);
    EXPECT_NE(dynamic_cast<Panel2UFormant*>(rack().module(5)), nullptr);
}

TEST_F(Rack2UTest, SlotValuesPickModulesOrTheBlankPlate) {
    setSlots({-1.0f, -1.0f, -1.0f, -1.0f});
    EXPECT_EQ(shown(), std::vector<std::string>(4, "Empty"));
    for (int s = 0; s < 4; ++s) EXPECT_EQ(rack().slotPanel(s)->getBackgroundId(), 2504);
    struct Case {
        float value;
        const char* name;
    };
    // The fraction is cut off towards zero, so 0.9 and -0.5 both pick module 0, and 3.7 picks
    // module 3. Values of -1 and 6 lie outside 0 to 5 and give the blank plate.
    const Case cases[] = {{0.9f, "Filter 1"}, {-0.5f, "Filter 1"}, {5.0f, "Formant"},     {3.7f, "LFO"},
                          {6.0f, "Empty"},    {-1.0f, "Empty"},    {4.0f, "Bode shifter"}};
    for (const Case& c : cases) {
        interface().setParameter(kFirstSlot + 2, c.value);
        ModulePanel* panel = rack().slotPanel(2);
        EXPECT_EQ(panel->getName(), c.name) << c.value;
        EXPECT_EQ(panel->getX(), 240);
        EXPECT_EQ(panel->getSlotParameterId(), kFirstSlot + 2);
        // The panel under the slot's centre in the root panel is that module's.
        AComponent* hit = at(kRackX + 240 + 57, kRackY + 120);
        // The hit may be a control lying on the panel, so the search climbs through the parents
        // until it meets the panel itself.
        bool inside = false;
        for (AComponent* c2 = hit; c2; c2 = c2->getParent())
            if (c2 == panel) inside = true;
        EXPECT_TRUE(inside) << c.value;
    }
}

TEST_F(Rack2UTest, TheMenuListsTheSixModulesDisablingThoseStandingThenEmpty) {
    // Modules 4 and 1 stand in slots 0 and 2, so exactly those two entries must be disabled. Slot
    // 1, whose menu is opened, is blank.
    setSlots({4.0f, -1.0f, 1.0f, -1.0f});
    clickInSlot(1, 60, 4);
    COptionMenu* menu = shownMenu();
    ASSERT_EQ(menu, rack().getMenu());
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Filter 1", true},      {"Filter 2", false}, {"Filter 3", true}, {"LFO", true},
        {"Bode shifter", false}, {"Formant", true},   {"Empty", true}};
    ASSERT_EQ(menu->getNbEntries(), static_cast<int>(expected.size()));
    for (int e = 0; e < menu->getNbEntries(); ++e) {
        EXPECT_EQ(menu->getEntry(e)->getTitle(), expected[static_cast<std::size_t>(e)].first);
        EXPECT_EQ(menu->getEntry(e)->isEnabled(), expected[static_cast<std::size_t>(e)].second) << e;
    }
    EXPECT_EQ(rack().getMenuParameterId(), kFirstSlot + 1);
    // Choosing the formant puts it in the slot through 413.
    menu->reportChoice(menu, 5);
    // Entry 5 is module 5, so the choice arrives as 5.0 in parameter 413.
    EXPECT_EQ(interface().getParameter(kFirstSlot + 1), 5.0f);
    EXPECT_EQ(rack().slotPanel(1)->getName(), "Formant");
}

TEST_F(Rack2UTest, TitleZonesOpenTheMenuOrReachTheChildren) {
    // Slot 0 the LFO, slot 1 blank, slot 2 the shifter, slot 3 the formant.
    setSlots({3.0f, -1.0f, 4.0f, 5.0f});
    struct Case {
        int slot, x, y;
        bool opens;
    };
    // These panels share a zone of x 11 to 101 and y 0 to 17, edges included. Points at x 10, x
    // 102 and y 18 fall just outside and must not open the menu.
    const Case cases[] = {{0, 101, 17, true}, {0, 102, 5, false}, {1, 101, 17, true}, {1, 102, 5, false},
                          {2, 11, 0, true},   {2, 10, 17, false}, {3, 101, 17, true}, {3, 60, 18, false}};
    for (const Case& c : cases) {
        closeMenu();
        clickInSlot(c.slot, c.x, c.y);
        EXPECT_EQ(shownMenu() == rack().getMenu(), c.opens) << c.slot << ": " << c.x << "," << c.y;
        if (c.opens) {
            EXPECT_EQ(rack().getMenuParameterId(), kFirstSlot + c.slot);
        }
    }
    closeMenu();
}

TEST_F(Rack2UTest, AFilterTitleBandStepsTheTypeAndTheLabelRowOpensTheMenu) {
    setSlots({-1.0f, 1.0f, -1.0f, -1.0f});
    // Gives the filter a known starting layout, checked below as 3. Without it the expected
    // sequence of the loop would depend on the default patch.
    interface().setParameter(457, 1.0f);
    auto* filter = static_cast<ZormFilterPanel*>(rack().slotPanel(1));
    ASSERT_EQ(filter->getName(), "Filter 2");
    ASSERT_EQ(filter->getLayout(), 3);
    // Starting from layout 3, the first click wraps round to 0 and the next three lead back to 3.
    // None of them may open the menu, although y 17 lies in the title zone of other panels.
    for (int expected : {0, 1, 2, 3}) {
        clickInSlot(1, 101, 17);
        EXPECT_EQ(filter->getLayout(), expected);
        EXPECT_EQ(shownMenu(), nullptr);
    }
    // The filter splits its title area by height: y 17 steps the type, y 8 opens the rack menu and
    // leaves the layout alone.
    clickInSlot(1, 101, 8);
    EXPECT_EQ(shownMenu(), rack().getMenu());
    EXPECT_EQ(filter->getLayout(), 3);
    closeMenu();
    // At x 102 the click is past the right edge, so it neither opens the menu nor steps the type.
    clickInSlot(1, 102, 5);
    EXPECT_EQ(shownMenu(), nullptr);
    EXPECT_EQ(filter->getLayout(), 3);
}

TEST_F(Rack2UTest, TheLfoLampLightsThroughTheEditorsIdle) {
    setSlots({-1.0f, -1.0f, -1.0f, 3.0f});
    auto* lfo = static_cast<Panel2ULFO*>(rack().slotPanel(3));
    ASSERT_EQ(lfo->getName(), "LFO");
    interface().setParameter(224, 1.0f);
    interface().setParameter(660, 94.0f);
    bool lit = false;
    // Allows up to 400 blocks of 512, or 204800 samples, for the lamp to light. The loop stops at
    // the first lit reading, because the lamp may go dark again later.
    for (int block = 0; block < 400 && !lit; ++block) {
        render(512);
        // The lamp is refreshed by the editor's idle, not by rendering, so it runs after every
        // block and before the lamp is read.
        idle();
        lit = lfo->getTickLamp()->getLit() == 1;
    }
    EXPECT_TRUE(lit);
}

}  // namespace
}  // namespace ostinar::test
