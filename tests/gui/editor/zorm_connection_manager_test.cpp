// The editor's connection manager on a real plug-in instance: rack slot
// changes, from the GUI thread or any other, make the jack menus list the
// jacks then on the panel; the joystick outputs' targets reach the keyboard
// panel's name displays; and the toolbar's cable settings reach the patch
// panel's cables.
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/editor/control_ids.h"
#include "gui/editor/zorm_connection_manager.h"
#include "gui/editor/zorm_panel.h"
#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/a_cable_output.h"
#include "gui/toolkit/a_display.h"
#include "gui/toolkit/cable_filter.h"
#include "gui/toolkit/cable_value.h"
#include "platform/widgetkit/option_menu.h"
#include "tests/gui/editor/panel_rig.h"

namespace ostinar {
namespace {

using Kind = CableConnectionManager::MenuKind;

// Cable parameters of the instrument (their values name output jacks).
constexpr int kCutoffIn = 600;
constexpr int kPanIn = 610;
constexpr int kPitchIn = 620;
constexpr int kTriggerIn = 700;

class ZormConnectionManagerTest : public test::PanelRig {
protected:
    ZormConnectionManager& manager() { return *editor().getConnectionManager(); }
    ACableInput* input(int id, const std::string& name, const std::string& module, int family = kSignalJack) {
        auto* jack = editor().getPanel()->add(
            std::make_unique<ACableInput>(gui().jackStyle(2), &interface(), id, name, family));
        manager().registerInput(jack, module);
        return jack;
    }
    ACableOutput* output(int id, const std::string& name, const std::string& module) {
        auto* jack = editor().getPanel()->add(
            std::make_unique<ACableOutput>(gui().jackStyle(3), &interface(), id, name, kSignalJack));
        manager().registerOutput(jack, module);
        return jack;
    }
    // The modules the Connect part of the input's menu offers.
    std::vector<std::string> offeredModules(ACableInput* jack) {
        manager().openInputMenu(jack);
        const COptionMenu* connect = manager().getMenu(Kind::kSignalInput)->getEntry(0)->getSubmenu();
        std::vector<std::string> out;
        for (int i = 0; i < connect->getNbEntries(); ++i) out.push_back(connect->getEntry(i)->getTitle());
        return out;
    }
    // Of those, the two the test's rack slot exchanges (the panels offer
    // their own modules beside them, named apart from these).
    std::vector<std::string> offeredRackModules(ACableInput* jack) {
        std::vector<std::string> out;
        for (const std::string& module : offeredModules(jack))
            if (module == "Env 3" || module == "Test noise") out.push_back(module);
        return out;
    }
};

TEST_F(ZormConnectionManagerTest, TheEditorHandsItsManagerToTheInterfaceForEachOpening) {
    ZormConnectionManager* first = &manager();
    EXPECT_EQ(interface().getConnectionManager(), first);
    EXPECT_EQ(interface().getZormConnectionManager(), first);
    close();
    EXPECT_EQ(editor().getConnectionManager(), nullptr);
    open();
    ASSERT_NE(editor().getConnectionManager(), nullptr);
    EXPECT_EQ(interface().getZormConnectionManager(), editor().getConnectionManager());
}

TEST_F(ZormConnectionManagerTest, AfterARackSlotChangeAJackMenuListsTheNewModuleAndNotTheOldOne) {
    ACableInput* vca = input(kCutoffIn, "In", "VCA");
    ACableOutput* envelope = output(60, "Out", "Env 3");
    ACableOutput* noise = output(70, "White", "Test noise");
    // What a rack does to the jacks of the module leaving and the one arriving.
    const auto show = [&](ACableOutput* arriving, ACableOutput* leaving) {
        arriving->setActive(true);
        leaving->setActive(false);
    };
    struct Case {
        int slot;
        bool fromOtherThread;
    };
    const Case cases[] = {{412, false}, {415, true}, {416, false}, {423, true}};
    bool noiseShown = false;
    noise->setActive(false);
    ASSERT_EQ(offeredRackModules(vca), (std::vector<std::string>{"Env 3"}));
    for (const Case& c : cases) {
        noiseShown = !noiseShown;
        if (noiseShown) {
            show(noise, envelope);
        } else {
            show(envelope, noise);
        }
        const std::vector<std::string> before = offeredModules(vca);
        if (c.fromOtherThread) {
            std::thread([&] { plugin->setParameter(c.slot, 2.0f); }).join();
            // Left in the mailbox: the menu is still the one built before.
            EXPECT_EQ(offeredModules(vca), before) << c.slot;
            idle();
        } else {
            interface().setParameter(c.slot, 1.0f);
        }
        EXPECT_EQ(offeredRackModules(vca), (std::vector<std::string>{noiseShown ? "Test noise" : "Env 3"}))
            << c.slot;
    }
    // Any other parameter leaves the built menus alone.
    show(envelope, noise);
    const std::vector<std::string> cached = offeredModules(vca);
    interface().setParameter(411, 0.5f);
    interface().setParameter(kPanIn, -1.0f);
    EXPECT_EQ(offeredModules(vca), cached);
}

TEST_F(ZormConnectionManagerTest, EachJoystickDisplayNamesTheHighestNumberedInputItsOutputDrives) {
    input(kCutoffIn, "Cutoff", "VCF 1");
    input(kPanIn, "Pan", "VCA");
    input(kPitchIn, "Pitch", "Osc 2");
    input(kTriggerIn, "Gate", "Env 1", kTriggerJack);
    std::vector<ADisplay*> displays;
    for (int n = 1; n <= ZormGuiInterface::kCableNameDisplays; ++n) {
        displays.push_back(editor().getPanel()->add(std::make_unique<ADisplay>(nullptr, "", false)));
        gui().setCableNameDisplay(n, displays.back());
    }
    using Patch = std::vector<std::pair<int, int>>;
    struct Case {
        Patch patch;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {{}, {"", "", "", ""}},
        {{{kCutoffIn, 117}, {kPitchIn, 117}}, {"Pitch", "", "", ""}},
        {{{kPitchIn, 117}, {kCutoffIn, 117}}, {"Pitch", "", "", ""}},
        {{{kPanIn, 118}, {kCutoffIn, 120}, {kPitchIn, 119}}, {"", "Pan", "Pitch", "Cutoff"}},
        // Only the ordinary signal inputs count, and only the four joystick outputs.
        {{{kTriggerIn, 117}, {kPanIn, 116}, {kCutoffIn, 121}}, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        for (int id : {kCutoffIn, kPanIn, kPitchIn, kTriggerIn})
            interface().setParameter(id, kCableUnplugged);
        for (auto [in, out] : c.patch) interface().setParameter(in, cableValueOf(out));
        for (ADisplay* d : displays) d->setText("stale");
        manager().publishCableNames();
        std::vector<std::string> shown;
        for (ADisplay* d : displays) shown.push_back(d->getText());
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(ZormConnectionManagerTest, PublishingTheSameNamesAgainRedrawsNoDisplay) {
    input(kPanIn, "Pan", "VCA");
    auto* display = editor().getPanel()->add(std::make_unique<ADisplay>(nullptr, "", false));
    gui().setCableNameDisplay(2, display);
    interface().setParameter(kPanIn, cableValueOf(118));
    manager().publishCableNames();
    EXPECT_EQ(display->getText(), "Pan");
    // What a paint does: everything drawn is clean afterwards.
    for (int i = 0; i < 3; ++i) idle();
    ASSERT_TRUE(display->isClean());
    manager().publishCableNames();
    EXPECT_TRUE(display->isClean());
    interface().setParameter(kPanIn, kCableUnplugged);
    manager().publishCableNames();
    EXPECT_EQ(display->getText(), "");
    EXPECT_FALSE(display->isClean());
}

TEST_F(ZormConnectionManagerTest, TheToolbarsCableSettingsReachThePatchPanelsCables) {
    ZormPanel& panel = *editor().getPanel();
    const std::pair<float, double> tensions[] = {{0.0f, 2.5}, {0.5f, 3.59375}, {1.0f, 20.0}};
    for (auto [control, tension] : tensions) {
        interface().setParameter(control::kCableTension, control);
        EXPECT_DOUBLE_EQ(panel.getCableTension(), tension) << control;
        EXPECT_NEAR(interface().getParameter(control::kCableTension), control, 1e-6) << control;
    }
    // Colours 1..5 (red, yellow, green, blue, white) are the toolbar's entries 1..5.
    for (int entry = 1; entry <= 5; ++entry) {
        gui().showCables(entry, false);
        EXPECT_EQ(panel.getView().getFilter().getHiddenMask(), CableFilter::colourBit(entry)) << entry;
        gui().showCables(entry, true);
        EXPECT_EQ(panel.getView().getFilter().getHiddenMask(), 0u) << entry;
    }
    gui().setNewtonMode(false);
    EXPECT_FALSE(panel.getView().getPhysics().newton);
    gui().setNewtonMode(true);
    EXPECT_TRUE(panel.getView().getPhysics().newton);
}

}  // namespace
}  // namespace ostinar
