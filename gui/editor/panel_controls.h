// The editor's fixed panels are built from tables: one row per style record
// and one row per control, in the order the controls are added to their
// panel (which is also drawing order, the mouse taking the last first, and
// the order jacks are registered with the connection manager, which is the
// order of the cable menus). A panel keeps a PanelKit, which creates its
// styles, holds its label arrays and the jacks that live only in the cable
// menus, and walks its control tables.
//
// Ownership: placed controls belong to the panel they are added to; styles,
// label arrays and menu-only jacks belong to the kit. The kit must outlive
// the panel's children, so a panel holding a kit destroys its children
// first (APanel::destroyChildren).
//
// Threads: the GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gui/toolkit/styles.h"

namespace ostinar {

class AComponent;
class APanel;
class ZormInterface;

enum class StyleKind : std::uint8_t { kKnob, kSwitch, kSelect, kSlider, kJoystick, kDisplay, kJack };

// One style record the panel creates. Every record treats bright green as
// transparent and has no second bitmap.
struct StyleRow {
    StyleKind kind;
    // How control rows name the record; the bitmap id unless two records
    // share a bitmap.
    int key;
    int bitmap;
    int width;
    int height;
    // Frames of a knob, switch or jack strip; font size of a select or
    // display; steps of a slider (0: continuous).
    int count;
    // Knobs: jump between the ends of a circular drag; the angle range; the
    // drag pivot (-1: the frame's centre); false: always dragged linearly.
    bool jump = false;
    float angleMin = KnobStyle::kAngleMinRad;
    float angleMax = KnobStyle::kAngleMaxRad;
    int centreX = -1;
    int centreY = -1;
    bool followKnobMode = true;
    // Switches: frame (frames - 1 - i) shows position i.
    bool reversed = false;
    // Selects and displays.
    CColor textColour{0, 0, 0, 255};
    int alignment = 0;
    int fontStyle = 0;
    // Sliders: the handle strip (and 0 for no background bitmap); joysticks:
    // the handle and shaft strips.
    int bitmap2 = 0;
    int bitmap3 = 0;
    // Sliders: handle width, height, x, y, travel. Joysticks: origin x, y,
    // handle width, height, travel x, y, grid size.
    std::array<int, 7> extra{};
    // Jacks: an input shows its strip's second frame while a cable is in.
    bool connectedFrame = false;
    // Knobs: a click without a drag steps to the next frame.
    bool clickStep = false;
};

enum class Widget : std::uint8_t {
    kKnob,
    kDoubleKnob,
    kSwitch,
    kKickButton,
    kSelect,
    kLamp,
    kSlider,
    kJoystick,
    kDisplay,
    kKeyboard,
    kInput,
    kModulationInput,
    kOutput,
};

// Where a control's style comes from: the kit's own records by key, or the
// GUI interface's shared records by index.
enum class StyleFrom : std::uint8_t { kNone, kKit, kSharedJack, kSharedKnob, kSharedSwitch };

struct StyleRef {
    StyleFrom from = StyleFrom::kNone;
    int key = 0;
};
constexpr StyleRef kitStyle(int key) { return {StyleFrom::kKit, key}; }
constexpr StyleRef sharedJackStyle(int index) { return {StyleFrom::kSharedJack, index}; }
constexpr StyleRef sharedKnobStyle(int index) { return {StyleFrom::kSharedKnob, index}; }
constexpr StyleRef sharedSwitchStyle(int index) { return {StyleFrom::kSharedSwitch, index}; }

// One control. Unused fields keep their defaults.
struct ControlRow {
    Widget widget;
    StyleRef style;
    // The control id (parameter id below 930) of a knob, switch, select,
    // slider or joystick's x axis; the cable parameter of an input jack; the
    // output jack number of an output.
    int id = -1;
    int x = 0;
    int y = 0;
    // Both above zero: placed with setBounds; else setPosition and the
    // style's frame size.
    int width = 0;
    int height = 0;
    // A double knob's fine parameter, a modulation input's amount, a
    // joystick's y axis, a knob's second parameter.
    int secondId = -1;
    // A knob's or slider's display name; a jack's name.
    const char* name = nullptr;
    // Jacks: the module they are registered under, their JackFamily bits and,
    // for outputs, the CableColour (0 keeps the default white).
    const char* module = nullptr;
    int family = 0;
    int colour = 0;
    // Selects: the key of their label array in the kit.
    int labels = -1;
    bool assignable = true;
    // An output that exists only in the cable menus: registered, never
    // placed nor added to the panel.
    bool menuOnly = false;
};

class PanelKit {
public:
    explicit PanelKit(ZormInterface* interface);
    ~PanelKit();
    PanelKit(const PanelKit&) = delete;
    PanelKit& operator=(const PanelKit&) = delete;

    // Creates the records of the rows, bitmaps from the GUI interface.
    void addStyles(std::span<const StyleRow> rows);
    // Keeps a copy of the texts under `key` for the selects that name it.
    void addLabels(int key, std::span<const char* const> texts);
    void addLabels(int key, std::vector<std::string> texts);

    // Creates every control of the rows in order: places and adds it to
    // `panel`, registers each jack under its module with the interface's
    // connection manager (when there is one) and colours outputs right after.
    // Returns the controls in row order, menu-only jacks included.
    std::vector<AComponent*> build(APanel& panel, std::span<const ControlRow> rows);

    // The kit's own records by key, null for an unknown key or another kind.
    KnobStyle* knobStyle(int key) const;
    SwitchStyle* switchStyle(int key) const;
    SelectStyle* selectStyle(int key) const;
    SliderStyle* sliderStyle(int key) const;
    JoystickStyle* joystickStyle(int key) const;
    ADisplayStyle* displayStyle(int key) const;
    JackStyle* jackStyle(int key) const;

    // The jacks that live only in the cable menus, in build order.
    const std::vector<std::unique_ptr<AComponent>>& menuOnlyJacks() const { return menuOnly; }
    // Hands the menu-only jacks built so far to a caller that keeps its
    // controls itself; the kit holds none afterwards.
    std::vector<std::unique_ptr<AComponent>> takeMenuOnlyJacks();

private:
    struct Labels {
        std::vector<std::string> texts;
        std::vector<const char*> pointers;
    };

    std::unique_ptr<AComponent> create(const ControlRow& row);
    void place(AComponent& control, const ControlRow& row) const;
    void registerJack(AComponent& control, const ControlRow& row) const;
    template <typename Style>
    Style* resolve(const StyleRef& ref) const;

    ZormInterface* interface;
    std::map<int, std::unique_ptr<KnobStyle>> knobs;
    std::map<int, std::unique_ptr<SwitchStyle>> switches;
    std::map<int, std::unique_ptr<SelectStyle>> selects;
    std::map<int, std::unique_ptr<SliderStyle>> sliders;
    std::map<int, std::unique_ptr<JoystickStyle>> joysticks;
    std::map<int, std::unique_ptr<ADisplayStyle>> displays;
    std::map<int, std::unique_ptr<JackStyle>> jacks;
    std::map<int, Labels> labelSets;
    std::vector<std::unique_ptr<AComponent>> menuOnly;
};

}  // namespace ostinar
