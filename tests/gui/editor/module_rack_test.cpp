// The module-panel base and the rack logic on a real plug-in instance, with
// modules of the test's own: the shape of both widths (cadre, title zone),
// the control lists a module's rows fill, hiding and unplugging its jacks,
// and the rack's slots: truncated slot values, moves with cables, the module
// menu, and slot changes from the parameter road that never unplug.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/editor/module_panel.h"
#include "gui/editor/module_rack.h"
#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/a_cable_output.h"
#include "gui/toolkit/a_display.h"
#include "gui/editor/zorm_design_panel.h"
#include "gui/toolkit/a_frame.h"
#include "platform/widgetkit/option_menu.h"
#include "tests/gui/editor/panel_rig.h"

namespace ostinar {
namespace {

// The tests write slot and cable parameters on a live instance and read back which panel stands
// where and which cables remain. Row tables become controls in TestModule, kTestModules names the
// modules by index, and addRack hands both to a ModuleRack inside the design panel. Two kinds of
// parameter carry the state: a slot parameter, from 416 to 423, holds a module index, and an
// input's parameter holds the number of the output feeding it, with -1 for none. The fixture's
// rack pointer is null until addRack runs, so tests that use first(), second(), shown() or
// chooseInMenu call it first.
constexpr int kFirstSlot = 416;

// Two small modules on real parameters: a knob, an input, a placed output, a
// menu-only output and a switch; and a trigger input with one output.
constexpr ControlRow kFirstRows[] = {
    {.widget = Widget::kKnob, .style = sharedKnobStyle(4), .id = 223, .x = 6, .y = 25},
    {.widget = Widget::kOutput,
     .style = sharedJackStyle(0),
     .id = 92,
     .x = 32,
     .y = 75,
     .name = "LPF",
     .module = "First",
     .family = kSignalJack,
     .colour = kRedCable},
    {.widget = Widget::kOutput,
     .style = sharedJackStyle(0),
     .id = 88,
     .name = "White",
     .module = "First",
     .family = kSignalJack,
     .menuOnly = true},
    {.widget = Widget::kInput,
     .style = sharedJackStyle(0),
     .id = 713,
     .x = 4,
     .y = 75,
     .name = "LPF in",
     .module = "First",
     .family = kSignalJack},
    {.widget = Widget::kSwitch, .style = sharedSwitchStyle(2), .id = 390, .x = 34, .y = 182},
};
// Output 51 serves as the foreign source. Plugged into First's input 713, it shows that First
// clears its own inputs whoever feeds them; plugged into an outside input, it shows that a cable
// from another module survives.
constexpr ControlRow kSecondRows[] = {
    {.widget = Widget::kInput,
     .style = sharedJackStyle(2),
     .id = 701,
     .x = 4,
     .y = 210,
     .name = "AUX 1",
     .module = "Second",
     .family = kTriggerJack},
    {.widget = Widget::kOutput,
     .style = sharedJackStyle(0),
     .id = 51,
     .x = 32,
     .y = 211,
     .name = "Out",
     .module = "Second",
     .family = kSignalJack},
};

// `built` keeps the controls in row order, placed or not, so tests can name them by index. For
// First that is 0 knob, 1 placed output, 2 menu-only output, 3 input, 4 switch; reordering
// kFirstRows breaks those indices.
class TestModule : public Panel1U {
public:
    TestModule(ZormInterface* i, std::string name, ModifiableRack* rack, int number)
        : Panel1U(i, std::move(name), rack) {
        setBackground(2514);
        built = buildControls(number == 0 ? std::span<const ControlRow>(kFirstRows)
                                          : std::span<const ControlRow>(kSecondRows));
    }
    std::vector<AComponent*> built;
};

// Gives every panel class with the four-argument constructor one plain function whose address can
// go into kTestModules. The table's third column arrives here as `number` and picks the rows.
template <typename Panel>
std::unique_ptr<ModulePanel> makeTestModule(ZormInterface* i, std::string name, ModifiableRack* rack,
                                            int number) {
    return std::make_unique<Panel>(i, std::move(name), rack, number);
}
std::unique_ptr<ModulePanel> makeBlank(ZormInterface* i, std::string name, ModifiableRack* rack) {
    return std::make_unique<Panel1U>(i, std::move(name), rack);
}

// Slot s stands 60 * s pixels from the rack's left edge, which is where the expected 120 for slot
// 2 and 180 for slot 3 come from.
constexpr RackShape kTestShape{kFirstSlot, 8, 60, &makeBlank};
// The position in this table is the value a slot parameter holds: 0 shows First, 1 shows Second.
// The menu lists them in the same order, with "Empty" after them as entry 2.
const RackModule kTestModules[] = {
    {"First", &makeTestModule<TestModule>, 0},
    {"Second", &makeTestModule<TestModule>, 1},
};

// A rack that records the menus its panels ask for.
class RecordingRack : public ModifiableRack {
public:
    using ModifiableRack::ModifiableRack;
    // Recording replaces opening a menu, so a test can compare the slot parameter and the position
    // the panel passed on.
    void showModuleMenu(int id, int x, int y) override { opened.push_back({id, x, y}); }
    void selectModule(int, int) override {}
    std::vector<std::array<int, 3>> opened;
};

// The design panel owns the rack and the fixture keeps a bare pointer to it, so a test that
// removes the rack must also clear the pointer.
class ModuleRackTest : public test::OwnManagerRig {
protected:
    // The test's rack at (508, 11) of the design panel, where a 1U rack stands.
    ModuleRack& addRack() {
        // Every slot empty, as a patch that shows no module stores it.
        for (int s = 0; s < 8; ++s) interface().setParameter(kFirstSlot + s, -1.0f);
        // The slots must hold -1 rather than 0 at this point, because 0 names First and would
        // place it.
        auto made = std::make_unique<ModuleRack>(&interface(), kTestShape, kTestModules);
        made->setPosition(508, 11);
        rack = editor().getPanel()->getDesignPanel()->add(std::move(made));
        return *rack;
    }
    // module(0) goes by the index in kTestModules, not by slot, so this reaches First wherever it
    // stands. The cast holds because both table entries build a TestModule.
    TestModule& first() { return *static_cast<TestModule*>(rack->module(0)); }
    TestModule& second() { return *static_cast<TestModule*>(rack->module(1)); }
    float value(int id) { return interface().getParameter(id); }
    // An input elsewhere on the panel, fed by an output of a module.
    ACableInput* outsideInput(int id) {
        // The panel owns the jack. Tests may drop the returned pointer and work through the jack's
        // parameter id.
        auto* jack = editor().getPanel()->add(
            std::make_unique<ACableInput>(gui().jackStyle(0), &interface(), id, "Outside", kSignalJack));
        manager->registerInput(jack, "Outside");
        return jack;
    }
    // The modules each slot shows, "Empty" for a blank plate.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (int s = 0; s < rack->slotCount(); ++s) out.push_back(rack->slotPanel(s)->getName());
        return out;
    }
    // Takes the same road as a user's choice: the panel now in the slot supplies the parameter id,
    // the rack opens its menu for that id, and the menu reports the entry. The menu has to be
    // opened first, as the report goes to the one getMenu() returns.
    void chooseInMenu(int slot, int entry) {
        ModulePanel* panel = rack->slotPanel(slot);
        rack->showModuleMenu(panel->getSlotParameterId(), 0, 0);
        rack->getMenu()->reportChoice(rack->getMenu(), entry);
    }

    ModuleRack* rack = nullptr;
};

const std::vector<std::string> kAllEmpty(8, "Empty");

TEST_F(ModuleRackTest, BothWidthsHaveTheirCadreFirstAndOpenTheMenuOnlyFromTheTitleZone) {
    RecordingRack recorder(&interface());
    struct Case {
        std::unique_ptr<ModulePanel> panel;
        CRect cadre;
        std::vector<std::array<int, 2>> opening;
        std::vector<std::array<int, 2>> passing;
    };
    // The points sit on both sides of each edge. The title zone of a 1U panel runs from x 11 to 49
    // and of a 2U panel from 11 to 101, both down to y 17. It is not the cadre's rectangle: (11,
    // 0) opens the menu although the cadre starts lower.
    Case cases[] = {
        {std::make_unique<Panel1U>(&interface(), "Empty", &recorder),
         CRect(1, 8, 54, 18),
         {{11, 0}, {49, 17}, {30, 9}},
         {{10, 5}, {30, 18}, {50, 0}}},
        {std::make_unique<Panel2U>(&interface(), "Empty", &recorder),
         CRect(2, 9, 114, 18),
         {{101, 17}, {11, 0}},
         {{102, 5}, {10, 17}, {60, 18}}},
    };
    for (Case& c : cases) {
        ModulePanel* panel = recorder.add(std::move(c.panel));
        panel->setPosition(60, 0);
        panel->setSlotParameterId(417);
        EXPECT_EQ(panel->getHeight(), 237);
        EXPECT_EQ(panel->getBackgroundId(), panel->getShape().blankBackground);
        ASSERT_EQ(panel->childCount(), 1);
        EXPECT_EQ(panel->childAt(0)->bounds(), c.cadre);
        EXPECT_NE(dynamic_cast<AHighlightCadre*>(panel->childAt(0)), nullptr);
        for (const auto& [x, y] : c.opening) {
            recorder.opened.clear();
            EXPECT_TRUE(panel->mouseDown(x, y, 1)) << panel->getWidth() << ": " << x << "," << y;
            // The menu is asked for at the panel's own position, 60 and 0, and not at the clicked
            // point.
            EXPECT_EQ(recorder.opened, (std::vector<std::array<int, 3>>{{417, 60, 0}}));
        }
        recorder.opened.clear();
        for (const auto& [x, y] : c.passing) panel->mouseDown(x, y, 1);
        EXPECT_TRUE(recorder.opened.empty()) << panel->getWidth();
    }
}

TEST_F(ModuleRackTest, AModuleFilesItsRowsIntoTheListsAndKeepsMenuOnlyJacksOffItsFace) {
    addRack();
    TestModule& m = first();
    EXPECT_EQ(m.getWidth(), 55);
    EXPECT_EQ(m.knobs(), (std::vector<AComponent*>{m.built[0]}));
    EXPECT_EQ(m.inputs(), (std::vector<AComponent*>{m.built[3]}));
    EXPECT_EQ(m.outputs(), (std::vector<AComponent*>{m.built[1], m.built[2]}));
    // The cadre, then the placed rows in order; the menu-only output is no child.
    ASSERT_EQ(m.childCount(), 5);
    EXPECT_EQ(m.childAt(1), m.built[0]);
    EXPECT_EQ(m.childAt(2), m.built[1]);
    EXPECT_EQ(m.childAt(3), m.built[3]);
    EXPECT_EQ(m.childAt(4), m.built[4]);
    EXPECT_EQ(static_cast<ACable*>(m.built[2])->getModuleName(), "First");
    // Output 88 has no place on the face, yet the manager finds it by number, so an input can
    // still be plugged into it.
    EXPECT_EQ(manager->signalOutput(88), m.built[2]);
}

TEST_F(ModuleRackTest, HiddenJacksTakeNoClickAndLeaveTheMenusWhileKnobsAndSwitchesStay) {
    addRack();
    TestModule& m = first();
    // Hiding a second time after showing proves that neither direction leaves a state behind that
    // blocks the other.
    for (bool visible : {false, true, false}) {
        m.setJacksVisible(visible);
        for (AComponent* jack : {m.built[1], m.built[2], m.built[3]}) {
            EXPECT_EQ(jack->isActive(), visible);
            EXPECT_EQ(jack->isShown(), visible);
        }
        for (AComponent* other : {m.built[0], m.built[4]}) EXPECT_TRUE(other->isActive() && other->isShown());
    }
}

TEST_F(ModuleRackTest, UnplugAllClearsItsInputsAndEveryInputItsOutputsFeed) {
    addRack();
    outsideInput(600);
    outsideInput(610);
    outsideInput(620);
    // Each pair is an input's parameter and the number of the output plugged into it.
    const std::vector<std::pair<int, float>> patch = {{713, 51.0f}, {600, 92.0f}, {610, 88.0f}, {620, 51.0f}};
    for (const auto& [id, v] : patch) interface().setParameter(id, v);
    first().unplugAll();
    // First's own input and the inputs fed by 92 and 88 (its menu-only
    // output included) go; the input fed by the other module stays.
    EXPECT_EQ(value(713), -1.0f);
    EXPECT_EQ(value(600), -1.0f);
    EXPECT_EQ(value(610), -1.0f);
    EXPECT_EQ(value(620), 51.0f);
}

TEST_F(ModuleRackTest, SlotValuesAreTruncatedTowardsZeroAndAnythingElseShowsTheBlankPlate) {
    addRack();
    EXPECT_EQ(shown(), kAllEmpty);
    struct Case {
        float value;
        const char* shownName;
    };
    // -0.5 separates truncation from rounding down: truncated it is 0 and shows First, rounded
    // down it would be -1 and show the blank plate. 2.0 is the first index past the table.
    const Case cases[] = {{0.9f, "First"},  {-0.5f, "First"}, {1.0f, "Second"},  {1.99f, "Second"},
                          {-1.0f, "Empty"}, {2.0f, "Empty"},  {1.0e9f, "Empty"}, {-2.0f, "Empty"}};
    for (const Case& c : cases) {
        interface().setParameter(kFirstSlot + 3, c.value);
        EXPECT_EQ(rack->slotPanel(3)->getName(), c.shownName) << c.value;
        // A blank plate carries the slot's id too, so the module menu can be opened from an empty
        // slot.
        EXPECT_EQ(rack->slotPanel(3)->getSlotParameterId(), kFirstSlot + 3);
        EXPECT_EQ(rack->slotPanel(3)->getX(), 180);
        EXPECT_EQ(rack->slotPanel(3)->getParent(), rack);
    }
}

TEST_F(ModuleRackTest, AModuleNamedByAnotherSlotMovesThereWithItsCablesLeavingItsBlankPlate) {
    addRack();
    outsideInput(600);
    interface().setParameter(kFirstSlot + 1, 0.0f);
    interface().setParameter(713, 51.0f);
    interface().setParameter(600, 92.0f);
    // Slots 1 and 2 now both hold 0. One panel cannot stand twice, so the slot written last gets
    // it.
    interface().setParameter(kFirstSlot + 2, 0.0f);
    std::vector<std::string> expected = kAllEmpty;
    expected[2] = "First";
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(first().getX(), 120);
    EXPECT_EQ(rack->blankPanel(1)->getParent(), rack);
    // Still one child per slot: the blank plate of slot 1 came in as First left, and the one of
    // slot 2 went out.
    EXPECT_EQ(rack->childCount(), 8);
    EXPECT_EQ(value(kFirstSlot + 1), 0.0f) << "the slot left keeps naming the module";
    EXPECT_EQ(value(713), 51.0f);
    EXPECT_EQ(value(600), 92.0f);
    // Re-sending every slot in id order leaves it in the higher slot.
    for (int s = 0; s < 8; ++s) interface().setParameter(kFirstSlot + s, value(kFirstSlot + s));
    EXPECT_EQ(shown(), expected);
}

TEST_F(ModuleRackTest, TheMenuListsModulesDisablingThoseInAnySlotThenEmpty) {
    addRack();
    interface().setParameter(kFirstSlot + 5, 1.0f);
    rack->showModuleMenu(kFirstSlot, 508, 11);
    const COptionMenu* menu = rack->getMenu();
    ASSERT_EQ(menu->getNbEntries(), 3);
    EXPECT_EQ(menu->getEntry(0)->getTitle(), "First");
    EXPECT_TRUE(menu->getEntry(0)->isEnabled());
    EXPECT_EQ(menu->getEntry(1)->getTitle(), "Second");
    EXPECT_FALSE(menu->getEntry(1)->isEnabled());
    EXPECT_EQ(menu->getEntry(2)->getTitle(), "Empty");
    // The rack remembers which slot the menu was opened for, because the reported choice carries
    // just an entry number.
    EXPECT_EQ(rack->getMenuParameterId(), kFirstSlot);
    EXPECT_EQ(editor().getAFrame()->getOptionMenu(), menu);
}

TEST_F(ModuleRackTest, OnlyTheUsersMenuChoiceUnplugsTheModuleLeavingTheSlot) {
    addRack();
    outsideInput(600);
    const auto patch = [&] {
        interface().setParameter(713, 51.0f);
        interface().setParameter(600, 92.0f);
    };
    interface().setParameter(kFirstSlot, 0.0f);
    patch();
    // Automation or a preset replacing the module: panels move, cables stay.
    interface().setParameter(kFirstSlot, 1.0f);
    EXPECT_EQ(rack->slotPanel(0)->getName(), "Second");
    EXPECT_EQ(value(713), 51.0f);
    EXPECT_EQ(value(600), 92.0f);
    // The change comes from another thread, as a host may send it. Joining first makes sure the
    // value is set before idle() brings the panels up to date.
    std::thread([&] { plugin->setParameter(kFirstSlot, 0.0f); }).join();
    idle();
    EXPECT_EQ(rack->slotPanel(0)->getName(), "First");
    EXPECT_EQ(value(600), 92.0f);
    // Choosing the module already there keeps its cables.
    chooseInMenu(0, 0);
    EXPECT_EQ(value(600), 92.0f);
    // Choosing "Empty" unplugs its inputs and every input its outputs feed.
    chooseInMenu(0, 2);
    EXPECT_EQ(rack->slotPanel(0)->getName(), "Empty");
    // "Empty" is stored as its entry number, one past the last module, and not as the -1 that
    // addRack writes; both show the blank plate.
    EXPECT_EQ(value(kFirstSlot), 2.0f);
    EXPECT_EQ(value(713), -1.0f);
    EXPECT_EQ(value(600), -1.0f);
    EXPECT_EQ(editor().getAFrame()->getOptionMenu(), nullptr);
}

TEST_F(ModuleRackTest, AMenuChoiceAfterTheRackWentReachesNobody) {
    addRack();
    interface().setParameter(kFirstSlot, 0.0f);
    rack->showModuleMenu(kFirstSlot, 0, 0);
    COptionMenu* menu = rack->getMenu();
    // The test takes its own reference, so the menu outlives the rack and can still report a
    // choice; forget() at the end gives it back.
    menu->remember();
    editor().getPanel()->getDesignPanel()->removeChild(rack);
    rack = nullptr;
    // Entry 1 would have put Second into the slot, so a value still at 0 shows that the choice was
    // dropped.
    menu->reportChoice(menu, 1);
    EXPECT_EQ(value(kFirstSlot), 0.0f);
    menu->forget();
}

}  // namespace
}  // namespace ostinar
