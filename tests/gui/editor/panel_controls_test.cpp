// The table walker that builds the editor's fixed panels, against a real
// plug-in instance: styles from style rows, controls placed, added and
// registered in row order, menu-only jacks kept off the panel.
#include <cmath>

#include "gui/editor/panel_controls.h"
#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/a_cable_output.h"
#include "gui/toolkit/a_knob.h"
#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/a_select.h"
#include "gui/toolkit/a_switch.h"
#include "gui/toolkit/cable_connection_manager.h"
#include "tests/gui/editor/panel_rig.h"

namespace ostinar {
namespace {

// A panel that owns its kit the way the editor's panels do.
class TablePanel : public APanel {
public:
    // The interface goes to the kit alone; the base gets two nulls. The kit needs it before any
    // style is added, since the knob strips come from it.
    explicit TablePanel(ZormInterface* interface) : APanel(nullptr, nullptr), kit(interface) {
        setBounds(0, 0, 400, 300);
    }
    // Members are destroyed after this body runs, so the children go while the kit and its styles
    // are still alive. Left to the base destructor, they would outlive the kit they were built
    // from.
    ~TablePanel() override { destroyChildren(); }
    PanelKit kit;
};

// Ties the select row's labels field to the list that build() hands to addLabels.
constexpr int kLabelKey = 1;
constexpr const char* kLabels[] = {"No", "S1", "S2", "S3", "S4"};

// Some rows leave fields out on purpose, so that the tests can read the defaults: the second knob
// names neither angles nor centre. Each style is looked up by its key together with its kind.
constexpr StyleRow kStyles[] = {
    {.kind = StyleKind::kKnob,
     .key = 6024,
     .bitmap = 6024,
     .width = 26,
     .height = 25,
     .count = 64,
     .angleMin = 0.9424778f,
     .angleMax = 5.3407073f,
     .centreX = 10,
     .centreY = 9},
    {.kind = StyleKind::kKnob,
     .key = 6012,
     .bitmap = 6012,
     .width = 53,
     .height = 41,
     .count = 6,
     .jump = true},
    {.kind = StyleKind::kSwitch,
     .key = 4008,
     .bitmap = 4008,
     .width = 30,
     .height = 14,
     .count = 2,
     .reversed = true},
    {.kind = StyleKind::kSelect,
     .key = 4020,
     .bitmap = 4020,
     .width = 18,
     .height = 11,
     .count = 10,
     .textColour = {255, 224, 0, 255}},
    {.kind = StyleKind::kJack,
     .key = 9001,
     .bitmap = 9001,
     .width = 21,
     .height = 21,
     .count = 2,
     .connectedFrame = true},
};

// The tests pick controls by index into this table (0, 3, 4, 5, 6 and 7), so a row put in the
// middle shifts them. Rows without a width take their size from the style, and the menu-only row
// comes last, with no position at all.
constexpr ControlRow kRows[] = {
    {.widget = Widget::kKnob, .style = kitStyle(6024), .id = 1, .x = 10, .y = 10},
    {.widget = Widget::kDoubleKnob,
     .style = kitStyle(6012),
     .id = 64,
     .x = 50,
     .y = 10,
     .width = 50,
     .height = 50,
     .secondId = 62,
     .name = "Osc 1 Tune"},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 541, .x = 120, .y = 10},
    {.widget = Widget::kSwitch, .style = kitStyle(4008), .id = 356, .x = 150, .y = 10},
    {.widget = Widget::kSelect, .style = kitStyle(4020), .id = 931, .x = 200, .y = 10, .labels = kLabelKey},
    {.widget = Widget::kInput,
     .style = sharedJackStyle(0),
     .id = 664,
     .x = 10,
     .y = 100,
     .width = 19,
     .height = 19,
     .name = "In 1",
     .module = "Mixer",
     .family = 1},
    {.widget = Widget::kOutput,
     .style = sharedJackStyle(0),
     .id = 59,
     .x = 40,
     .y = 100,
     .name = "Out 3",
     .module = "Mixer",
     .family = 1,
     .colour = 4},
    {.widget = Widget::kOutput,
     .style = sharedJackStyle(2),
     .id = 124,
     .name = "LFO 2 sync",
     .module = "LFO 2",
     .family = 2,
     .menuOnly = true},
};

class PanelControlsTest : public test::OwnManagerRig {
protected:
    // Styles and labels go in before the rows that refer to them by key. The caller must hold on
    // to the returned panel for as long as it uses the pointers in built.
    std::unique_ptr<TablePanel> build() {
        auto panel = std::make_unique<TablePanel>(&interface());
        panel->kit.addStyles(kStyles);
        panel->kit.addLabels(kLabelKey, kLabels);
        built = panel->kit.build(*panel, kRows);
        return panel;
    }
    // Entry i belongs to row i, menu-only jacks included. The pointers own nothing and dangle once
    // the panel is gone.
    std::vector<AComponent*> built;
};

TEST_F(PanelControlsTest, StyleRowsSetWhatTheyNameAndKeepTheRestAtTheDefaults) {
    auto panel = build();
    const KnobStyle* small = panel->kit.knobStyle(6024);
    ASSERT_NE(small, nullptr);
    EXPECT_FLOAT_EQ(small->angleMin, 0.9424778f);
    EXPECT_FLOAT_EQ(small->angleMax, 5.3407073f);
    EXPECT_EQ(small->centreX, 10);
    EXPECT_EQ(small->centreY, 9);
    EXPECT_FALSE(small->stepped);
    EXPECT_NE(small->strip, nullptr) << "the bitmap comes from the GUI interface";
    const KnobStyle* transpose = panel->kit.knobStyle(6012);
    ASSERT_NE(transpose, nullptr);
    EXPECT_TRUE(transpose->stepped);
    EXPECT_FLOAT_EQ(transpose->angleMin, KnobStyle::kAngleMinRad);
    // The row names no centre, so it falls to half the frame's width, in whole pixels: 53 / 2 =
    // 26.
    EXPECT_EQ(transpose->centreX, 53 / 2);
    EXPECT_TRUE(panel->kit.switchStyle(4008)->reversed);
    EXPECT_EQ(panel->kit.selectStyle(4020)->textColour, (CColor{255, 224, 0, 255}));
    const JackStyle* plugged = panel->kit.jackStyle(9001);
    ASSERT_NE(plugged, nullptr);
    EXPECT_EQ(plugged->frames, 2);
    EXPECT_TRUE(plugged->connectedFrame);
    EXPECT_EQ(panel->kit.switchStyle(6024), nullptr) << "a key names a record of its own kind only";
}

TEST_F(PanelControlsTest, ControlsAreAddedInRowOrderWhereTheRowsPlaceThem) {
    auto panel = build();
    ASSERT_EQ(built.size(), std::size(kRows));
    // Counts placed controls only, so it falls behind the row index at a menu-only row; with this
    // table it ends at 7 for 8 rows.
    int child = 0;
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const ControlRow& r = kRows[i];
        AComponent* c = built[i];
        ASSERT_NE(c, nullptr) << i;
        if (r.menuOnly) {
            EXPECT_EQ(c->getParent(), nullptr) << i;
            continue;
        }
        EXPECT_EQ(panel->childAt(child++), c) << "row " << i;
        EXPECT_EQ(c->getX(), r.x) << i;
        EXPECT_EQ(c->getY(), r.y) << i;
        if (r.width > 0) {
            EXPECT_EQ(c->getWidth(), r.width) << i;
        }
        EXPECT_GT(c->getWidth(), 0) << "without a size the style's frame gives it: " << i;
        // Probes the middle of the control, (23, 22) for the 26 by 25 knob at (10, 10). A hit also
        // shows that no other control lies over that point.
        EXPECT_EQ(panel->componentAt(r.x + c->getWidth() / 2, r.y + c->getHeight() / 2), c) << i;
    }
    EXPECT_EQ(panel->childCount(), child);
    EXPECT_EQ(built[0]->getWidth(), 26);
    EXPECT_EQ(built[0]->getHeight(), 25);
}

TEST_F(PanelControlsTest, ControlsActOnTheirParametersThroughTheInterface) {
    auto panel = build();
    auto* select = static_cast<ASelect*>(built[4]);
    interface().setParameter(931, 0.5f);
    EXPECT_EQ(select->position(), 2) << "S2 of five labels stands for 0.5";
    auto* swtch = static_cast<ASwitch*>(built[3]);
    // With two frames the value reads as 0 or 1, so 1 - before is the other one. The check thus
    // depends neither on the starting value nor on the style being reversed.
    const int before = frameFromValue(interface().getParameter(356), 2);
    swtch->mouseDown(2, 2, 1);
    EXPECT_EQ(frameFromValue(interface().getParameter(356), 2), 1 - before) << "a click flips the switch";
}

TEST_F(PanelControlsTest, JacksAreRegisteredUnderTheirModulesAndMenuOnlyOnesStayOffThePanel) {
    auto panel = build();
    auto* out = static_cast<ACableOutput*>(built[6]);
    EXPECT_EQ(manager->signalOutput(59), out);
    EXPECT_EQ(out->getModuleName(), "Mixer");
    EXPECT_EQ(out->getColour(), kBlueCable);
    auto* in = static_cast<ACableInput*>(built[5]);
    EXPECT_EQ(in->getModuleName(), "Mixer");

    auto* sync = static_cast<ACableOutput*>(built[7]);
    ASSERT_EQ(panel->kit.menuOnlyJacks().size(), 1u);
    // The kit owns this jack through a smart pointer, as it has no parent panel to destroy it.
    EXPECT_EQ(panel->kit.menuOnlyJacks()[0].get(), sync);
    EXPECT_FALSE(panel->contains(sync));
    EXPECT_EQ(sync->getModuleName(), "LFO 2");
    EXPECT_EQ(sync->getColour(), kWhiteCable) << "no colour in the row keeps the default";

    // A cable dragged from the output to the input plugs the output's number in.
    const CPoint from = out->centre();
    const CPoint to = in->centre();
    // The drop is given only a point, so the manager has to find the input there by itself.
    manager->beginDragFromOutput(out, from.x, from.y);
    manager->drop(to.x, to.y);
    // The input's parameter holds the output's id as a plain number, 59, not scaled into 0 to 1.
    EXPECT_FLOAT_EQ(interface().getParameter(664), 59.0f);
}

}  // namespace
}  // namespace ostinar
