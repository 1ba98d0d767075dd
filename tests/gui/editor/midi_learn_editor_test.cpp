// MIDI learn through the editor on a real plug-in instance: the toolbar's
// learn menu and button, a knob pressed while learning, the learn window it
// opens and what its widgets do to the tie, and the configuration file the
// learned tie is saved in. The name prompt and alerts are answered by the
// test in place of JUCE's windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "controlmap/control_map.h"
#include "controlmap/control_map_state.h"
#include "gui/editor/control_ids.h"
#include "gui/editor/learn_dialogs.h"
#include "gui/editor/midi_learn_window.h"
#include "gui/editor/window_height.h"
#include "gui/editor/zorm_bar.h"
#include "gui/editor/zorm_panel.h"
#include "gui/toolkit/a_display.h"
#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/a_knob.h"
#include "gui/toolkit/a_slider.h"
#include "gui/toolkit/bitmap_cache.h"
#include "gui/toolkit/styles.h"
#include "platform/widgetkit/buttons.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/events.h"
#include "platform/widgetkit/option_menu.h"
#include "tests/gui/editor/editor_fixture.h"
#include "engine/engine_constants.h"

namespace ostinar {
namespace {

using test::EditorRig;

constexpr int kLearned = 12;
constexpr int kBlocksToSettle = 1000;

// Answers the learn menu's dialogs at once, as the test set them up.
struct ScriptedLearnDialogs {
    // Keep the name prompt's answer for the test to give later.
    bool hold = false;
    LearnMenuDialogs::NameAnswer heldName;
    std::deque<juce::String> names;
    bool confirmAnswer = true;
    std::vector<std::string> messages;
};
ScriptedLearnDialogs script;

class ForwardingDialogs final : public LearnMenuDialogs {
public:
    void askConfigurationName(NameAnswer answer) override {
        if (script.hold) {
            script.heldName = std::move(answer);
            return;
        }
        if (script.names.empty()) {
            answer(false, {});
            return;
        }
        const juce::String name = script.names.front();
        script.names.pop_front();
        answer(true, name);
    }
    void showMessage(const juce::String& title, const juce::String& text) override {
        script.messages.push_back(title.toStdString() + ": " + text.toStdString());
    }
    void confirm(const juce::String&, const juce::String&, ConfirmAnswer answer) override {
        answer(script.confirmAnswer);
    }
};

std::vector<std::string> titles(const COptionMenu* menu) {
    std::vector<std::string> out;
    for (int k = 0; k < menu->getNbEntries(); ++k) {
        const CMenuItem* item = menu->getEntry(k);
        out.push_back(item->isSeparator() ? "-" : item->getTitle() + (item->isChecked() ? " *" : ""));
    }
    return out;
}

class MidiLearnEditorTest : public EditorRig {
protected:
    void SetUp() override {
        EditorRig::SetUp();
        script = {};
        setLearnDialogsFactory([](bool, juce::Component*) -> std::unique_ptr<LearnMenuDialogs> {
            return std::make_unique<ForwardingDialogs>();
        });
    }
    void TearDown() override {
        setLearnDialogsFactory(nullptr);
        EditorRig::TearDown();
        knobStyle.reset();
    }

    void openEditor() {
        create();
        // Bitmaps live while an editor keeps the cache: the knobs' strip is
        // fetched for each instance's editor.
        knobStyle = std::make_unique<KnobStyle>(getBitmap(6001), 44, 42, 64, false);
        plugin->resume();
        open();
        idle();
    }
    ZormBar& bar() { return *editor().getToolbar(); }
    ControlMapState& maps() { return plugin->controlMaps().state(); }
    // A click at a point of the editor's window.
    void click(int x, int y) {
        CPoint where(x, y);
        editor().getFrame()->onMouseDown(where, kLButton);
        editor().getFrame()->onMouseUp(where, 0);
    }
    // A click on a component of the patch panel, at its middle.
    void clickOn(AComponent& c) {
        const int scroll = editor().getAFrame()->getScrollOffset();
        click(c.absoluteX(false) + c.getWidth() / 2,
              c.absoluteY(false) + c.getHeight() / 2 - scroll + window::kToolbarHeight);
    }
    void chooseLearnEntry(int entry) { bar().getLearnMenu()->reportChoice(bar().getLearnMenu(), entry); }
    // A knob for the learned parameter on the patch panel, in the band shown.
    AKnob& placeKnob(int x, int y) {
        auto* knob = editor().getPanel()->add(
            std::make_unique<AKnob>(knobStyle.get(), &interface(), kLearned, -1, true));
        knob->setPosition(x, y);
        return *knob;
    }
    void sendCc(int number, int value) {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof(VstMidiEvent);
        event.midiData[0] = static_cast<char>(0xB0);
        event.midiData[1] = static_cast<char>(number);
        event.midiData[2] = static_cast<char>(value);
        VstEvents list{};
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&event);
        plugin->processEvents(&list);
        // A callback of no frames: the controller takes effect, as at the start of a block.
        renderBlocks(0);
    }
    void renderBlocks(int blocks) {
        std::vector<float> left(static_cast<std::size_t>(blocks * kBlockSize)), right(left);
        float* outputs[2] = {left.data(), right.data()};
        plugin->processReplacing(nullptr, outputs, blocks * kBlockSize);
    }
    AMidiLearnPanel& learnPanel() { return *interface().getLearnWindow()->getPanel(); }

    std::unique_ptr<KnobStyle> knobStyle;
};

TEST_F(MidiLearnEditorTest, LearnsAControllerForAKnobSavesItAndTheControllerThenMovesTheKnob) {
    openEditor();
    script.names = {"Live"};
    chooseLearnEntry(LearnMenuSupport::kNewConfig);
    EXPECT_EQ(
        titles(bar().getLearnMenu()),
        (std::vector<std::string>{"New Config", "Save Config As", "Delete Current Config", "-", "Live *"}));
    AKnob& knob = placeKnob(100, 400);
    click(840, 12);  // the learn button
    EXPECT_TRUE(maps().learnMode());
    EXPECT_EQ(bar().getLearnButton()->getValue(), 1.0f);

    clickOn(knob);
    AMidiLearnWindow* window = interface().getLearnWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(editor().getPanel()->getPopup(), window);
    EXPECT_EQ(maps().learnParameter(), kLearned);
    EXPECT_EQ(learnPanel().getStatus()->getText(), "UNASSIGNED");

    sendCc(21, 100);
    idle();
    EXPECT_EQ(maps().controllerOf(kLearned), 21);
    EXPECT_EQ(maps().typeOf(kLearned), kControllerTypeCc);
    idle();  // the window follows the tie at its idle
    EXPECT_EQ(learnPanel().getStatus()->getText(), "ASSIGNED");
    EXPECT_EQ(learnPanel().getCcChoice()->getIndex(), 21);

    click(840, 12);  // learning off closes the window
    EXPECT_FALSE(maps().learnMode());
    EXPECT_EQ(editor().getPanel()->getPopup(), nullptr);
    idle();
    EXPECT_EQ(interface().getLearnWindow(), nullptr);

    for (int value : {127, 0, 64}) {
        sendCc(21, value);
        renderBlocks(kBlocksToSettle);
        idle();
        EXPECT_NEAR(plugin->getParameter(kLearned), value / 127.0f, 1e-4f) << value;
        EXPECT_EQ(knob.getFrameIndex(), frameFromValue(plugin->getParameter(kLearned), 64)) << value;
    }

    close();
    plugin.reset();  // the last instance writes the configurations
    ControlMap saved(-1, {});
    saved.loadFromFile(juce::File(juce::String((dataFolder() / "control" / "Live.xml").string())));
    EXPECT_EQ(saved.controllerOf(kLearned), 21);
    EXPECT_EQ(saved.typeOf(kLearned), kControllerTypeCc);

    // A new instance selects the saved configuration and CC 21 drives the knob again.
    openEditor();
    AKnob& again = placeKnob(100, 400);
    sendCc(21, 127);
    renderBlocks(kBlocksToSettle);
    idle();
    EXPECT_NEAR(plugin->getParameter(kLearned), 1.0f, 1e-4f);
    EXPECT_EQ(again.getFrameIndex(), 63);
}

// The window's widgets clicked through the editor's window: the choice that
// shares its place with another takes the click only while it is enabled.
TEST_F(MidiLearnEditorTest, TheWindowsChoicesAndButtonsRetieTheParameter) {
    openEditor();
    maps().createConfiguration("Live");
    AKnob& knob = placeKnob(100, 700);
    click(840, 12);
    clickOn(knob);
    ASSERT_NE(interface().getLearnWindow(), nullptr);
    AMidiLearnPanel& panel = learnPanel();
    EXPECT_EQ(panel.getLongName(), interface().longName(kLearned).substr(0, 63));

    enum class Act { Cc, Msb, Lsb, Nrpn, Learn };
    struct Step {
        const char* what;
        Act act;
        int index;
        int type, controller;  // the tie afterwards (controller -1: none)
        const char* status;
        bool msbPlace;  // the shared place shows the MSB choice
        int nrpn;
    };
    const Step steps[] = {
        {"CC 5", Act::Cc, 5, kControllerTypeCc, 5, "ASSIGNED", false, 0},
        {"NRPN keeps the number", Act::Nrpn, 0, kControllerTypeNrpn, 5, "ASSIGNED", true, 1},
        {"MSB 2 over 5 is NRPN 261", Act::Msb, 2, kControllerTypeNrpn, 389, "ASSIGNED", true, 1},
        {"LSB 7 keeps MSB 2", Act::Lsb, 7, kControllerTypeNrpn, 128 + 256 + 7, "ASSIGNED", true, 1},
        {"back to CC keeps the number", Act::Nrpn, 0, kControllerTypeCc, 128 + 256 + 7, "ASSIGNED", false, 0},
        {"CC 119, the last", Act::Cc, 119, kControllerTypeCc, 119, "ASSIGNED", false, 0},
        {"the learn button unties", Act::Learn, 0, kControllerTypeNone, -1, "UNASSIGNED", false, 0},
    };
    AFrame* frame = editor().getAFrame();
    const auto clickAt = [&](AComponent* c) { clickOn(*c); };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        switch (s.act) {
            case Act::Cc:
            case Act::Msb: {
                clickAt(panel.getCcChoice());  // the shared place
                AChoice* expected = s.act == Act::Cc ? panel.getCcChoice() : panel.getMsbChoice();
                ASSERT_EQ(frame->getOptionMenu(), expected->getMenu());
                expected->getMenu()->reportChoice(expected->getMenu(), s.index);
                break;
            }
            case Act::Lsb:
                clickAt(panel.getLsbChoice());
                ASSERT_EQ(frame->getOptionMenu(), panel.getLsbChoice()->getMenu());
                panel.getLsbChoice()->getMenu()->reportChoice(panel.getLsbChoice()->getMenu(), s.index);
                break;
            case Act::Nrpn:
                clickAt(panel.getNrpnToggle());
                break;
            case Act::Learn:
                clickAt(panel.getLearnButton());
                break;
        }
        EXPECT_EQ(maps().typeOf(kLearned), s.type);
        EXPECT_EQ(maps().controllerOf(kLearned), s.controller);
        EXPECT_EQ(panel.getStatus()->getText(), s.status);
        EXPECT_EQ(panel.getMsbChoice()->isShown(), s.msbPlace);
        EXPECT_EQ(panel.getCcChoice()->isShown(), !s.msbPlace);
        EXPECT_EQ(panel.getNrpnToggle()->getState(), s.nrpn);
        EXPECT_EQ(panel.getLearnButton()->getState(), 0) << "released";
    }

    // The range sliders edit the tie's range, which is no part of the preset.
    clickAt(panel.getCcChoice());
    panel.getCcChoice()->getMenu()->reportChoice(panel.getCcChoice()->getMenu(), 9);
    bar().update(test::fakeNowMs);
    ASSERT_FALSE(bar().isModified());
    panel.getMinSlider()->setValue(0.25f);
    panel.getMaxSlider()->setValue(0.5f);
    EXPECT_EQ(maps().rangeMin(kControllerTypeCc, 9, kLearned), 0.25f);
    EXPECT_EQ(maps().rangeMax(kControllerTypeCc, 9, kLearned), 0.5f);
    EXPECT_FALSE(bar().isModified());

    // The close button hides the window; learn mode stays on without a parameter.
    clickAt(interface().getLearnWindow()->getCloseButton());
    EXPECT_EQ(editor().getPanel()->getPopup(), nullptr);
    EXPECT_EQ(maps().learnParameter(), -1);
    EXPECT_TRUE(maps().learnMode());
    idle();
}

TEST_F(MidiLearnEditorTest, TheWindowOpensBesideTheKnobAwayFromTheFarEdges) {
    openEditor();
    maps().createConfiguration("Live");
    click(840, 12);
    struct Case {
        int x, y;          // the knob on the patch panel
        int wantX, wantY;  // the window's corner there
    };
    const int w = LearnPanel::kWidth + 8, h = LearnPanel::kHeight + 20;
    const Case cases[] = {
        {100, 700, 100 + 44, 700 - h},
        {600, 700, 600 - w, 700 - h},
        {500, 800, 500 + 44, 800 - h},
    };
    for (const Case& c : cases) {
        AKnob& knob = placeKnob(c.x, c.y);
        clickOn(knob);
        AMidiLearnWindow* window = interface().getLearnWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->getX(), c.wantX) << c.x;
        EXPECT_EQ(window->getY(), c.wantY) << c.y;
        EXPECT_EQ(editor().getPanel()->getPopup(), window) << "the new window replaced the old one";
        idle();
    }
}

TEST_F(MidiLearnEditorTest, TheToolbarMenuShowsRefusalsAndSelectsConfigurations) {
    openEditor();
    script.names = {"A", "B", "A"};
    chooseLearnEntry(LearnMenuSupport::kNewConfig);
    chooseLearnEntry(LearnMenuSupport::kNewConfig);
    chooseLearnEntry(LearnMenuSupport::kSaveConfigAs);
    EXPECT_EQ(script.messages,
              (std::vector<std::string>{"Error: could not add configuration, already exists"}));
    EXPECT_EQ(titles(bar().getLearnMenu()).back(), "B *");
    click(840, 12);
    ASSERT_TRUE(maps().learnMode());
    chooseLearnEntry(LearnMenuSupport::kFirstConfiguration);
    EXPECT_EQ(maps().current()->getName(), "A");
    EXPECT_FALSE(maps().learnMode());
    EXPECT_EQ(bar().getLearnButton()->getValue(), 0.0f) << "the button follows learn mode";
    EXPECT_EQ(
        titles(bar().getLearnMenu()),
        (std::vector<std::string>{"New Config", "Save Config As", "Delete Current Config", "-", "A *", "B"}));
    script.confirmAnswer = true;
    chooseLearnEntry(LearnMenuSupport::kDeleteCurrentConfig);
    EXPECT_EQ(maps().configurationCount(), 1);
    chooseLearnEntry(LearnMenuSupport::kDeleteCurrentConfig);
    EXPECT_EQ(script.messages.back(),
              "Cannot remove the last configuration: There must be one configuration at least");
}

TEST_F(MidiLearnEditorTest, ANameGivenAfterTheEditorClosedCreatesNothing) {
    openEditor();
    script.hold = true;
    chooseLearnEntry(LearnMenuSupport::kNewConfig);
    ASSERT_TRUE(script.heldName);
    close();
    script.heldName(true, "Late");
    EXPECT_EQ(maps().configurationCount(), 0);
    // While the editor is open, the answer does the work and the menu shows it at the next idle.
    open();
    chooseLearnEntry(LearnMenuSupport::kSaveConfigAs);
    script.heldName(true, "OnTime");
    EXPECT_EQ(maps().current()->getName(), "OnTime");
    idle();
    EXPECT_EQ(titles(bar().getLearnMenu()).back(), "OnTime *");
    script.heldName = nullptr;
}

// The status is drawn grey while the parameter has no tie and white once it
// has one; the title band carries white text over the window's picture.
TEST_F(MidiLearnEditorTest, TheWindowDrawsItsStatusInTheColourOfTheTie) {
    openEditor();
    maps().createConfiguration("Live");
    click(840, 12);
    clickOn(placeKnob(100, 700));
    AMidiLearnWindow* window = interface().getLearnWindow();
    ASSERT_NE(window, nullptr);
    // The brightest channel drawn in the box: white text reaches 255,
    // grey text stays near 127 over the dark picture.
    const auto brightest = [window](const CRect& box) {
        COffscreenContext canvas(nullptr, window->getWidth(), window->getHeight(), kBlackCColor);
        window->draw(&canvas, 0, 0);
        int most = 0;
        for (int y = static_cast<int>(box.top); y < box.bottom; ++y) {
            for (int x = static_cast<int>(box.left); x < box.right; ++x) {
                const juce::Colour c = canvas.getImage().getPixelAt(x, y);
                most = std::max({most, int{c.getRed()}, int{c.getGreen()}, int{c.getBlue()}});
            }
        }
        return most;
    };
    // The status display sits at (8, 28) of the panel, itself at (4, 16).
    const CRect status(12, 44, 112, 64);
    const CRect title(0, 0, 132, 16);
    EXPECT_GE(brightest(title), 240);
    EXPECT_GE(brightest(status), 100);
    EXPECT_LE(brightest(status), 150);
    sendCc(30, 1);
    idle();
    idle();
    EXPECT_EQ(maps().controllerOf(kLearned), 30);
    EXPECT_GE(brightest(status), 240);
}

}  // namespace
}  // namespace ostinar
