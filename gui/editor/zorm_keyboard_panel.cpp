/*
 * Builds the bottom band from a table of control rows and keeps its lamps and cable names in step
 * with the engine. Construction picks the controls needed later out of the built ones, hands the
 * keyboard and displays to the GUI interface, then registers for the three filter inputs. From
 * then on a parameter change refreshes a lamp, and a count of idle calls paces the name
 * publishing. The destructor undoes the registrations before the controls go.
 */
#include "gui/editor/zorm_keyboard_panel.h"

#include "gui/editor/keyboard_panel_table.h"
#include "gui/editor/note_names.h"
#include "gui/editor/version_box.h"
#include "gui/editor/zorm_connection_manager.h"
#include "gui/editor/zorm_gui_interface.h"
#include "gui/editor/zorm_interface.h"
#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/a_keyboard.h"
#include "gui/toolkit/a_knob.h"
#include "gui/toolkit/a_lamp.h"
#include "platform/widgetkit/frame.h"

namespace ostinar {

namespace {

constexpr int kVersionZoneId = 0;
struct Zone {
    int x, y, width, height;
};
constexpr Zone kVersionZone{886, 115, 90, 30};
constexpr int kWordBits = static_cast<int>(sizeof(void*) * 8);

}  // namespace

ZormKeyboardPanel::ZormKeyboardPanel(ZormInterface* i, ZormGuiInterface* g)
    : APanel(nullptr, nullptr), interface(i), gui(g), kit(i) {
    build();
    if (gui)
        for (int id : kFilterInputs) gui->addReceptor(id, this);
}

ZormKeyboardPanel::~ZormKeyboardPanel() {
    // Members are destroyed before base classes, so the kit would already be gone when APanel's
    // destructor ran; the children cannot be left to it.
    if (gui) {
        for (int id : kFilterInputs) gui->removeReceptor(id, this);
        // A keyboard registered since by another panel stays.
        if (gui->getKeyboard() == keyboard) gui->setKeyboard(nullptr);
        for (int n = 1; n <= ZormGuiInterface::kCableNameDisplays; ++n) gui->setCableNameDisplay(n, nullptr);
    }
    // The controls use the kit's styles and labels: they go first.
    destroyChildren();
}

void ZormKeyboardPanel::build() {
    namespace table = keyboard_panel;
    kit.addStyles(table::styles());
    kit.addLabels(table::kNoteLabels, kNoteNames);
    kit.addLabels(table::kVoiceLabels, table::voiceLabels());
    const std::span<const ControlRow> rows = table::controls();
    // built[i] is the control of rows[i], and the row's widget kind is what justifies each
    // static_cast below. Lamps are taken in table order, so the order of their rows decides which
    // filter each one stands for.
    const std::vector<AComponent*> built = kit.build(*this, rows);
    std::size_t lamp = 0;
    std::size_t display = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        switch (rows[i].widget) {
            case Widget::kKeyboard:
                keyboard = static_cast<AKeyboard*>(built[i]);
                break;
            case Widget::kDisplay:
                if (display < displays.size()) displays[display++] = static_cast<ADisplay*>(built[i]);
                break;
            case Widget::kLamp:
                if (lamp < inputLamps.size()) inputLamps[lamp++] = static_cast<ALamp*>(built[i]);
                break;
            case Widget::kKnob:
                if (rows[i].id == table::kPitchBendWheel) {
                    auto* wheel = static_cast<AKnob*>(built[i]);
                    wheel->springBack = true;
                    wheel->springTarget = table::kPitchBendCentre;
                    wheel->springMs = table::kPitchBendSpringMs;
                }
                break;
            default:
                break;
        }
    }
    if (gui) {
        gui->setKeyboard(keyboard);
        for (std::size_t n = 0; n < displays.size(); ++n)
            gui->setCableNameDisplay(static_cast<int>(n) + 1, displays[n]);
    }
    auto zone = std::make_unique<AHitZone>(kVersionZoneId, this);
    zone->setBounds(kVersionZone.x, kVersionZone.y, kVersionZone.width, kVersionZone.height);
    versionZone = add(std::move(zone));
    // Shows cables connected before the panel was made; later changes arrive through
    // parameterChanged.
    for (int filter = 0; filter < 3; ++filter) updateInputLamp(filter);
}

ALamp* ZormKeyboardPanel::inputLamp(int filter) const {
    return filter >= 0 && filter < 3 ? inputLamps[static_cast<std::size_t>(filter)] : nullptr;
}

ADisplay* ZormKeyboardPanel::cableNameDisplay(int n) const {
    return n >= 1 && n <= 4 ? displays[static_cast<std::size_t>(n - 1)] : nullptr;
}

void ZormKeyboardPanel::updateInputLamp(int filter) {
    ALamp* lamp = inputLamp(filter);
    // The null lamp also covers a filter outside 0..2, before it can index kFilterInputs.
    if (!lamp || !interface) return;
    // Output 0 is a real jack and lights the lamp; -1 means no cable.
    lamp->setLit(interface->connectedOutputOf(kFilterInputs[filter]) >= 0 ? 1 : 0);
}

void ZormKeyboardPanel::parameterChanged(int id, float /*value*/) {
    for (int filter = 0; filter < 3; ++filter)
        if (kFilterInputs[filter] == id) updateInputLamp(filter);
}

void ZormKeyboardPanel::idle() {
    // Calls 1 to 11 see counts 0 to 10; the twelfth sees 11, publishes and restarts from 0, even
    // when there is no connection manager.
    if (idleCount++ >= kIdlesPerNamePublish - 1) {
        if (ZormConnectionManager* connections = interface ? interface->getZormConnectionManager() : nullptr)
            connections->publishCableNames();
        idleCount = 0;
    }
    APanel::idle();
}

void ZormKeyboardPanel::hitZoneClicked(int /*zoneId*/) {
    versionText = versionBoxText(buildStamp(), kWordBits);
    AFrame* frame = getFrame();
    CFrame* window = frame ? frame->getCFrame() : nullptr;
    showVersionBox(versionText, window ? window->getDesktopComponent() : nullptr);
}

}  // namespace ostinar
