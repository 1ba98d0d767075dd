// An open editor on a real plug-in instance, for the tests of the panels it
// builds: the widget under a point of the patch panel, what a widget shows,
// clicks in root-panel coordinates and blocks rendered by the plug-in.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "gui/editor/panel_controls.h"
#include "gui/editor/zorm_panel.h"
#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/a_cable_output.h"
#include "gui/toolkit/a_display.h"
#include "gui/toolkit/a_double_knob.h"
#include "gui/toolkit/a_keyboard.h"
#include "gui/toolkit/a_lamp.h"
#include "gui/toolkit/a_modulation_input.h"
#include "gui/toolkit/a_joystick.h"
#include "gui/toolkit/a_knob.h"
#include "gui/toolkit/a_select.h"
#include "gui/toolkit/a_slider.h"
#include "gui/toolkit/a_switch.h"
#include "gui/toolkit/cable_connection_manager.h"
#include "tests/gui/editor/editor_fixture.h"

namespace ostinar::test {

// Whether a control is of the class a table row names.
inline bool isOfClass(AComponent* c, Widget w) {
    switch (w) {
        case Widget::kKnob:
            return dynamic_cast<AKnob*>(c) && !dynamic_cast<ADoubleKnob*>(c);
        case Widget::kDoubleKnob:
            return dynamic_cast<ADoubleKnob*>(c) != nullptr;
        case Widget::kSwitch:
            return dynamic_cast<ASwitch*>(c) && !dynamic_cast<AKickButton*>(c);
        case Widget::kKickButton:
            return dynamic_cast<AKickButton*>(c) != nullptr;
        case Widget::kSelect:
            return dynamic_cast<ASelect*>(c) != nullptr;
        case Widget::kLamp:
            return dynamic_cast<ALamp*>(c) != nullptr;
        case Widget::kSlider:
            return dynamic_cast<ASlider*>(c) != nullptr;
        case Widget::kJoystick:
            return dynamic_cast<AJoystick*>(c) != nullptr;
        case Widget::kDisplay:
            return dynamic_cast<ADisplay*>(c) != nullptr;
        case Widget::kKeyboard:
            return dynamic_cast<AKeyboard*>(c) != nullptr;
        case Widget::kInput:
            return dynamic_cast<ACableInput*>(c) && !dynamic_cast<AModulationInput*>(c);
        case Widget::kModulationInput:
            return dynamic_cast<AModulationInput*>(c) != nullptr;
        case Widget::kOutput:
            return dynamic_cast<ACableOutput*>(c) != nullptr;
    }
    return false;
}

// An open editor whose interface registers jacks with a connection manager of
// the test's own, so its cable menus hold only the jacks the test builds.
class OwnManagerRig : public EditorRig {
protected:
    void SetUp() override {
        EditorRig::SetUp();
        create();
        open();
        previous = interface().getConnectionManager();
        manager = std::make_unique<CableConnectionManager>(&interface(), &gui());
        interface().setConnectionManager(manager.get());
    }
    void TearDown() override {
        interface().setConnectionManager(previous);
        manager.reset();
        EditorRig::TearDown();
    }

    CableConnectionManager* previous = nullptr;
    std::unique_ptr<CableConnectionManager> manager;
};

class PanelRig : public EditorRig {
protected:
    void SetUp() override {
        EditorRig::SetUp();
        create();
        open();
    }
    void TearDown() override {
        if (editor().getPanel()) close();
        EditorRig::TearDown();
    }

    ZormPanel& root() { return *editor().getPanel(); }
    // The innermost widget under a point of the patch panel.
    AComponent* at(int x, int y) { return root().componentAt(x, y); }
    void click(int x, int y) {
        root().mouseDown(x, y, 1);
        root().mouseUp(x, y, 1);
    }

    // The value a parameter widget shows: a select's position as its value
    // for `positions` positions, a joystick's x or y axis.
    static std::optional<float> shownValue(AComponent* w, int positions = 0, bool yAxis = false) {
        if (auto* knob = dynamic_cast<AKnob*>(w)) return knob->getValue();
        if (auto* toggle = dynamic_cast<ASwitch*>(w)) return toggle->getValue();
        if (auto* slider = dynamic_cast<ASlider*>(w)) return slider->getValue();
        if (auto* pad = dynamic_cast<AJoystick*>(w)) return yAxis ? pad->getY() : pad->getX();
        if (auto* select = dynamic_cast<ASelect*>(w); select && positions > 1)
            return static_cast<float>(select->position()) / static_cast<float>(positions - 1);
        return std::nullopt;
    }

    // What such a widget shows for a parameter value: a select its nearest position.
    static float expectedShown(float value, int positions = 0) {
        if (positions < 2) return value;
        const int p = static_cast<int>(static_cast<float>(positions - 1) * value + 0.5f);
        return static_cast<float>(p) / static_cast<float>(positions - 1);
    }

    // The plug-in plays `frames` frames.
    void render(int frames) {
        if (!resumed) {
            plugin->setSampleRate(44100.0f);
            plugin->setBlockSize(512);
            plugin->resume();
            resumed = true;
        }
        std::vector<float> left(static_cast<std::size_t>(frames)), right(left);
        float* outputs[2] = {left.data(), right.data()};
        plugin->processReplacing(nullptr, outputs, frames);
    }

private:
    bool resumed = false;
};

}  // namespace ostinar::test
