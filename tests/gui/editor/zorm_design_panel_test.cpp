// The front panel against a real plug-in instance: every control of its
// tables where the table puts it and bound to its id, the overlaps taking
// the click as drawn, every jack in the cable menus under its module (the
// menu-only ones too, without a place on the panel), patching through the
// menus and by dragging, the lamps, and freeing at close.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "gui/editor/design_panel_mixer.h"
#include "gui/editor/design_panel_oscillators.h"
#include "gui/editor/design_panel_vca_lfo.h"
#include "gui/editor/module_rack.h"
#include "gui/editor/zorm_design_panel.h"
#include "gui/editor/zorm_panel.h"
#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/a_cable_output.h"
#include "gui/toolkit/a_double_knob.h"
#include "gui/toolkit/a_knob.h"
#include "gui/toolkit/a_lamp.h"
#include "gui/toolkit/a_modulation_input.h"
#include "gui/toolkit/a_select.h"
#include "gui/toolkit/a_switch.h"
#include "gui/toolkit/cable_connection_manager.h"
#include "platform/widgetkit/option_menu.h"
#include "tests/gui/editor/panel_rig.h"

namespace ostinar {
namespace {

using test::EditorRig;
using Kind = CableConnectionManager::MenuKind;

// A null menu gives an empty list, because the pointer is tested in the loop condition before each
// use.
std::vector<std::string> titles(const COptionMenu* menu) {
    std::vector<std::string> out;
    for (int i = 0; menu && i < menu->getNbEntries(); ++i) out.push_back(menu->getEntry(i)->getTitle());
    return out;
}

// Returns the index of the first match, or -1 when the title is missing, so callers test the
// result before using it as a menu entry number.
int indexOf(const std::vector<std::string>& list, const std::string& title) {
    auto it = std::find(list.begin(), list.end(), title);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// A design panel built on the instance's interface with a connection manager
// of the test's own, in the root panel's coordinates of the editor.
class DesignPanelTest : public test::OwnManagerRig {
protected:
    // The base rig is set up first because the panel is built on its interface(). The root is a
    // bare APanel rather than the editor's own, and the design panel sits in it at its offset, so
    // the tests can hit-test in root coordinates.
    void SetUp() override {
        OwnManagerRig::SetUp();
        root = std::make_unique<APanel>(nullptr, nullptr);
        root->setBounds(0, 0, 1016, 1360);
        // The root takes ownership; `panel` is only a pointer into it and is valid as long as
        // `root` is.
        panel = root->add(std::make_unique<ZormDesignPanel>(&interface()));
        panel->setBounds(ZormDesignPanel::kX, ZormDesignPanel::kY, ZormDesignPanel::kWidth,
                         ZormDesignPanel::kHeight);
    }
    void TearDown() override {
        // The panel tree goes before the rig, since its controls were built on the interface that
        // the rig provides.
        root.reset();
        OwnManagerRig::TearDown();
    }

    // The control built for the row with this id in `table`.
    AComponent* control(std::span<const ControlRow> table, int id) {
        // Tables are recognised by the address of their first row, not by content, so `table` must
        // be the very array that buildOrder() lists; a copy would give null. The position t in
        // that order is also the index controlsOf() takes, and row r of the table is control r of
        // that list. The first row with the id wins, and an id the table lacks gives null.
        const auto order = ZormDesignPanel::buildOrder();
        for (std::size_t t = 0; t < order.size(); ++t) {
            if (order[t].data() != table.data()) continue;
            for (std::size_t r = 0; r < table.size(); ++r) {
                if (table[r].id == id) return panel->controlsOf(t)[r];
            }
        }
        return nullptr;
    }
    // Chooses `jack` of `module` in the Connect part of an input menu.
    void chooseInMenu(Kind kind, const std::string& module, const std::string& jack) {
        // The menu must have been opened by the caller, for openInputMenu decides which jack the
        // choice applies to. Entry 0 is the Connect part; its entries are modules, and each
        // module's submenu lists jacks. A failed ASSERT leaves only this helper, not the calling
        // test, which then goes on to its own check of the parameter.
        COptionMenu* top = manager->getMenu(kind);
        ASSERT_NE(top, nullptr);
        COptionMenu* modules = top->getEntry(0)->getSubmenu();
        const int m = indexOf(titles(modules), module);
        ASSERT_GE(m, 0) << module;
        COptionMenu* jacks = modules->getEntry(m)->getSubmenu();
        const int j = indexOf(titles(jacks), jack);
        ASSERT_GE(j, 0) << jack;
        // The choice is reported on the top menu, with the submenu and the entry index naming what
        // was picked, as for a nested menu.
        top->reportChoice(jacks, j);
    }
    // An unknown module gives an empty list instead of failing here, so the caller's comparison
    // shows the difference. As above, the menu must be open first.
    std::vector<std::string> moduleMenu(Kind kind, const std::string& module) {
        COptionMenu* modules = manager->getMenu(kind)->getEntry(0)->getSubmenu();
        const int m = indexOf(titles(modules), module);
        return m < 0 ? std::vector<std::string>{} : titles(modules->getEntry(m)->getSubmenu());
    }

    // Owns the whole panel tree; TearDown resets it explicitly.
    std::unique_ptr<APanel> root;
    ZormDesignPanel* panel = nullptr;
};

TEST_F(DesignPanelTest, EveryPlacedControlIsOfItsClassAndLiesWhereItsRowPutsIt) {
    const auto order = ZormDesignPanel::buildOrder();
    int placed = 0;
    // The racks come first, under every control.
    int racks = 0;
    while (dynamic_cast<ModifiableRack*>(panel->childAt(racks))) ++racks;
    ASSERT_GE(racks, 1);
    // Index of the next expected child. It starts after the racks and advances only for placed
    // rows, so a menu-only row in the middle of a table leaves no gap in the sequence.
    int child = racks;
    for (std::size_t t = 0; t < order.size(); ++t) {
        for (std::size_t r = 0; r < order[t].size(); ++r) {
            const ControlRow& row = order[t][r];
            AComponent* c = panel->controlsOf(t)[r];
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(test::isOfClass(c, row.widget)) << "table " << t << " row " << r;
            // Menu-only rows have a control object like the others but no parent, so the position,
            // hit and child-order checks do not apply to them.
            if (row.menuOnly) {
                EXPECT_EQ(c->getParent(), nullptr) << row.name;
                continue;
            }
            ++placed;
            EXPECT_EQ(panel->childAt(child++), c) << "children in table order: table " << t << " row " << r;
            EXPECT_EQ(c->getX(), row.x);
            EXPECT_EQ(c->getY(), row.y);
            // The control at its centre, in the root panel's coordinates.
            const int cx = ZormDesignPanel::kX + row.x + c->getWidth() / 2;
            const int cy = ZormDesignPanel::kY + row.y + c->getHeight() / 2;
            // The hit test must return this very control, which also shows that nothing drawn
            // later covers its centre. Overlaps between controls are therefore allowed only away
            // from the centres.
            EXPECT_EQ(root->componentAt(cx, cy), c) << "table " << t << " row " << r << " id " << row.id;
        }
    }
    EXPECT_EQ(panel->childCount(), racks + placed);
    // The terms add up to 293 placed controls. Menu-only rows are not counted, so adding one
    // leaves the sum alone, while adding or removing a placed row means changing it here.
    EXPECT_EQ(placed, 3 + 9 + 9 + 17 + 3 + 4 + 48 + 36 + 9 + 18 + 15 + 15 + 1 + 5 + 6 + 2 + 2 + 3 + 9 + 15 +
                          16 + 16 + 2 + 16 + 6 + 1 + 1 + 4 + 2);
}

TEST_F(DesignPanelTest, SizesComeFromTheStyleUnlessTheRowGivesOne) {
    struct Case {
        std::span<const ControlRow> table;
        int id;
        int width, height;
    };
    // Both kVcaKnobs cases come from one table and differ in size, 26 by 25 for id 1 against 44 by
    // 39 for id 5, so a size cannot be assumed to hold for a whole table.
    const Case cases[] = {
        {design_panel::kDriverFrequencyKnobs, 932, 52, 51},
        {design_panel::kGainKnobs, 190, 44, 42},
        {design_panel::kTuneKnobs, 64, 50, 50},
        {design_panel::kTransposeKnobs, 391, 53, 41},
        {design_panel::kVcaKnobs, 1, 26, 25},
        {design_panel::kVcaKnobs, 5, 44, 39},
        {design_panel::kMixerJacks, 680, 19, 19},
        {design_panel::kOscillatorFmInputs, 591, 20, 20},
        {design_panel::kVcaTriggerInputs, 699, 21, 21},
        {design_panel::kSynchroInputs, 595, 21, 21},
        {design_panel::kA440Switch, 356, 30, 14},
        {design_panel::kDriverSelects, 930, 18, 11},
        {design_panel::kInvertSwitches, 557, 15, 15},
    };
    for (const Case& c : cases) {
        AComponent* w = control(c.table, c.id);
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_EQ(w->getWidth(), c.width) << c.id;
        EXPECT_EQ(w->getHeight(), c.height) << c.id;
    }
}

TEST_F(DesignPanelTest, OverlapsTakeTheClickWhereTheLaterControlIsDrawn) {
    using namespace design_panel;
    // Each point is checked against the control that must win there. For switch 557 the points
    // (94, 559) and (106, 559) are inside its rectangle yet belong to the gain knobs, while (100,
    // 559) on the same row and (94, 548) higher up stay with the switch. Changing the table order
    // or a position by a pixel or two can move these borders.
    struct Case {
        int x, y;  // design panel coordinates
        std::span<const ControlRow> table;
        int id;
    };
    const Case cases[] = {
        // The VCA 1 input jack (901..919, 552..570) over level knob 6 (874..922, 569..611).
        {905, 569, kVcaJacks, 660},
        {905, 580, kVcaKnobs, 6},
        // VCA 2's modulation input over level knob 14.
        {940, 570, kVcaJacks, 663},
        // Invert switch 557 (93..107, 546..560): its bottom corners lie in gain knobs 190 and 191.
        {94, 559, kGainKnobs, 190},
        {106, 559, kGainKnobs, 191},
        {100, 559, kInvertSwitches, 557},
        {94, 548, kInvertSwitches, 557},
    };
    for (const Case& c : cases) {
        AComponent* expected = control(c.table, c.id);
        ASSERT_NE(expected, nullptr);
        // Cases are written in design panel coordinates; the root expects its own, hence the
        // offset.
        const int x = ZormDesignPanel::kX + c.x;
        const int y = ZormDesignPanel::kY + c.y;
        EXPECT_EQ(root->componentAt(x, y), expected) << c.x << "," << c.y;
        // A real press is sent as well as the hit test: the focus shows which control the click
        // was routed to. The release below ends the press before the next case.
        root->mouseDown(x, y, kLButton);
        EXPECT_EQ(panel->getFocusedChild(), expected) << "the click at " << c.x << "," << c.y;
        root->mouseUp(x, y, kLButton);
    }
}

TEST_F(DesignPanelTest, EveryJackIsInItsModulesMenuInTableOrder) {
    struct Case {
        Kind kind;
        ACableInput* opener;
        const char* module;
        std::vector<std::string> jacks;
    };
    // The jack whose menu is opened decides which kind of menu is filled: a signal input for the
    // signal cases, a trigger input for the trigger cases. Each case opens its opener's menu
    // before reading it.
    auto* in1 = static_cast<ACableInput*>(control(design_panel::kMixerJacks, 664));
    auto* vcaTrigger = static_cast<ACableInput*>(control(design_panel::kVcaTriggerInputs, 699));
    // Four waves for each of nine oscillators, 36 titles, with the wave varying fastest: "Osc 1
    // SIN", "Osc 1 TRI" and so on up to "Osc 9 SQR".
    std::vector<std::string> oscOutputs;
    for (int n = 1; n <= 9; ++n) {
        for (const char* wave : {"SIN", "TRI", "SAW", "SQR"}) {
            oscOutputs.push_back("Osc " + std::to_string(n) + " " + wave);
        }
    }
    std::vector<std::string> mixerOutputs;
    for (int k = 1; k <= 16; ++k) mixerOutputs.push_back("Out " + std::to_string(k));
    const Case cases[] = {
        {Kind::kSignalInput, in1, "Osc", oscOutputs},
        {Kind::kSignalInput, in1, "Mixer", mixerOutputs},
        {Kind::kSignalInput,
         in1,
         "Keyboard",
         {"Velocity", "After Touch", "Modulation Wheel", "Keyboard follow 1", "Keyboard follow 2",
          "Keyboard follow 3", "Keyboard follow 4", "Joystick 1 X", "Joystick 1 Y", "Joystick 2 X",
          "Joystick 2 Y"}},
        {Kind::kSignalInput,
         in1,
         "Sequencer",
         {"Sequencer output 1", "Sequencer output 2", "Sequencer output 3", "Sequencer output 4"}},
        {Kind::kSignalInput, in1, "LFO 2", {"SIN", "TRI", "SAW", "SQR", "S&H"}},
        {Kind::kSignalInput, in1, "VCA 1", {"Out"}},
        {Kind::kSignalInput, in1, "VCA 2", {"Out"}},
        {Kind::kSignalInput, in1, "Ext audio", {"Ext Left", "Ext Right", "Out TOS Left", "Out TOS Right"}},
        {Kind::kTriggerInput, vcaTrigger, "LFO 2", {"LFO 2 sync"}},
        {Kind::kTriggerInput,
         vcaTrigger,
         "External Sequencer",
         {"External Sequencer Start", "External Sequencer Stop"}},
        {Kind::kTriggerInput, vcaTrigger, "VCA Envelope", {"VCA Envelope 1 end", "VCA Envelope 2 end"}},
        {Kind::kTriggerInput,
         vcaTrigger,
         "Oscillator",
         {"Osc 1 sync", "Osc 2 sync", "Osc 3 sync", "Osc 4 sync", "Osc 5 sync", "Osc 6 sync", "Osc 7 sync",
          "Osc 8 sync", "Osc 9 sync"}},
    };
    for (const Case& c : cases) {
        manager->openInputMenu(c.opener);
        EXPECT_EQ(moduleMenu(c.kind, c.module), c.jacks) << c.module;
    }
    // Inputs, from an output's menu.
    manager->openOutputMenu(static_cast<ACableOutput*>(control(design_panel::kMixerJacks, 59)));
    // Inputs and modulation inputs alternate, "In 1", "Mod 1", "In 2", "Mod 2", giving 32 titles
    // in the order of the mixer's rows.
    std::vector<std::string> mixerInputs;
    for (int k = 1; k <= 16; ++k) {
        mixerInputs.push_back("In " + std::to_string(k));
        mixerInputs.push_back("Mod " + std::to_string(k));
    }
    EXPECT_EQ(moduleMenu(Kind::kSignalOutput, "Mixer"), mixerInputs);
    EXPECT_EQ(moduleMenu(Kind::kSignalOutput, "VCA 1"), (std::vector<std::string>{"Input", "Mod"}));
    EXPECT_EQ(moduleMenu(Kind::kSignalOutput, "LFO 2"), (std::vector<std::string>{"FM", "PWM"}));
    EXPECT_EQ(moduleMenu(Kind::kSignalOutput, "Sequencer"), (std::vector<std::string>{"Sequencer FM"}));
    const std::vector<std::string> osc = moduleMenu(Kind::kSignalOutput, "Osc");
    // An ASSERT, because the lines below index up to 32 and a shorter list would be read out of
    // bounds. The 18 oscillator inputs come first and the 15 driver inputs after them, so index 18
    // is the first driver jack and 32 the last. "Osc 1 FM 2" at index 9 shows that the list is
    // grouped by FM number, not by oscillator.
    ASSERT_EQ(osc.size(), 18u + 15u);
    EXPECT_EQ(osc[0], "Osc 1 FM 1");
    EXPECT_EQ(osc[9], "Osc 1 FM 2");
    EXPECT_EQ(osc[18], "Driver 1 FM 1");
    EXPECT_EQ(osc[32], "Driver 3 PWM 2");
}

TEST_F(DesignPanelTest, MenuOnlyOutputsAreOfferedToSynchroAndTriggerInputsButNotPlaced) {
    // These jacks exist as objects, so they still have coordinates; the hit test there may find
    // another control or none, but not the jack itself.
    for (const auto& jack : panel->getKit().menuOnlyJacks()) {
        EXPECT_FALSE(panel->contains(jack.get()));
        EXPECT_FALSE(root->componentAt(jack->getX(), jack->getY()) == jack.get());
    }
    EXPECT_EQ(panel->getKit().menuOnlyJacks().size(), 9u + 15u);

    // The synchro input of oscillator 4 lists the nine sync outputs; choosing
    // one plugs its jack number in.
    auto* synchro = static_cast<ACableInput*>(control(design_panel::kSynchroInputs, 619));
    manager->openInputMenu(synchro);
    COptionMenu* top = manager->getMenu(Kind::kSyncInput);
    COptionMenu* list = top->getEntry(0)->getSubmenu();
    EXPECT_EQ(titles(list),
              (std::vector<std::string>{"Osc 1 sync", "Osc 2 sync", "Osc 3 sync", "Osc 4 sync", "Osc 5 sync",
                                        "Osc 6 sync", "Osc 7 sync", "Osc 8 sync", "Osc 9 sync"}));
    // Index 1 is the second title, "Osc 2 sync". The parameter receives the output's jack number,
    // not the menu index.
    top->reportChoice(list, 1);
    EXPECT_FLOAT_EQ(interface().getParameter(619), 9.0f) << "Osc 2 sync is output jack 9";

    auto* trigger = static_cast<ACableInput*>(control(design_panel::kVcaTriggerInputs, 700));
    manager->openInputMenu(trigger);
    chooseInMenu(Kind::kTriggerInput, "VCA Envelope", "VCA Envelope 2 end");
    EXPECT_FLOAT_EQ(interface().getParameter(700), 135.0f);
}

TEST_F(DesignPanelTest, PatchingThroughMenusAndDragsSetsTheCableParameters) {
    // "Out 3" dragged onto "In 1".
    auto* out3 = static_cast<ACableOutput*>(control(design_panel::kMixerJacks, 59));
    auto* in1 = static_cast<ACableInput*>(control(design_panel::kMixerJacks, 664));
    EXPECT_EQ(out3->getColour(), kBlueCable);
    const CPoint from = out3->centre();
    const CPoint to = in1->centre();
    // Drag points are in root coordinates, the same system in which the second drop below adds the
    // panel's offset. After the drop the input's parameter holds the number of the output, 59.
    manager->beginDragFromOutput(out3, from.x, from.y);
    manager->drop(to.x, to.y);
    EXPECT_FLOAT_EQ(plugin->getParameter(664), 59.0f);

    // A drop on the part of the VCA 1 input drawn over level knob 6 plugs the jack.
    auto* vcaIn = static_cast<ACableInput*>(control(design_panel::kVcaJacks, 660));
    manager->beginDragFromOutput(out3, from.x, from.y);
    // Row 570 is the last row of the jack (552..570) and already inside knob 6 (569..611), so the
    // drop has to find the control on top.
    manager->drop(ZormDesignPanel::kX + 905, ZormDesignPanel::kY + 570);
    EXPECT_FLOAT_EQ(plugin->getParameter(vcaIn->getId()), 59.0f);

    // Composite driver jack through its menu: all three oscillators follow.
    auto* pwm = static_cast<ACableInput*>(control(design_panel::kDriverInputs, 935));
    manager->openInputMenu(pwm);
    chooseInMenu(Kind::kSignalInput, "LFO 2", "TRI");
    EXPECT_FLOAT_EQ(interface().getParameter(935), 102.0f);
    EXPECT_EQ(interface().connectedOutputOf(935), 102);
}

TEST_F(DesignPanelTest, ControlsActOnTheirIdsAndFollowTheirChanges) {
    // A driver's frequency knob moves its three oscillators.
    auto* knob = static_cast<AKnob*>(control(design_panel::kDriverFrequencyKnobs, 932));
    // 63, 74 and 85 are the parameters behind the one composite knob. Requiring the first to
    // change keeps the two equality checks from passing when the wheel did nothing.
    const float before = plugin->getParameter(63);
    knob->mouseWheel(5, 5, 2.0f);
    const float after = plugin->getParameter(63);
    EXPECT_NE(after, before);
    EXPECT_FLOAT_EQ(plugin->getParameter(74), after);
    EXPECT_FLOAT_EQ(plugin->getParameter(85), after);

    // Selects: keyboard source "LFO" at 0 and "K4" at 1; sequencer source "S2" at 0.5.
    struct SelectCase {
        int id;
        float value;
        const char* label;
    };
    const SelectCase selects[] = {{930, 0.0f, "LFO"}, {930, 1.0f, "K4"}, {1015, 0.5f, "S2"}};
    for (const SelectCase& c : selects) {
        auto* select = static_cast<ASelect*>(control(design_panel::kDriverSelects, c.id));
        // The change comes from the interface, not from a click, so the position read next shows
        // that the select follows its parameter. That position is the index into the text table,
        // and each of the two ids has its own table.
        interface().setParameter(c.id, c.value);
        const int p = select->position();
        const std::string shown =
            c.id == 930 ? design_panel::kKeyboardSourceTexts[p] : design_panel::kSequencerSourceTexts[p];
        EXPECT_EQ(shown, c.label) << c.id;
    }
}

TEST_F(DesignPanelTest, ExternalInputLightsOnlyItsSidesLampForAtLeastTheHold) {
    // Both external inputs patched, audio on the left channel only.
    interface().setParameter(664, 136.0f);
    interface().setParameter(665, 137.0f);
    std::vector<float> left(512, 0.5f), right(512, 0.0f), outL(512), outR(512);
    float* inputs[] = {left.data(), right.data()};
    float* outputs[] = {outL.data(), outR.data()};
    for (int block = 0; block < 4; ++block) plugin->processReplacing(inputs, outputs, 512);

    // Taken before the idle call that lights the lamp, so the time measured from here is never
    // shorter than the time the lamp has been lit.
    const auto lit = std::chrono::steady_clock::now();
    panel->idle();
    EXPECT_EQ(panel->getInputLamp(0)->getLit(), 1) << "the lamp at 711, 647";
    EXPECT_EQ(panel->getInputLamp(1)->getLit(), 0);
    EXPECT_EQ(panel->getInputLamp(0)->getX(), 711);

    // No more input: the lamp stays lit until its hold has passed.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    panel->idle();
    // A sleep can last longer than asked. If the hold may already have run out on a busy machine,
    // the check is skipped rather than failing by chance.
    if (std::chrono::steady_clock::now() - lit < std::chrono::milliseconds(ALamp::kHoldMs)) {
        EXPECT_EQ(panel->getInputLamp(0)->getLit(), 1) << "still within the hold";
    }
    // This sleep alone outlasts the hold by 20 ms, whatever the earlier one took. The lamp's state
    // is then refreshed by the idle call.
    std::this_thread::sleep_for(std::chrono::milliseconds(ALamp::kHoldMs + 20));
    panel->idle();
    EXPECT_EQ(panel->getInputLamp(0)->getLit(), 0);
}

TEST_F(DesignPanelTest, TheLfo2TickIsReadOncePerIdlePassForEveryLampShowingIt) {
    // Run the instrument until LFO 2 completes a cycle.
    interface().setParameter(230, 1.0f);
    interface().setParameter(664, 99.0f);
    std::vector<float> in(512, 0.0f), out(512);
    float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {out.data(), out.data()};
    bool ticked = false;
    // At most 400 blocks of 512 samples, so an LFO that never completes a cycle ends in the ASSERT
    // below instead of an endless loop. Stopping at the first tick matters: another readIdleTicks
    // would clear the flag that the lamp is about to read.
    for (int block = 0; block < 400 && !ticked; ++block) {
        plugin->processReplacing(inputs, outputs, 512);
        interface().readIdleTicks();
        ticked = interface().lfo2TickedThisIdle();
    }
    ASSERT_TRUE(ticked);
    // The panel's idle only looks at the flag; readIdleTicks, called once per pass before it, is
    // what takes the tick over.
    panel->idle();
    EXPECT_EQ(panel->getLfoLamp()->getLit(), 1);
    EXPECT_TRUE(interface().lfo2TickedThisIdle()) << "a later lamp of the same pass sees the same tick";
    // No audio was processed since the last read, so there is no new tick to find.
    interface().readIdleTicks();
    EXPECT_FALSE(interface().lfo2TickedThisIdle()) << "the next pass starts from a cleared flag";
}

// The editor builds the panel into its root at every opening and frees it
// at every close (the sanitizer build checks the freeing).
class DesignPanelLifetimeTest : public EditorRig {};

TEST_F(DesignPanelLifetimeTest, EveryOpeningBuildsAFreshPanelAndEveryCloseFreesIt) {
    // The instance is created once and outlives all twenty openings, so anything left over from
    // one cycle would meet the next.
    create();
    for (int cycle = 0; cycle < 20; ++cycle) {
        open();
        // Fetched again in each cycle, because pointers from the previous opening are no longer
        // valid after close().
        ZormPanel* root = editor().getPanel();
        ASSERT_NE(root, nullptr);
        ZormDesignPanel* panel = root->getDesignPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(gui().getDesignPanel(), panel);
        EXPECT_EQ(panel->getX(), ZormDesignPanel::kX);
        EXPECT_EQ(panel->getY(), ZormDesignPanel::kY);
        // Hits the first control of the first table through the root, which shows that the panel
        // is attached and placed, not merely built.
        EXPECT_EQ(root->componentAt(ZormDesignPanel::kX + 32, ZormDesignPanel::kY + 310),
                  panel->controlsOf(0)[0])
            << "knob 932";
        idle();
        close();
    }
}

}  // namespace
}  // namespace ostinar
