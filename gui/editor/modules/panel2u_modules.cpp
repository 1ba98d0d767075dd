/*
 * Builds three 2U panels from constexpr tables and, on each idle pass, sets the LFO lamp from the
 * tick state read off the interface. A panel whose rows use kitStyle keys adds those style records
 * to its kit before building the controls.
 */
#include "gui/editor/modules/panel2u_modules.h"

#include "gui/editor/modules/panel2u_module_tables.h"
#include "gui/editor/zorm_interface.h"
#include "gui/toolkit/a_lamp.h"

namespace ostinar {

Panel2ULFO::Panel2ULFO(ZormInterface* i, std::string n, ModifiableRack* r) : Panel2U(i, std::move(n), r) {
    setBackground(kBackground);
    kit.addStyles(panel2u::kLfoStyles);
    const std::vector<AComponent*> built = buildControls(panel2u::kLfoControls);
    // The cast is unchecked: reordering the table without updating kLfoLampRow would treat another
    // control as the lamp.
    tickLamp = static_cast<ALamp*>(built[panel2u::kLfoLampRow]);
}

void Panel2ULFO::idle() {
    Panel2U::idle();
    if (tickLamp && interface) tickLamp->setLit(interface->lfo1TickedThisIdle() ? 1 : 0);
}

Panel2UBode::Panel2UBode(ZormInterface* i, std::string n, ModifiableRack* r) : Panel2U(i, std::move(n), r) {
    setBackground(kBackground);
    kit.addStyles(panel2u::kBodeStyles);
    buildControls(panel2u::kBodeControls);
}

Panel2UFormant::Panel2UFormant(ZormInterface* i, std::string n, ModifiableRack* r)
    : Panel2U(i, std::move(n), r) {
    setBackground(kBackground);
    buildControls(panel2u::kFormantControls);
}

}  // namespace ostinar
