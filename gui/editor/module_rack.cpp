#include "gui/editor/module_rack.h"

#include <algorithm>
#include <cmath>

#include "gui/editor/module_panel.h"
#include "gui/editor/zorm_gui_interface.h"
#include "gui/editor/zorm_interface.h"
#include "gui/toolkit/a_frame.h"
#include "platform/widgetkit/option_menu.h"

namespace ostinar {

namespace {

std::unique_ptr<ModulePanel> asModule(std::unique_ptr<AComponent> component) {
    return std::unique_ptr<ModulePanel>(static_cast<ModulePanel*>(component.release()));
}

}  // namespace

// ---- ModifiableRack ----

ModifiableRack::ModifiableRack(ZormInterface* i)
    : APanel(nullptr, nullptr), interface(i), menu(new COptionMenu(CRect(), this, 0)) {}

ModifiableRack::~ModifiableRack() {
    // A menu the frame still shows stays with the frame; its choice must
    // reach nobody once the rack is gone.
    menu->setListener(nullptr);
    menu->forget();
}

void ModifiableRack::showModuleMenu(int slotParameterId, int x, int y) {
    menuParameterId = slotParameterId;
    menu->setViewSize(CRect(x, y, x, y), true);
    if (AFrame* frame = getFrame()) frame->showOptionMenu(menu);
}

void ModifiableRack::valueChanged(CControl* control) {
    AFrame* frame = getFrame();
    if (frame && frame->getOptionMenu() == menu) frame->closeOptionMenu(false);
    if (!control || !interface || menuParameterId < 0) return;
    const float value = control->getValue();
    beforeMenuChoice(std::isfinite(value) && std::fabs(value) < 1.0e6f ? static_cast<int>(value) : -1);
    interface->setParameter(menuParameterId, value);
}

// ---- ModuleRack ----

ModuleRack::ModuleRack(ZormInterface* i, const RackShape& s, std::span<const RackModule> list)
    : ModifiableRack(i), shape(s) {
    setBounds(0, 0, kWidth, kHeight);
    slots.assign(static_cast<std::size_t>(shape.slotCount), nullptr);
    for (int slot = 0; slot < shape.slotCount; ++slot) {
        standingAside.push_back(shape.makeBlank(interface, kEmptyText, this));
        blanks.push_back(standingAside.back().get());
    }
    for (const RackModule& entry : list) {
        standingAside.push_back(entry.make(interface, entry.menuText, this, entry.number));
        modules.push_back(standingAside.back().get());
    }
    for (ModulePanel* m : modules) m->setJacksVisible(false);
    for (int slot = 0; slot < shape.slotCount; ++slot) {
        const float value = interface ? interface->getParameter(shape.firstSlotParameter + slot) : -1.0f;
        selectModule(slot, moduleIndexOf(value));
    }
    if (ZormGuiInterface* gui = interface ? interface->getZormGui() : nullptr)
        for (int slot = 0; slot < shape.slotCount; ++slot)
            gui->addReceptor(shape.firstSlotParameter + slot, this);
}

ModuleRack::~ModuleRack() {
    if (ZormGuiInterface* gui = interface ? interface->getZormGui() : nullptr)
        for (int slot = 0; slot < shape.slotCount; ++slot)
            gui->removeReceptor(shape.firstSlotParameter + slot, this);
    destroyChildren();
    standingAside.clear();
}

int ModuleRack::moduleIndexOf(float value) const {
    if (!std::isfinite(value) || std::fabs(value) >= 1.0e6f) return -1;
    const int index = static_cast<int>(value);
    return index >= 0 && index < moduleCount() ? index : -1;
}

ModulePanel* ModuleRack::module(int index) const {
    return index >= 0 && index < moduleCount() ? modules[static_cast<std::size_t>(index)] : nullptr;
}

ModulePanel* ModuleRack::slotPanel(int slot) const {
    return validSlot(slot) ? slots[static_cast<std::size_t>(slot)] : nullptr;
}

ModulePanel* ModuleRack::blankPanel(int slot) const {
    return validSlot(slot) ? blanks[static_cast<std::size_t>(slot)] : nullptr;
}

void ModuleRack::showModuleMenu(int slotParameterId, int x, int y) {
    menu->removeAllEntry();
    for (ModulePanel* m : modules)
        menu->addEntry(m->getName(),
                       m->getSlotParameterId() >= 0 ? CMenuItem::kDisabled : CMenuItem::kNoFlags);
    menu->addEntry(kEmptyText);
    ModifiableRack::showModuleMenu(slotParameterId, x, y);
}

void ModuleRack::beforeMenuChoice(int index) {
    ModulePanel* leaving = slotPanel(menuParameterId - shape.firstSlotParameter);
    if (leaving && leaving != module(index)) leaving->unplugAll();
}

void ModuleRack::selectModule(int slot, int index) {
    if (!validSlot(slot)) return;
    ModulePanel* arriving = module(index);
    ModulePanel*& standing = slots[static_cast<std::size_t>(slot)];
    if (arriving && arriving == standing) return;
    if (standing) {
        leave(standing);
        standing = nullptr;
    }
    if (arriving) {
        const int other = arriving->getSlotParameterId() - shape.firstSlotParameter;
        if (validSlot(other)) {
            // The module moves with its cables; the slot it leaves shows its
            // blank plate while its parameter still names the module.
            leave(arriving);
            slots[static_cast<std::size_t>(other)] = blankPanel(other);
            stand(blankPanel(other), other);
        }
    } else {
        arriving = blankPanel(slot);
    }
    standing = arriving;
    // The slot's area is repainted with its new panel; the rest of the rack
    // stays as drawn.
    stand(arriving, slot);
}

void ModuleRack::leave(ModulePanel* panel) {
    // A gesture on a control that goes ends here, so its edit is closed.
    panel->endGestures();
    if (std::unique_ptr<AComponent> taken = removeChild(panel))
        standingAside.push_back(asModule(std::move(taken)));
    panel->setSlotParameterId(-1);
    panel->setJacksVisible(false);
}

void ModuleRack::stand(ModulePanel* panel, int slot) {
    auto it = std::find_if(standingAside.begin(), standingAside.end(),
                           [panel](const auto& held) { return held.get() == panel; });
    if (it == standingAside.end()) return;
    std::unique_ptr<ModulePanel> taken = std::move(*it);
    standingAside.erase(it);
    panel->enterSlot();
    panel->setPosition(slot * shape.pitch, 0);
    panel->setSlotParameterId(shape.firstSlotParameter + slot);
    panel->setJacksVisible(true);
    addChild(std::move(taken));
}

void ModuleRack::parameterChanged(int id, float value) {
    const int slot = id - shape.firstSlotParameter;
    if (validSlot(slot)) selectModule(slot, moduleIndexOf(value));
}

}  // namespace ostinar
