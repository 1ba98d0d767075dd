/*
 * Turns table rows into live styles and controls. Style rows become records in one map per kind
 * and label texts become pointer arrays; build then takes each control row through create,
 * registerJack and place. create looks up a row's style and labels once, at that moment, so the
 * addStyles and addLabels calls a row depends on must come before build. A key that is not found
 * does not stop the build: the control is constructed with a null style or without labels.
 */
#include "gui/editor/panel_controls.h"

#include <utility>

#include "gui/editor/zorm_gui_interface.h"
#include "gui/editor/zorm_interface.h"
#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/a_cable_output.h"
#include "gui/toolkit/a_display.h"
#include "gui/toolkit/a_double_knob.h"
#include "gui/toolkit/a_joystick.h"
#include "gui/toolkit/a_keyboard.h"
#include "gui/toolkit/a_knob.h"
#include "gui/toolkit/a_lamp.h"
#include "gui/toolkit/a_modulation_input.h"
#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/a_select.h"
#include "gui/toolkit/a_slider.h"
#include "gui/toolkit/a_switch.h"
#include "gui/toolkit/cable_connection_manager.h"

namespace ostinar {

namespace {

// Looks a key up without inserting it, as operator[] would, so the const accessors can use it. The
// pointer returned is borrowed; the map keeps ownership.
template <typename Style>
Style* find(const std::map<int, std::unique_ptr<Style>>& records, int key) {
    auto it = records.find(key);
    return it == records.end() ? nullptr : it->second.get();
}

std::unique_ptr<KnobStyle> makeKnobStyle(const StyleRow& r, CBitmap* bitmap) {
    auto s = std::make_unique<KnobStyle>(bitmap, r.width, r.height, r.count, true);
    s->stepped = r.jump;
    s->angleMin = r.angleMin;
    s->angleMax = r.angleMax;
    // Zero is a usable pivot coordinate, so only a negative value leaves the centre KnobStyle
    // chose. Each axis is tested alone: centreX 12 with centreY -1 moves the pivot only sideways.
    if (r.centreX >= 0) s->centreX = r.centreX;
    if (r.centreY >= 0) s->centreY = r.centreY;
    s->rotary = r.followKnobMode;
    s->clickStep = r.clickStep;
    return s;
}

}  // namespace

// The interface may be null: bitmaps, shared styles and the connection manager are then all taken
// as null.
PanelKit::PanelKit(ZormInterface* i) : interface(i) {}

// Defined here because the header only forward-declares AComponent, and destroying the menu-only
// jacks needs the complete type.
PanelKit::~PanelKit() = default;

// Adding a key again within the same kind destroys the earlier record, so pointers already handed
// out for it would dangle. The same key under two kinds is no clash, as each kind has its own map.
void PanelKit::addStyles(std::span<const StyleRow> rows) {
    ZormGuiInterface* gui = interface ? interface->getZormGui() : nullptr;
    // An id of 0 or below means no bitmap, which is how the default bitmap2 and bitmap3 become
    // null.
    auto bitmap = [gui](int id) { return gui && id > 0 ? gui->getBitmap(id) : nullptr; };
    for (const StyleRow& r : rows) {
        CBitmap* main = bitmap(r.bitmap);
        const auto& e = r.extra;
        switch (r.kind) {
            case StyleKind::kKnob:
                knobs[r.key] = makeKnobStyle(r, main);
                break;
            case StyleKind::kSwitch: {
                auto s = std::make_unique<SwitchStyle>(main, r.width, r.height, r.count, true);
                s->reversed = r.reversed;
                switches[r.key] = std::move(s);
                break;
            }
            case StyleKind::kSelect:
                selects[r.key] =
                    std::make_unique<SelectStyle>(main, r.width, r.height, r.count, r.textColour);
                break;
            case StyleKind::kSlider:
                // A slider takes the first five extra values and its step count from count; a
                // joystick takes all seven.
                sliders[r.key] = std::make_unique<SliderStyle>(main, bitmap(r.bitmap2), r.width, r.height,
                                                               e[0], e[1], e[2], e[3], e[4], r.count);
                break;
            case StyleKind::kJoystick:
                joysticks[r.key] =
                    std::make_unique<JoystickStyle>(main, bitmap(r.bitmap2), bitmap(r.bitmap3), r.width,
                                                    r.height, e[0], e[1], e[2], e[3], e[4], e[5], e[6]);
                break;
            case StyleKind::kDisplay:
                displays[r.key] = std::make_unique<ADisplayStyle>(main, r.width, r.height, r.count,
                                                                  r.textColour, r.alignment, r.fontStyle);
                break;
            case StyleKind::kJack:
                jacks[r.key] = std::make_unique<JackStyle>(main, r.width, r.height, true, r.count);
                jacks[r.key]->connectedFrame = r.connectedFrame;
                break;
        }
    }
}

// Copies the texts into strings, so the caller's array need not outlive the call. Every entry must
// be non-null, since each one constructs a std::string.
void PanelKit::addLabels(int key, std::span<const char* const> texts) {
    addLabels(key, std::vector<std::string>(texts.begin(), texts.end()));
}

void PanelKit::addLabels(int key, std::vector<std::string> texts) {
    Labels& set = labelSets[key];
    set.texts = std::move(texts);
    // The pointers refer to the strings' own storage, so they are rebuilt once the new texts are
    // in place. Map nodes do not move, so adding other keys leaves them valid; setting the same
    // key again invalidates the array that selects built earlier were given.
    set.pointers.clear();
    for (const std::string& t : set.texts) set.pointers.push_back(t.c_str());
}

KnobStyle* PanelKit::knobStyle(int key) const { return find(knobs, key); }
SwitchStyle* PanelKit::switchStyle(int key) const { return find(switches, key); }
SelectStyle* PanelKit::selectStyle(int key) const { return find(selects, key); }
SliderStyle* PanelKit::sliderStyle(int key) const { return find(sliders, key); }
JoystickStyle* PanelKit::joystickStyle(int key) const { return find(joysticks, key); }
ADisplayStyle* PanelKit::displayStyle(int key) const { return find(displays, key); }
JackStyle* PanelKit::jackStyle(int key) const { return find(jacks, key); }

// Picks the source by the style type the widget needs, so a reference of the wrong sort yields
// null instead of a record of another type: a shared knob reference on a switch row gives null.
// Only knobs, switches and jacks have shared records; the other types accept kit keys alone.
template <typename Style>
Style* PanelKit::resolve(const StyleRef& ref) const {
    ZormGuiInterface* gui = interface ? interface->getZormGui() : nullptr;
    if constexpr (std::is_same_v<Style, KnobStyle>) {
        if (ref.from == StyleFrom::kSharedKnob) return gui ? gui->knobStyle(ref.key) : nullptr;
        return ref.from == StyleFrom::kKit ? knobStyle(ref.key) : nullptr;
    } else if constexpr (std::is_same_v<Style, SwitchStyle>) {
        if (ref.from == StyleFrom::kSharedSwitch) return gui ? gui->switchStyle(ref.key) : nullptr;
        return ref.from == StyleFrom::kKit ? switchStyle(ref.key) : nullptr;
    } else if constexpr (std::is_same_v<Style, JackStyle>) {
        if (ref.from == StyleFrom::kSharedJack) return gui ? gui->jackStyle(ref.key) : nullptr;
        return ref.from == StyleFrom::kKit ? jackStyle(ref.key) : nullptr;
    } else if constexpr (std::is_same_v<Style, SelectStyle>) {
        return ref.from == StyleFrom::kKit ? selectStyle(ref.key) : nullptr;
    } else if constexpr (std::is_same_v<Style, SliderStyle>) {
        return ref.from == StyleFrom::kKit ? sliderStyle(ref.key) : nullptr;
    } else if constexpr (std::is_same_v<Style, JoystickStyle>) {
        return ref.from == StyleFrom::kKit ? joystickStyle(ref.key) : nullptr;
    } else {
        static_assert(std::is_same_v<Style, ADisplayStyle>);
        return ref.from == StyleFrom::kKit ? displayStyle(ref.key) : nullptr;
    }
}

std::unique_ptr<AComponent> PanelKit::create(const ControlRow& r) {
    InstrumentInterface* i = interface;
    // A std::string must not be built from a null pointer, so a nameless row passes an empty name.
    // Knobs and sliders test r.name instead and skip setName.
    const std::string name = r.name ? r.name : "";
    switch (r.widget) {
        case Widget::kKnob: {
            auto knob =
                std::make_unique<AKnob>(resolve<KnobStyle>(r.style), i, r.id, r.secondId, r.assignable);
            if (r.name) knob->setName(r.name);
            return knob;
        }
        case Widget::kDoubleKnob: {
            auto knob =
                std::make_unique<ADoubleKnob>(resolve<KnobStyle>(r.style), i, r.id, r.secondId, r.assignable);
            if (r.name) knob->setName(r.name);
            return knob;
        }
        case Widget::kSwitch:
            return std::make_unique<ASwitch>(resolve<SwitchStyle>(r.style), i, r.id, r.assignable);
        case Widget::kKickButton:
            return std::make_unique<AKickButton>(resolve<SwitchStyle>(r.style), i, r.id);
        case Widget::kSelect: {
            // The default labels key of -1 normally matches no set, and the select then gets a
            // null array with a count of 0.
            auto it = labelSets.find(r.labels);
            const Labels* set = it == labelSets.end() ? nullptr : &it->second;
            return std::make_unique<ASelect>(resolve<SelectStyle>(r.style), i, r.id,
                                             set ? set->pointers.data() : nullptr,
                                             set ? static_cast<int>(set->pointers.size()) : 0);
        }
        case Widget::kLamp:
            // Lamps have no style kind of their own and draw on the switch records.
            return std::make_unique<ALamp>(resolve<SwitchStyle>(r.style));
        case Widget::kSlider: {
            auto slider = std::make_unique<ASlider>(resolve<SliderStyle>(r.style), i, r.id, r.assignable);
            if (r.name) slider->setName(r.name);
            return slider;
        }
        case Widget::kJoystick:
            return std::make_unique<AJoystick>(resolve<JoystickStyle>(r.style), i, r.id, r.secondId,
                                               r.assignable);
        case Widget::kDisplay:
            return std::make_unique<ADisplay>(resolve<ADisplayStyle>(r.style), name, r.assignable);
        case Widget::kKeyboard:
            return std::make_unique<AKeyboard>(i);
        case Widget::kInput:
            return std::make_unique<ACableInput>(resolve<JackStyle>(r.style), i, r.id, name, r.family);
        case Widget::kModulationInput:
            return std::make_unique<AModulationInput>(resolve<JackStyle>(r.style), i, r.id, r.secondId, name,
                                                      r.family);
        case Widget::kOutput:
            return std::make_unique<ACableOutput>(resolve<JackStyle>(r.style), i, r.id, name, r.family);
    }
    // Every Widget enumerator returns above; this is reached only by a value outside the enum.
    return nullptr;
}

void PanelKit::place(AComponent& control, const ControlRow& r) const {
    // Both sizes must be positive: a row with width 40 and height 0 is only positioned, and the 40
    // is ignored.
    if (r.width > 0 && r.height > 0) {
        control.setBounds(r.x, r.y, r.width, r.height);
    } else {
        control.setPosition(r.x, r.y);
    }
}

// The casts rely on the control having been created from this same row, as its widget alone
// decides the type. Other widgets pass through untouched.
void PanelKit::registerJack(AComponent& control, const ControlRow& r) const {
    CableConnectionManager* manager = interface ? interface->getConnectionManager() : nullptr;
    const std::string module = r.module ? r.module : "";
    switch (r.widget) {
        case Widget::kInput:
        case Widget::kModulationInput: {
            auto& input = static_cast<ACableInput&>(control);
            // Set even when there is no manager, and before registering, so the jack already
            // carries its module name when the manager receives it.
            input.setModuleName(module);
            if (manager) manager->registerInput(&input, module);
            break;
        }
        case Widget::kOutput: {
            auto& output = static_cast<ACableOutput&>(control);
            output.setModuleName(module);
            if (manager) manager->registerOutput(&output, module);
            if (r.colour > 0) output.setColour(r.colour);
            break;
        }
        default:
            break;
    }
}

std::vector<AComponent*> PanelKit::build(APanel& panel, std::span<const ControlRow> rows) {
    std::vector<AComponent*> built;
    built.reserve(rows.size());
    for (const ControlRow& r : rows) {
        std::unique_ptr<AComponent> control = create(r);
        // Taken before ownership moves to the panel or the kit; the returned list holds these
        // borrowed pointers.
        AComponent* raw = control.get();
        built.push_back(raw);
        // Done ahead of the menu-only branch, so those jacks are registered and coloured as well.
        registerJack(*raw, r);
        if (r.menuOnly) {
            menuOnly.push_back(std::move(control));
            continue;
        }
        place(*raw, r);
        panel.addChild(std::move(control));
    }
    return built;
}

// Only ownership moves, so pointers returned by build stay valid while the caller keeps the jacks.
// A later build starts filling an empty list again.
std::vector<std::unique_ptr<AComponent>> PanelKit::takeMenuOnlyJacks() { return std::exchange(menuOnly, {}); }

}  // namespace ostinar
