/*
 * Assembles the front panel in one pass at construction: racks, then styles and labels, then the
 * control tables in build order. The panel then announces itself to the GUI interface, and each
 * idle passes the instrument's activity to the lamps picked out during the build.
 */
#include "gui/editor/zorm_design_panel.h"

#include "gui/editor/design_panel_table.h"
#include "gui/editor/rack_1u.h"
#include "gui/editor/rack_2u.h"
#include "gui/editor/zorm_gui_interface.h"
#include "gui/editor/zorm_interface.h"
#include "gui/toolkit/a_lamp.h"

namespace ostinar {

namespace {

using namespace design_panel;

// Finds a table by the address of its data, not by its contents. A table outside the build order
// yields order.size(), which is no valid index into controls.
std::size_t indexOf(std::span<const ControlRow> table) {
    const auto order = design_panel::buildOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (order[i].data() == table.data()) return i;
    }
    return order.size();
}

}  // namespace

std::span<const StyleRow> ZormDesignPanel::styleRows() { return design_panel::styles(); }

std::span<const std::span<const ControlRow>> ZormDesignPanel::buildOrder() {
    return design_panel::buildOrder();
}

ZormDesignPanel::ZormDesignPanel(ZormInterface* i) : APanel(nullptr, nullptr), interface(i), kit(i) {
    build();
    if (ZormGuiInterface* gui = interface ? interface->getZormGui() : nullptr) gui->setDesignPanel(this);
}

// Withdraws only if this panel is still the registered one. The children are destroyed explicitly
// because the kit, a member, would otherwise be gone before the base part that holds them.
ZormDesignPanel::~ZormDesignPanel() {
    ZormGuiInterface* gui = interface ? interface->getZormGui() : nullptr;
    if (gui && gui->getDesignPanel() == this) gui->setDesignPanel(nullptr);
    // The controls use the kit's records: they go first.
    destroyChildren();
}

void ZormDesignPanel::build() {
    // The racks of exchangeable modules come first, under everything else.
    rack2U = add(std::make_unique<Rack2U>(interface));
    rack2U->setBounds(kRack2UX, kRackY, ModuleRack::kWidth, ModuleRack::kHeight);
    rack1U = add(std::make_unique<Rack1U>(interface));
    rack1U->setBounds(kRack1UX, kRackY, ModuleRack::kWidth, ModuleRack::kHeight);
    kit.addStyles(design_panel::styles());
    kit.addLabels(kKeyboardSourceLabels, kKeyboardSourceTexts);
    kit.addLabels(kSequencerSourceLabels, kSequencerSourceTexts);
    controls.reserve(design_panel::buildOrder().size());
    for (std::span<const ControlRow> table : design_panel::buildOrder())
        controls.push_back(kit.build(*this, table));
    // The cast is unchecked, so the first row of this table must build an ALamp; the input lamp
    // table needs two such rows, left first.
    lfoLamp = static_cast<ALamp*>(controls[indexOf(kLfo2Lamp)][0]);
    const std::vector<AComponent*>& lamps = controls[indexOf(kInputLamps)];
    inputLamps = {static_cast<ALamp*>(lamps[0]), static_cast<ALamp*>(lamps[1])};
}

void ZormDesignPanel::idle() {
    if (interface) {
        lfoLamp->setLit(interface->lfo2TickedThisIdle() ? 1 : 0);
        for (int side = 0; side < 2; ++side) {
            inputLamps[static_cast<std::size_t>(side)]->setLit(
                interface->externalInputActivity(side) != 0 ? 1 : 0);
        }
    }
    APanel::idle();
}

}  // namespace ostinar
