// The 1U rack on the front panel of a real plug-in instance: its module
// list and menu, every module's face (background, header, lists, jacks under
// the pointer where the panel shows them), the title zone, unplugging and
// hiding the noise source's jacks, and a host
// chunk that moves modules giving the same state with the editor open as
// closed.
#include <memory>
#include <string>
#include <vector>

#include "gui/editor/rack_1u.h"
#include "gui/editor/modules/panel1u_modules.h"
#include "gui/editor/zorm_design_panel.h"
#include "gui/toolkit/a_cable.h"
#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/cable_set_view.h"
#include "gui/toolkit/rope.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/option_menu.h"
#include "tests/gui/editor/panel_rig.h"

namespace ostinar {
namespace {

// Drives the editor's rack of eight narrow slots through parameters 416 to 423 and simulated mouse
// clicks, then checks which panels stand, what is painted and what the plug-in stores. A slot
// parameter holds a module index as a float, and -1 leaves the slot empty. Tests write a slot
// through interface() and read the outcome back through rack(), so panels follow parameters. Some
// tests call emptyAll() first for a known start; others rely on the default patch, which fills all
// eight slots, or fill the slots themselves.
constexpr int kFirstSlot = 416;
// Where the rack's (0, 0) lies in the patch panel.
constexpr int kRackX = ZormDesignPanel::kX + ZormDesignPanel::kRack1UX;
constexpr int kRackY = ZormDesignPanel::kY + ZormDesignPanel::kRackY;

class Rack1UTest : public test::PanelRig {
protected:
    Rack1U& rack() { return *root().getDesignPanel()->getRack1U(); }
    float value(int id) { return interface().getParameter(id); }
    // Writes -1 to all eight slots, so each falls back to its own blank plate. Tests that place
    // modules one by one start here, because a module stands in one slot at a time and the default
    // patch already has one in every slot.
    void emptyAll() {
        for (int s = 0; s < 8; ++s) interface().setParameter(kFirstSlot + s, -1.0f);
    }
    // Reads the names from the standing panels, not from the parameters. The two can differ: after
    // a module moves up a slot, the lower parameter still holds its index while its panel is the
    // blank plate.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (int s = 0; s < rack().slotCount(); ++s) out.push_back(rack().slotPanel(s)->getName());
        return out;
    }
    // A module by its menu text.
    int indexOf(const std::string& text) {
        for (int i = 0; i < rack().moduleCount(); ++i)
            if (rack().module(i)->getName() == text) return i;
        // No match gives -1, which is also the value of an empty slot. Writing it unchecked to a
        // slot parameter would therefore empty the slot instead of reporting the bad text.
        return -1;
    }
    // Asks the frame for the menu that is open now, null when there is none. Comparing it with
    // rack().getMenu() tells whether the open menu is the rack's own.
    COptionMenu* shownMenu() { return editor().getAFrame()->getOptionMenu(); }
};

TEST_F(Rack1UTest, TheDefaultPatchFillsTheSlotsAndEmptySlotsShowBlankPlates) {
    EXPECT_EQ(shown(), (std::vector<std::string>{"Envelope 1", "Envelope 2", "Envelope 3", "Envelope 4",
                                                 "Trig", "Envelope 5", "Envelope 6", "Noise"}));
    emptyAll();
    for (int s = 0; s < 8; ++s) {
        ModulePanel* plate = rack().slotPanel(s);
        EXPECT_EQ(plate, rack().blankPanel(s));
        EXPECT_EQ(plate->getName(), "Empty");
        EXPECT_EQ(plate->getBackgroundId(), 2505);
        // Slots start 60 apart and a plate is 55 wide, leaving a gap of 5. Slot 7, for example,
        // spans x 420 to 475 inside a rack 480 wide.
        EXPECT_EQ(plate->bounds(), CRect(s * 60, 0, s * 60 + 55, 237));
    }
    EXPECT_EQ(rack().getParent(), root().getDesignPanel());
    EXPECT_EQ(rack().bounds(), CRect(508, 11, 988, 248));
    // Nothing of a module in no slot takes part: no parent, no active jack.
    for (int i = 0; i < rack().moduleCount(); ++i) {
        ModulePanel* m = rack().module(i);
        EXPECT_EQ(m->getParent(), nullptr);
        EXPECT_EQ(m->getSlotParameterId(), -1);
        for (AComponent* jack : m->inputs()) EXPECT_FALSE(jack->isActive()) << m->getName();
    }
}

TEST_F(Rack1UTest, TheMenuListsEveryModuleInIndexOrderDisablingThoseInASlotThenEmpty) {
    const std::vector<std::string> texts = {
        "Envelope 1",     "Envelope 2", "Envelope 3", "Envelope 4",     "Envelope 5",     "Envelope 6",
        "Trig",           "Noise",      "Ring Mod",   "Env. Follow. 1", "Env. Follow. 2", "Env. Follow. 3",
        "Env. Follow. 4", "S & H 1",    "S & H 2",    "Empty"};
    // The default patch: modules 0 to 7 stand in the slots.
    root().mouseDown(kRackX + 60 + 20, kRackY + 3, 1);
    // The click was at x 20, y 3 of slot 1, inside the title zone, so the menu must be tied to
    // parameter 417.
    COptionMenu* menu = shownMenu();
    ASSERT_EQ(menu, rack().getMenu());
    EXPECT_EQ(rack().getMenuParameterId(), kFirstSlot + 1);
    ASSERT_EQ(menu->getNbEntries(), static_cast<int>(texts.size()));
    for (int i = 0; i < menu->getNbEntries(); ++i) {
        EXPECT_EQ(menu->getEntry(i)->getTitle(), texts[static_cast<std::size_t>(i)]);
        // Entries 0 to 7 are the modules already standing, so they are disabled. Entry 8 onwards
        // is free, including the last one, Empty at 15, which is no module and stays selectable.
        EXPECT_EQ(menu->getEntry(i)->isEnabled(), i >= 8) << texts[static_cast<std::size_t>(i)];
    }
    // Ring Mod into slot 1: Envelope 2 leaves it.
    menu->reportChoice(menu, 8);
    // The entry's position is the module index, so choosing entry 8 writes 8.0 to parameter 417.
    // The panel swap and the closing of the menu follow from the same choice.
    EXPECT_EQ(value(kFirstSlot + 1), 8.0f);
    EXPECT_EQ(rack().slotPanel(1)->getName(), "Ring Mod");
    EXPECT_EQ(shownMenu(), nullptr);
}

TEST_F(Rack1UTest, TheTitleZoneOpensTheMenuAndOtherClicksReachTheChildren) {
    struct Case {
        int x;
        int y;
        bool opens;
    };
    // The zone covers x 11 to 49 and y 0 to 17 of a slot, edges included. The first two cases are
    // opposite corners; each case that must not open lies one pixel outside an edge: x 10, y 18
    // and x 50.
    const Case cases[] = {{11, 0, true},  {49, 17, true},  {30, 10, true},
                          {10, 5, false}, {30, 18, false}, {50, 0, false}};
    // The first and last slots are enough to catch a wrong slot offset: they start at x 0 and 420
    // and must name parameters 416 and 423.
    for (int slot : {0, 7}) {
        for (const Case& c : cases) {
            // A menu left open by the previous case would make shownMenu() non-null whatever this
            // click does, so it is closed before each case.
            editor().getAFrame()->closeOptionMenu(false);
            const int x = kRackX + slot * 60 + c.x;
            const int y = kRackY + c.y;
            root().mouseDown(x, y, 1);
            root().mouseUp(x, y, 1);
            EXPECT_EQ(shownMenu() != nullptr, c.opens) << slot << ": " << c.x << "," << c.y;
            if (c.opens) {
                EXPECT_EQ(rack().getMenuParameterId(), kFirstSlot + slot);
            }
        }
    }
}

// Places each listed module alone in an otherwise empty rack, compares its pictures and list sizes
// with the table, then asks the root panel what lies under the centre of each jack and knob. That
// ties the module's own coordinates to where the slot puts it on screen.
TEST_F(Rack1UTest, EveryModuleShowsItsFaceAndItsJacksTakeThePointerWhereTheyStand) {
    struct Case {
        const char* text;
        int background;
        int header;
        int knobs;
        int inputs;
        int outputs;
        const char* inputModule;
        const char* outputModule;
    };
    // Inputs and outputs have separate name columns because the jacks may carry a different module
    // name from the menu text, and Trig's outputs even differ from its inputs: "Trigger Delay"
    // against "Trig".
    const Case cases[] = {
        {"Envelope 1", 2512, 2604, 4, 1, 1, "Envelope 1", "Envelope 1"},
        {"Envelope 6", 2512, 2609, 4, 1, 1, "Envelope 6", "Envelope 6"},
        {"Trig", 2513, 0, 3, 2, 2, "Trig", "Trigger Delay"},
        {"Noise", 2514, 0, 2, 2, 6, "Noise", "Noise"},
        {"Ring Mod", 2508, 0, 2, 4, 1, "Ring mod", "Ring mod"},
        {"Env. Follow. 1", 2509, 2610, 3, 2, 3, "Env. Follower 1", "Env. Follower 1"},
        {"Env. Follow. 4", 2509, 2613, 3, 2, 3, "Env. Follower 4", "Env. Follower 4"},
        {"S & H 1", 2510, 2614, 2, 2, 1, "Sample and hold 1", "Sample and hold 1"},
        {"S & H 2", 2510, 2615, 2, 2, 1, "Sample and hold 2", "Sample and hold 2"},
    };
    emptyAll();
    int slot = 0;
    for (const Case& c : cases) {
        const int index = indexOf(c.text);
        ASSERT_GE(index, 0) << c.text;
        // Steps of 3 modulo 8 give slots 3, 6, 1, 4, 7, 2, 5, 0 and then 3 again for the ninth
        // case. All eight slots are used, so a module's face is not tied to one position.
        slot = (slot + 3) % 8;
        interface().setParameter(kFirstSlot + slot, static_cast<float>(index));
        ModulePanel* m = rack().module(index);
        ASSERT_EQ(rack().slotPanel(slot), m) << c.text;
        EXPECT_EQ(m->getBackgroundId(), c.background) << c.text;
        EXPECT_EQ(m->getHeaderId(), c.header) << c.text;
        EXPECT_EQ(m->knobCount(), c.knobs) << c.text;
        EXPECT_EQ(m->inputCount(), c.inputs) << c.text;
        EXPECT_EQ(m->outputCount(), c.outputs) << c.text;
        for (const auto* list : {&m->inputs(), &m->outputs()}) {
            for (AComponent* jack : *list) {
                const auto* cable = static_cast<ACable*>(jack);
                EXPECT_EQ(cable->getModuleName(), list == &m->inputs() ? c.inputModule : c.outputModule);
                EXPECT_TRUE(jack->isActive());
                // A jack without a parent is active but has no place on the panel, so there is no
                // point at which the pointer could find it. Its name and active state have been
                // checked by then.
                if (!jack->getParent()) continue;
                const int x = kRackX + slot * 60 + jack->getX() + jack->getWidth() / 2;
                const int y = kRackY + jack->getY() + jack->getHeight() / 2;
                EXPECT_EQ(at(x, y), jack) << c.text << " " << cable->getName();
            }
        }
        for (AComponent* knob : m->knobs()) {
            const int x = kRackX + slot * 60 + knob->getX() + knob->getWidth() / 2;
            const int y = kRackY + knob->getY() + knob->getHeight() / 2;
            // Looser than the jack check: something else belonging to the module may lie over the
            // knob's centre, so any hit that the module contains is accepted.
            EXPECT_TRUE(m->contains(at(x, y)) || at(x, y) == knob) << c.text;
        }
        // Empties the slot again so that the next module is once more the only one standing.
        interface().setParameter(kFirstSlot + slot, -1.0f);
    }
}

// Only the slot that changed is repainted, and it ends up as a whole redraw
// would paint it.
TEST_F(Rack1UTest, AnExchangeRepaintsItsSlotAsAFullRedrawWould) {
    // This image is painted whole once and afterwards updated only through drawDirty(), as a
    // window would be. Anything a slot change fails to repaint therefore stays in it as old
    // pixels.
    COffscreenContext shown(nullptr, root().getWidth(), root().getHeight());
    root().draw(&shown, 0, 0);
    const int ringMod = indexOf("Ring Mod");
    // The rounds cover a module from outside the rack, the blank plate, and a module taken from
    // another slot. Index 0 is Envelope 1, which the default patch keeps in slot 0, so the last
    // round changes slot 0 as well as slot 2.
    for (float choice : {static_cast<float>(ringMod), -1.0f, 0.0f}) {
        interface().setParameter(kFirstSlot + 2, choice);
        DirtyRegion dirty;
        root().drawDirty(&shown, 0, 0, dirty);
        const CRect slot(kRackX + 120, kRackY, kRackX + 175, kRackY + 237);
        EXPECT_TRUE(dirty.bounds().bound(slot) == slot) << choice;
        COffscreenContext full(nullptr, root().getWidth(), root().getHeight());
        root().draw(&full, 0, 0);
        int differing = 0;
        // Compares the whole rack, 480 by 237, not just slot 2, so stale pixels in a slot that
        // lost its module are counted too.
        for (int y = kRackY; y < kRackY + 237; ++y)
            for (int x = kRackX; x < kRackX + 480; ++x)
                differing += shown.getImage().getPixelAt(x, y) != full.getImage().getPixelAt(x, y);
        EXPECT_EQ(differing, 0) << choice;
    }
}

// The patch mixes cables that must go with cables that must stay. Parameters 712 and 713 are the
// noise source's own inputs, while 664 and 665 are mixer inputs fed by its outputs 88 and 93.
TEST_F(Rack1UTest, UnplugAllOnTheNoiseSourceClearsItsInputsAndEveryInputItsOutputsFeed) {
    Panel1UNoise& noise = *static_cast<Panel1UNoise*>(rack().module(indexOf("Noise")));
    // Mixer inputs 1 to 3 fed by white noise, the high-pass output and an envelope.
    const std::vector<std::pair<int, float>> patch = {
        {713, 51.0f}, {712, 138.0f}, {664, 88.0f}, {665, 93.0f}, {666, 51.0f}};
    for (const auto& [id, v] : patch) interface().setParameter(id, v);
    noise.unplugAll();
    EXPECT_EQ(value(712), -1.0f);
    EXPECT_EQ(value(713), -1.0f);
    EXPECT_EQ(value(664), -1.0f);
    EXPECT_EQ(value(665), -1.0f);
    // Source 51 also fed the noise input 713, whose cable was removed. This one survives because
    // neither of its ends is on the noise source, so unplugging must not go by source number
    // alone.
    EXPECT_EQ(value(666), 51.0f);

    noise.setJacksVisible(false);
    for (const auto* list : {&noise.inputs(), &noise.outputs()})
        for (AComponent* jack : *list) EXPECT_FALSE(jack->isActive() || jack->isShown());
    // Hidden jacks stay in their lists: 2 inputs and 6 outputs still add up to 8, although none is
    // active or shown. The knobs are unaffected.
    EXPECT_EQ(noise.inputCount() + noise.outputCount(), 8);
    for (AComponent* knob : noise.knobs()) EXPECT_TRUE(knob->isActive() && knob->isShown());
}

// A cable keeps sounding while its module stands in no slot, but has no
// place to be drawn until the module is shown again.
TEST_F(Rack1UTest, ACableToAModuleInNoSlotIsDrawnOnlyOnceTheModuleStands) {
    emptyAll();
    interface().setParameter(664, 88.0f);
    CableSetView view;
    // Rebuilds the view from the present connections on every call and returns the ropes that end
    // at the given input. An empty result means the connection has no drawable cable, not that the
    // parameter is unset.
    const auto drawnTo = [&](int inputId) {
        interface().getConnectionManager()->rebuildCables(&view);
        std::vector<Rope*> found;
        for (int i = 0; i < view.cableCount(); ++i)
            if (view.cable(i)->getInput()->getId() == inputId) found.push_back(view.cable(i));
        return found;
    };
    EXPECT_TRUE(drawnTo(664).empty());
    const int noise = indexOf("Noise");
    interface().setParameter(kFirstSlot + 5, static_cast<float>(noise));
    const std::vector<Rope*> shownCable = drawnTo(664);
    // The same parameter value gave no rope a moment ago; only the module's placement in slot 5
    // has changed.
    ASSERT_EQ(shownCable.size(), 1u);
    auto* white = static_cast<ACable*>(rack().module(noise)->outputs()[2]);
    const CPoint from = shownCable[0]->getInput()->centre();
    const CPoint to = white->centre();
    // Slot 5 starts at 5 * 60 = 300, and the socket's left edge lies 4 further in. The rope must
    // end at the socket's centre in the coordinates of the patch panel, not of the module.
    EXPECT_EQ(to.x, kRackX + 300 + 4 + white->getWidth() / 2);
    EXPECT_TRUE(shownCable[0]->matches(from.x, from.y, to.x, to.y));
    interface().setParameter(kFirstSlot + 5, -1.0f);
    EXPECT_TRUE(drawnTo(664).empty());
    // Emptying the slot removed the drawing only; the parameter still holds the connection to
    // output 88.
    EXPECT_EQ(value(664), 88.0f);
}

// The slots in the name count from 1, so they are indices 1 and 2 and parameters 417 and 418. Both
// end up holding the noise index, and the later write decides where the module stands.
TEST_F(Rack1UTest, SettingSlot3ToTheModuleOfSlot2MovesItWithItsCables) {
    emptyAll();
    const int noise = indexOf("Noise");
    interface().setParameter(kFirstSlot + 1, static_cast<float>(noise));
    interface().setParameter(664, 88.0f);
    interface().setParameter(713, 51.0f);
    interface().setParameter(kFirstSlot + 2, static_cast<float>(noise));
    EXPECT_EQ(rack().slotPanel(2)->getName(), "Noise");
    EXPECT_EQ(rack().slotPanel(1)->getName(), "Empty");
    // The slot that lost the module keeps its old parameter value. A blank panel is therefore no
    // proof that the slot parameter is -1.
    EXPECT_EQ(value(kFirstSlot + 1), static_cast<float>(noise));
    EXPECT_EQ(value(664), 88.0f);
    EXPECT_EQ(value(713), 51.0f);
    // The white noise socket now answers where the module stands.
    AComponent* white = rack().module(noise)->outputs()[2];
    EXPECT_EQ(at(kRackX + 120 + white->getX() + 5, kRackY + white->getY() + 5), white);
    // A full re-send in id order leaves it in the higher slot.
    for (int s = 0; s < 8; ++s) interface().setParameter(kFirstSlot + s, value(kFirstSlot + s));
    // Slots 1 and 2 were both sent the noise index, slot 1 first. The write to slot 2 came last,
    // so the module ends there again.
    EXPECT_EQ(rack().slotPanel(2)->getName(), "Noise");
    EXPECT_EQ(rack().slotPanel(1)->getName(), "Empty");
}

TEST_F(Rack1UTest, TheMenuOnlyTriggerOutputsAreListedUnderTheirModulesWhileTheModuleStands) {
    emptyAll();
    CableConnectionManager& manager = *interface().getConnectionManager();
    // The trigger input of VCA 1's envelope on the front panel.
    auto* vcaTrigger =
        dynamic_cast<ACableInput*>(at(ZormDesignPanel::kX + 875 + 10, ZormDesignPanel::kY + 498 + 10));
    // The input is found by position, so a changed layout, or another kind of component at that
    // point, stops the test here.
    ASSERT_NE(vcaTrigger, nullptr);
    // Opens the trigger input's menu afresh on each call, so the list reflects the slots at that
    // moment. It then goes down two levels, from entry 0 to the modules and from the matching
    // module to its jack titles. A module that isn't listed gives an empty vector.
    const auto listed = [&](const std::string& module) {
        manager.openInputMenu(vcaTrigger);
        const COptionMenu* modules =
            manager.getMenu(CableConnectionManager::kTriggerInput)->getEntry(0)->getSubmenu();
        std::vector<std::string> jacks;
        for (int m = 0; m < modules->getNbEntries(); ++m) {
            if (modules->getEntry(m)->getTitle() != module) continue;
            const COptionMenu* sub = modules->getEntry(m)->getSubmenu();
            for (int j = 0; j < sub->getNbEntries(); ++j) jacks.push_back(sub->getEntry(j)->getTitle());
        }
        return jacks;
    };
    // Neither module stands yet, so nothing is listed for them. The names used here are the jacks'
    // module names, which differ from the rack menu's "Trig" and "Env. Follow. 2".
    EXPECT_TRUE(listed("Trigger Delay").empty());
    EXPECT_TRUE(listed("Env. Follower 2").empty());
    interface().setParameter(kFirstSlot + 4, static_cast<float>(indexOf("Trig")));
    interface().setParameter(kFirstSlot + 5, static_cast<float>(indexOf("Env. Follow. 2")));
    EXPECT_EQ(listed("Trigger Delay"), (std::vector<std::string>{"Trigger delay 1", "Trigger delay 2"}));
    EXPECT_EQ(listed("Env. Follower 2"),
              (std::vector<std::string>{"Trigger env. follow.", "Trigger env. follow. inv"}));
    interface().setParameter(kFirstSlot + 4, -1.0f);
    EXPECT_TRUE(listed("Trigger Delay").empty());
}

// Openings and closings with every module in some slot and the module menu
// open at the close: the menu's late choice reaches nobody.
TEST_F(Rack1UTest, ClosingWithTheModuleMenuOpenDropsItsLateChoice) {
    for (int cycle = 0; cycle < 12; ++cycle) {
        // Eight consecutive numbers modulo 15 never repeat, so no module is assigned to two slots
        // at the end of a cycle. Cycle 0 assigns modules 0 to 7, cycle 1 assigns 8 to 14 and then
        // 0.
        for (int s = 0; s < 8; ++s)
            interface().setParameter(kFirstSlot + s, static_cast<float>((cycle * 8 + s) % 15));
        const float before = value(kFirstSlot + 3);
        root().mouseDown(kRackX + 180 + 20, kRackY + 3, 1);
        COptionMenu* menu = shownMenu();
        ASSERT_EQ(menu, rack().getMenu()) << cycle;
        // Takes a reference so that the menu object outlives the editor that owns it; without it
        // the call after close() could touch a destroyed object. The matching forget() comes
        // before the editor is opened again.
        menu->remember();
        close();
        // Entry 15 is Empty, which would set the slot to -1 if the choice still got through. The
        // slot holds a module index from 0 to 14 here, so such a write would show.
        menu->reportChoice(menu, 15);
        // Reads from the plug-in itself, since the editor is closed at this point.
        EXPECT_EQ(plugin->getParameter(kFirstSlot + 3), before) << cycle;
        menu->forget();
        open();
        // The reopened editor must rebuild the rack from the stored parameters, so slot 3 shows
        // the module it had before closing.
        EXPECT_EQ(rack().slotPanel(3), rack().module(static_cast<int>(before))) << cycle;
    }
}

// A host chunk moving modules between slots brings its cables: loading it
// with the editor open must leave the same state as with the editor closed.
TEST_F(Rack1UTest, AChunkMovingModulesGivesTheSameStateWithTheEditorOpenAsClosed) {
    // Copies the bytes out at once, because the returned pointer refers to memory the plug-in
    // manages and a later chunk request may reuse it.
    const auto chunkOf = [&] {
        void* data = nullptr;
        const auto size = static_cast<std::size_t>(plugin->dispatcher(effGetChunk, 0, 0, &data, 0.0f));
        return std::vector<char>(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    };
    // Takes the chunk by value because the dispatcher wants a pointer to non-const data; the
    // caller's vector stays untouched for the comparisons.
    const auto load = [&](std::vector<char> chunk) {
        plugin->dispatcher(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data(), 0.0f);
    };
    // The chunk: noise in slot 0 with its cables, envelope 1 moved to slot 7.
    interface().setParameter(kFirstSlot, 7.0f);
    interface().setParameter(kFirstSlot + 7, 0.0f);
    interface().setParameter(713, 51.0f);
    interface().setParameter(664, 88.0f);
    interface().setParameter(665, 92.0f);
    interface().setParameter(701, 110.0f);
    const std::vector<char> moving = chunkOf();
    // Back to the default placement (noise in slot 7, envelope 1 in slot 0).
    interface().setParameter(kFirstSlot, 0.0f);
    interface().setParameter(kFirstSlot + 7, 7.0f);
    // Only the two slots were put back, while the cables stay as they were. This chunk is the
    // common starting point for both loads of the moving chunk.
    const std::vector<char> before = chunkOf();

    load(moving);
    const std::vector<char> open = chunkOf();
    EXPECT_EQ(rack().slotPanel(0)->getName(), "Noise");
    EXPECT_EQ(rack().slotPanel(7)->getName(), "Envelope 1");
    close();
    // Returns to the default placement first, so that the closed-editor load has to move the same
    // modules as the open one did.
    load(before);
    load(moving);
    const std::vector<char> closed = chunkOf();
    EXPECT_EQ(open, closed);
    // Comparing with the chunk that was loaded also rules out both runs altering the state in the
    // same way.
    EXPECT_EQ(open, moving);
}

}  // namespace
}  // namespace ostinar
