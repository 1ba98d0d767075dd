// The keyboard panel on a real plug-in instance: its controls where the
// tables put them, each showing its own parameter; the followers' note names
// and the voice counts; the filter-input lamps following their cables (on
// the GUI thread, at the editor's idle for changes made elsewhere); notes
// played from the on-screen keyboard reaching the plug-in; the pitch wheel
// springing back; the begin and end of an edit around a knob's or a
// slider's drag, and no switch heard by the host; the version zone.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "gui/editor/keyboard_panel_table.h"
#include "gui/editor/note_names.h"
#include "gui/editor/version_box.h"
#include "gui/editor/zorm_keyboard_panel.h"
#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/a_keyboard.h"
#include "gui/toolkit/a_lamp.h"
#include "gui/toolkit/cable_connection_manager.h"
#include "plugin/params/parameter_ids.h"
#include "plugin/params/parameter_names.h"
#include "tests/gui/editor/panel_rig.h"

namespace ostinar {
namespace {

using test::PanelRig;

constexpr int kTop = 1013;  // the keyboard panel's y in the patch panel

class KeyboardPanelTest : public PanelRig {
protected:
    ZormKeyboardPanel& panel() { return *root().getKeyboardPanel(); }
    static void waitPastLampHold() {
        std::this_thread::sleep_for(std::chrono::milliseconds(ALamp::kHoldMs + 30));
    }
};

TEST_F(KeyboardPanelTest, ControlsSitWhereTheTablesPutThemAndShowTheirOwnParameter) {
    struct Case {
        int id;
        int x, y, width, height;  // keyboard panel coordinates
        int positions;            // selects: their label count
        bool yAxis;
    };
    const Case cases[] = {
        {243, 115, 191, 23, 75, 0, false},                 // pitch-bend wheel
        {param::FREQ_FILTRE3, 932, 48, 44, 45, 0, false},  // cutoff 3
        {param::PAD_Y(2), 754, 51, 84, 81, 0, true},       // joystick 2
        {param::NIVEAU_SUSTAIN_VCA(2), 504, 88, 26, 57, 0, false},
        {param::PENTE_SUIVIT(2), 224, 18, 44, 45, 0, false},  // second follower's column
        {param::SEUIL_SUIVIT(4), 375, 75, 18, 11, 128, false},
        {param::PIVOT_SUIVIT(1), 168, 63, 18, 11, 128, false},
        {param::SEUIL_SUP_TRIG(3), 317, 87, 18, 11, 128, false},
        {param::PITCH_BEND_SUIVIT(2), 220, 114, 31, 34, 0, false},
        {param::PORTAMENTO_SUIVIT(4), 389, 114, 34, 34, 0, false},
        {param::LEGATO, 36, 124, 21, 21, 0, false},
        {param::POLYPHONIE, 46, 76, 54, 27, 0, false},
        {param::CHOIX_NBR_POLYPHONIE, 101, 87, 18, 11, 14, false},
        {param::PORTAMENTO_ON, 65, 250, 30, 14, 0, false},
        {param::DETUNE_VOIES, 65, 123, 27, 24, 0, false},
        {param::TUNE_GENERAL, 586, 89, 44, 45, 0, false},
    };
    for (const Case& c : cases) {
        AComponent* w = at(c.x + c.width / 2, kTop + c.y + c.height / 2);
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_EQ(w->bounds(), CRect(c.x, c.y, c.x + c.width, c.y + c.height)) << c.id;
        for (float v : {0.0f, 1.0f}) {
            plugin->setParameter(c.id, v);
            const std::optional<float> shown = shownValue(w, c.positions, c.yAxis);
            ASSERT_TRUE(shown.has_value()) << c.id;
            EXPECT_NEAR(*shown, expectedShown(interface().getParameter(c.id), c.positions), 1e-6) << c.id;
        }
    }
    // The keyboard fills its rectangle.
    auto* keys = dynamic_cast<AKeyboard*>(at(207 + 388, kTop + 167 + 61));
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->bounds(), CRect(207, 167, 207 + 776, 167 + 122));
    EXPECT_EQ(gui().getKeyboard(), keys);
}

TEST_F(KeyboardPanelTest, FollowerSelectsNameMidiNotesAndTheVoiceSelectEndsAt16And32) {
    const std::pair<int, const char*> names[] = {{0, "C-2"},  {3, "D#-2"}, {11, "B-2"}, {12, "C-1"},
                                                 {24, "C0"},  {60, "C3"},  {69, "A3"},  {126, "F#8"},
                                                 {127, "G8"}, {61, "C#3"}, {70, "A#3"}};
    for (auto [note, name] : names) EXPECT_STREQ(kNoteNames[static_cast<std::size_t>(note)], name) << note;
    const auto voices = keyboard_panel::voiceLabels();
    ASSERT_EQ(voices.size(), 14u);
    EXPECT_STREQ(voices[0], "1");
    EXPECT_STREQ(voices[12], "16");
    EXPECT_STREQ(voices[13], "32");
    // A threshold select at note 69 stands on position 69 of 128.
    plugin->setParameter(param::SEUIL_SUIVIT(1), 69.0f / 127.0f);
    auto* select = dynamic_cast<ASelect*>(at(168 + 9, kTop + 75 + 5));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->position(), 69);
}

TEST_F(KeyboardPanelTest, EachFilterInputLampFollowsItsCableAndStaysLitForItsHold) {
    const int saw = 3;  // any output jack
    for (int filter = 0; filter < 3; ++filter) {
        const int input = ZormKeyboardPanel::kFilterInputs[filter];
        plugin->setParameter(input, static_cast<float>(saw));
        for (int other = 0; other < 3; ++other)
            EXPECT_EQ(panel().inputLamp(other)->getLit(), other == filter ? 1 : 0) << input << " " << other;
        plugin->setParameter(input, -1.0f);
        idle();
        EXPECT_EQ(panel().inputLamp(filter)->shownFrame(), 1) << "held for " << ALamp::kHoldMs << " ms";
        waitPastLampHold();
        idle();
        EXPECT_EQ(panel().inputLamp(filter)->shownFrame(), 0) << input;
    }
    // The lamp at (901, 33) is filter 2's.
    EXPECT_EQ(at(901 + 8, kTop + 33 + 7), panel().inputLamp(1));
}

TEST_F(KeyboardPanelTest, ACableChangedOnAnotherThreadLightsTheLampAtTheNextIdle) {
    std::thread([this] { plugin->setParameter(param::INPUT_FILTRE2, 3.0f); }).join();
    EXPECT_EQ(panel().inputLamp(1)->getLit(), 0) << "no widget is touched off the GUI thread";
    idle();
    EXPECT_EQ(panel().inputLamp(1)->getLit(), 1);
    EXPECT_EQ(panel().inputLamp(0)->getLit(), 0);
}

TEST_F(KeyboardPanelTest, LampsShowThePatchTheyOpenOn) {
    close();
    plugin->setParameter(param::INPUT_FILTRE3, 5.0f);
    open();
    EXPECT_EQ(panel().inputLamp(0)->getLit(), 0);
    EXPECT_EQ(panel().inputLamp(2)->getLit(), 1);
}

// The x of a key's lower half, where white keys are pressed.
int whiteKeyX(int key) {
    for (int x = 0; x < 776; ++x)
        if (AKeyboard::keyAt(x, 110) == key) return x + 3;
    return -1;
}

TEST_F(KeyboardPanelTest, ADragOverTheKeyboardPlaysNotesThatThePluginEchoesOnTheKeys) {
    AKeyboard* keys = gui().getKeyboard();
    ASSERT_NE(keys, nullptr);
    const int c3 = 24;  // note 60
    const int d3 = 26;
    const int y = kTop + 167 + 110;
    root().mouseDown(207 + whiteKeyX(c3), y, 1);
    idle();
    EXPECT_TRUE(keys->isKeyDown(c3));
    EXPECT_TRUE(editor().isKeyShownDown(c3));
    root().mouseDragged(207 + whiteKeyX(d3), y, 1);
    idle();
    EXPECT_FALSE(keys->isKeyDown(c3));
    EXPECT_TRUE(keys->isKeyDown(d3));
    root().mouseUp(207 + whiteKeyX(d3), y, 1);
    idle();
    for (int k = 0; k < AKeyboard::kKeys; ++k) EXPECT_FALSE(keys->isKeyDown(k)) << k;
}

TEST_F(KeyboardPanelTest, NotesFromElsewhereLightTheKeysAtTheNextIdle) {
    AKeyboard* keys = gui().getKeyboard();
    std::thread([this] { plugin->playNote(36 + 30, 100, 0); }).join();
    EXPECT_FALSE(keys->isKeyDown(30));
    idle();
    EXPECT_TRUE(keys->isKeyDown(30));
    plugin->playNote(36 + 30, 0, 0);
    idle();
    EXPECT_FALSE(keys->isKeyDown(30));
}

TEST_F(KeyboardPanelTest, ThePitchWheelSpringsBackToTheCentreAndTheModulationWheelStays) {
    for (int id : {243, 244}) {
        const int x = (id == 243 ? 115 : 152) + 11;
        const int y = kTop + 191 + 37;
        const float before = plugin->getParameter(id);
        root().mouseDown(x, y, 1);
        root().mouseDragged(x, y - 60, 1);
        root().mouseUp(x, y - 60, 1);
        const float moved = plugin->getParameter(id);
        EXPECT_GT(moved, before + 0.4f) << id;
        std::this_thread::sleep_for(std::chrono::milliseconds(keyboard_panel::kPitchBendSpringMs + 20));
        idle();
        idle();
        if (id == 243) {
            EXPECT_FLOAT_EQ(plugin->getParameter(id), 0.5f);
        } else {
            EXPECT_FLOAT_EQ(plugin->getParameter(id), moved);
        }
    }
}

// The switches under `panel`, at any depth, whose parameter the host lists.
void collectHeardSwitches(const APanel& panel, std::vector<int>& out) {
    for (int i = 0; i < panel.childCount(); ++i) {
        AComponent* child = panel.childAt(i);
        if (const auto* inner = dynamic_cast<const APanel*>(child)) collectHeardSwitches(*inner, out);
        if (const auto* toggle = dynamic_cast<const ASwitch*>(child);
            toggle && isHostParameter(toggle->getParameterId()))
            out.push_back(toggle->getParameterId());
    }
}

// A knob or a slider brackets its drag with the begin and end of an edit, so
// that a host in touch mode holds the parameter for as long as the drag
// lasts. A switch sends neither; and every switch of the editor drives a
// parameter the host does not list, so the host hears nothing of it.
TEST_F(KeyboardPanelTest, KnobsAndSlidersBracketTheirDragsWithAnEditAndSwitchesAreNotHeard) {
    struct Case {
        const char* what;
        int id;
        int x, y, width, height;  // keyboard panel coordinates
        bool dragged;             // else clicked
    };
    const Case cases[] = {
        {"knob", param::FREQ_FILTRE3, 932, 48, 44, 45, true},
        {"slider", param::NIVEAU_SUSTAIN_VCA(2), 504, 88, 26, 57, true},
        {"switch", param::PORTAMENTO_ON, 65, 250, 30, 14, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int x = c.x + c.width / 2;
        const int y = kTop + c.y + c.height / 2;
        const float before = plugin->getParameter(c.id);
        // Upwards raises the value: a control already high is dragged down.
        const int endY = before < 0.5f ? y - 12 : y + 12;
        host.clearRecords();
        root().mouseDown(x, y, 1);
        if (c.dragged) {
            root().mouseDragged(x, y + (endY - y) / 2, 1);
            root().mouseDragged(x, endY, 1);
        }
        root().mouseUp(x, c.dragged ? endY : y, 1);
        EXPECT_NE(plugin->getParameter(c.id), before) << "the control reached its parameter";
        const auto automations = host.automations();
        EXPECT_EQ(std::any_of(automations.begin(), automations.end(),
                              [&c](const Vst2HostCallback::Automation& a) { return a.index == c.id; }),
                  c.dragged);
        const std::vector<VstInt32> bracket =
            c.dragged ? std::vector<VstInt32>{c.id} : std::vector<VstInt32>{};
        EXPECT_EQ(host.beginEdits(), bracket);
        EXPECT_EQ(host.endEdits(), bracket);
    }
    std::vector<int> heardSwitches;
    collectHeardSwitches(root(), heardSwitches);
    EXPECT_EQ(heardSwitches, std::vector<int>{});
}

TEST_F(KeyboardPanelTest, OnlyTheVersionZoneOpensTheVersionBox) {
    const std::pair<int, int> outside[] = {{885, 130}, {976, 130}, {930, 114}, {930, 145}};
    for (auto [x, y] : outside) {
        click(x, kTop + y);
        EXPECT_TRUE(panel().lastVersionText().empty()) << x << "," << y;
    }
    const std::pair<int, int> inside[] = {{886, 115}, {975, 144}, {930, 130}};
    for (auto [x, y] : inside) {
        click(x, kTop + y);
        EXPECT_EQ(panel().lastVersionText(), versionBoxText(buildStamp(), 64)) << x << "," << y;
    }
}

TEST_F(KeyboardPanelTest, JoystickDisplaysNameTheirTargetsAtEveryTwelfthIdle) {
    CableConnectionManager* manager = interface().getConnectionManager();
    ASSERT_NE(manager, nullptr);
    // A signal input as the front panel registers its jacks.
    auto vca = std::make_unique<ACableInput>(gui().jackStyle(0), &interface(), param::INPUT_VCA(1),
                                             "VCA 1 Input", kSignalJack);
    manager->registerInput(vca.get(), "VCA");
    struct Step {
        float cable;       // what joystick 1 X's target holds
        const char* text;  // display 1 after the next twelve idles
    };
    const Step steps[] = {{117.0f, "VCA 1 Input"}, {-1.0f, ""}, {118.0f, ""}};
    std::string shown = panel().cableNameDisplay(1)->getText();
    EXPECT_EQ(shown, "");
    for (const Step& step : steps) {
        plugin->setParameter(param::INPUT_VCA(1), step.cable);
        for (int i = 1; i < ZormKeyboardPanel::kIdlesPerNamePublish; ++i) {
            idle();
            EXPECT_EQ(panel().cableNameDisplay(1)->getText(), shown) << step.cable << " idle " << i;
        }
        idle();
        shown = panel().cableNameDisplay(1)->getText();
        EXPECT_EQ(shown, step.text) << step.cable;
    }
    // Joystick 1 Y (output 118) now drives it: display 2.
    EXPECT_EQ(panel().cableNameDisplay(2)->getText(), "VCA 1 Input");
    // The jack goes with the editor it was registered in.
    vca.reset();
    close();
}

// Run under the address sanitizer, this finds any control, style, label
// array, page or menu-only jack the panels leave behind or free too early.
TEST_F(KeyboardPanelTest, ManyOpeningsAndClosesLeaveNothingBehind) {
    for (int round = 0; round < 40; ++round) {
        plugin->setParameter(param::CHORUS_PHASER_SELECT, static_cast<float>(round % 2));
        plugin->setParameter(param::INPUT_FILTRE1, round % 3 == 0 ? 3.0f : -1.0f);
        idle();
        click(930, kTop + 130);
        close();
        std::thread([this, round] {
            plugin->setParameter(param::CHORUS_PHASER_SELECT, (round + 1) % 2);
        }).join();
        open();
        ASSERT_NE(editor().getPanel(), nullptr);
        EXPECT_EQ(panel().inputLamp(0)->getLit(), round % 3 == 0 ? 1 : 0) << round;
    }
    EXPECT_EQ(ZormGuiInterface::instanceCount(), 1);
}

TEST(VersionBoxText, NamesVersionBuildWordSizeRevisionDateAndTime) {
    const BuildStamp stamp{"1.2.3", "45", "0123abcd", "Dec 17 2026", "16:10:29"};
    EXPECT_EQ(versionBoxText(stamp, 64), "1.2.3 45   64-bit\n\"0123abcd\"\n(Dec 17 2026 / 16:10:29)");
    EXPECT_EQ(versionBoxText(stamp, 32), "1.2.3 45   32-bit\n\"0123abcd\"\n(Dec 17 2026 / 16:10:29)");
    // This build's stamp: three dotted numbers.
    const std::string& version = buildStamp().version;
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
}

}  // namespace
}  // namespace ostinar
