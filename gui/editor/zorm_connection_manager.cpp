/*
 * Drops the jack menus when a rack slot changes, and works out on request which signal input each
 * joystick output drives. The registrations made at construction are undone at destruction, so the
 * GUI interface must outlive this object.
 */
#include "gui/editor/zorm_connection_manager.h"

#include <string>

#include "gui/editor/zorm_gui_interface.h"
#include "gui/editor/zorm_interface.h"
#include "gui/toolkit/a_cable_input.h"
#include "gui/toolkit/cable_value.h"

namespace ostinar {

ZormConnectionManager::ZormConnectionManager(ZormInterface* i, ZormGuiInterface* g)
    : CableConnectionManager(i, g), instrument(i), gui(g) {
    if (!gui) return;
    for (int id = kFirstRackSlot; id <= kLastRackSlot; ++id) gui->addReceptor(id, this);
}

ZormConnectionManager::~ZormConnectionManager() {
    if (!gui) return;
    for (int id = kFirstRackSlot; id <= kLastRackSlot; ++id) gui->removeReceptor(id, this);
}

void ZormConnectionManager::parameterChanged(int id, float /*value*/) {
    if (id >= kFirstRackSlot && id <= kLastRackSlot) invalidateJackMenus();
}

void ZormConnectionManager::publishCableNames() {
    if (!instrument || !gui) return;
    std::array<const ACableInput*, kJoystickOutputs.size()> targets{};
    // Ascending ids: a later input taking the same output replaces the earlier.
    for (const auto& [id, jack] : signalInputs()) {
        // The output plugged into an input is derived from that input's parameter value. Index n
        // in kJoystickOutputs belongs to display n + 1, so an input fed by output 118 puts its
        // name on display 2.
        const int output = cableOutputOf(instrument->getParameter(id));
        for (std::size_t n = 0; n < kJoystickOutputs.size(); ++n)
            if (output == kJoystickOutputs[n]) targets[n] = jack;
    }
    for (std::size_t n = 0; n < targets.size(); ++n)
        gui->setCableNameText(static_cast<int>(n) + 1, targets[n] ? targets[n]->getName() : std::string());
}

}  // namespace ostinar
