#pragma once
// The keyboard panel: the bottom band of the patch panel (1016 x 347 at
// y 1013) with the performance controls: the 61-key keyboard, the wheels,
// two joysticks with the names of the jacks their axes feed, both VCAs'
// envelope sliders, the four keyboard followers, the voice controls, the
// benders, master volume and tune, the three filter cutoffs with a lamp each
// telling whether the filter's audio input is patched, and a hidden zone
// that shows the version information. Its six trigger outputs exist only in
// the cable menus.
//
// The panel owns everything it builds: the controls as its children, and
// their styles, label arrays and menu-only jacks in its kit; all go at the
// editor's close.
//
// Threads: the GUI thread only. The filter-input lamps follow the cable
// parameters 577, 582 and 587 through the panel's receptor, which the GUI
// interface calls on the GUI thread only (changes from other threads wait in
// the editor's mailbox until its idle).

#include <array>
#include <string>

#include "gui/editor/panel_controls.h"
#include "gui/toolkit/a_display.h"
#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/a_parameter_receptor.h"

namespace ostinar {

class AKeyboard;
class AKnob;
class ALamp;
class ZormGuiInterface;
class ZormInterface;

class ZormKeyboardPanel : public APanel, public AParameterReceptor, public AHitZoneListener {
public:
    static constexpr int kFilterInputs[3] = {577, 582, 587};
    // The joystick cable names are published every this many idle calls.
    static constexpr int kIdlesPerNamePublish = 12;

    ZormKeyboardPanel(ZormInterface* interface, ZormGuiInterface* gui);
    ~ZormKeyboardPanel() override;

    void idle() override;
    // Lights the lamp of a filter input (577, 582, 587) from the engine's
    // connection; every other id is ignored, and so is the value.
    void parameterChanged(int id, float value) override;
    void learnStateChanged(float /*state*/) override {}
    // The version zone: the version box, shown without waiting for it.
    void hitZoneClicked(int zoneId) override;

    AKeyboard* getKeyboard() const { return keyboard; }
    // Filter 0..2.
    ALamp* inputLamp(int filter) const;
    // Display 1..4, or null.
    ADisplay* cableNameDisplay(int n) const;
    // The text of the last version box asked for (shown or not).
    const std::string& lastVersionText() const { return versionText; }

private:
    void build();
    void updateInputLamp(int filter);

    ZormInterface* interface;
    ZormGuiInterface* gui;
    PanelKit kit;
    int idleCount = 0;
    AKeyboard* keyboard = nullptr;
    AHitZone* versionZone = nullptr;
    std::array<ALamp*, 3> inputLamps{};
    std::array<ADisplay*, 4> displays{};
    std::string versionText;
};

}  // namespace ostinar
