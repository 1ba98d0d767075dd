#pragma once
// The racks of exchangeable modules. Each slot of a rack shows the module
// its slot parameter names (the module's index in the rack's list, a plain
// number truncated towards zero) or, for any other value, the slot's blank
// plate. A module stands in at most one slot; moving to another slot keeps
// its cables.
//
// Slot changes come two ways. A choice in the module menu is the user's:
// the module leaving that slot loses its cables first, then the slot
// parameter is set. Every other slot change (a preset load, the host's
// chunk, automation, and the menu's own change coming back) arrives as a
// parameter notification and only moves panels: a preset re-sends the slot
// parameters before its cables, so unplugging there would wipe the cables
// the preset brings, and the sound would depend on whether the editor is open.
//
// Ownership: the rack owns its module panels and blank plates, whether they
// stand in a slot (children) or not, and its one module menu. A menu still
// shown when the rack goes stays with the frame until the frame lets it go,
// and its late choice reaches nobody.
//
// Threads: the GUI thread only. Slot notifications come through the GUI
// interface, which the editor calls on the GUI thread alone (changes from
// other threads wait in its mailbox for the idle), so the child list never
// changes under a drawing or mouse pass of another thread.

#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/a_parameter_receptor.h"
#include "platform/widgetkit/view.h"

namespace ostinar {

class COptionMenu;
class ModulePanel;
class ZormInterface;

// The option menu of a rack and the way its choice becomes a slot change.
class ModifiableRack : public APanel, public CControlListener {
public:
    explicit ModifiableRack(ZormInterface* interface);
    ~ModifiableRack() override;

    // Opens the module menu of a slot at (x, y), root-panel coordinates.
    virtual void showModuleMenu(int slotParameterId, int x, int y);
    // Shows module `index` in `slot`; an index outside the list shows the
    // slot's blank plate.
    virtual void selectModule(int slot, int index) = 0;
    // The menu's choice: the entry's index becomes the slot parameter.
    void valueChanged(CControl* control) override;

    COptionMenu* getMenu() const { return menu; }
    int getMenuParameterId() const { return menuParameterId; }

protected:
    // Called with the chosen entry before the slot parameter is set.
    virtual void beforeMenuChoice(int /*index*/) {}

    ZormInterface* interface;
    COptionMenu* menu = nullptr;
    int menuParameterId = -1;
};

// One module of a rack's list: its menu text (also the panel's name) and how
// it is made, with its number among modules of its kind.
struct RackModule {
    const char* menuText;
    std::unique_ptr<ModulePanel> (*make)(ZormInterface* interface, std::string name, ModifiableRack* rack,
                                         int number);
    int number = 0;
};

// The makers a rack's tables name (instantiated where the panel class is
// complete): a module class whose constructor takes a number gets its own.
template <typename Panel>
std::unique_ptr<ModulePanel> makeRackModule(ZormInterface* interface, std::string name, ModifiableRack* rack,
                                            int number) {
    if constexpr (std::is_constructible_v<Panel, ZormInterface*, std::string, ModifiableRack*, int>) {
        return std::make_unique<Panel>(interface, std::move(name), rack, number);
    } else {
        return std::make_unique<Panel>(interface, std::move(name), rack);
    }
}

template <typename Panel>
std::unique_ptr<ModulePanel> makeBlankPlate(ZormInterface* interface, std::string name,
                                            ModifiableRack* rack) {
    return std::make_unique<Panel>(interface, std::move(name), rack);
}

struct RackShape {
    int firstSlotParameter;
    int slotCount;
    // Slot s stands at (s * pitch, 0).
    int pitch;
    std::unique_ptr<ModulePanel> (*makeBlank)(ZormInterface* interface, std::string name,
                                              ModifiableRack* rack);
};

// A rack of slots: the module list, the slots and the exchange of panels.
class ModuleRack : public ModifiableRack, public AParameterReceptor {
public:
    static constexpr const char* kEmptyText = "Empty";
    // The rack's place and size in the design panel.
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 237;

    // Builds every module and blank plate, shows the module each slot
    // parameter names and listens to the slot parameters.
    ModuleRack(ZormInterface* interface, const RackShape& shape, std::span<const RackModule> modules);
    ~ModuleRack() override;

    // The modules in index order, disabled where one stands in any slot,
    // then "Empty".
    void showModuleMenu(int slotParameterId, int x, int y) override;
    void selectModule(int slot, int index) override;
    // A slot parameter of this rack moves panels; nothing is unplugged.
    void parameterChanged(int id, float value) override;
    void learnStateChanged(float /*state*/) override {}

    // The module index a slot parameter value names: truncated towards zero,
    // -1 when that is no module.
    int moduleIndexOf(float value) const;

    const RackShape& getShape() const { return shape; }
    int moduleCount() const { return static_cast<int>(modules.size()); }
    int slotCount() const { return shape.slotCount; }
    ModulePanel* module(int index) const;
    // The panel standing in a slot (a module or the slot's blank plate).
    ModulePanel* slotPanel(int slot) const;
    ModulePanel* blankPanel(int slot) const;

protected:
    // A menu choice of another module or of "Empty" unplugs the module
    // leaving the slot.
    void beforeMenuChoice(int index) override;

private:
    // Takes a panel out of its slot: off the children, kept by the rack.
    void leave(ModulePanel* panel);
    // Puts a panel the rack keeps into a slot.
    void stand(ModulePanel* panel, int slot);
    bool validSlot(int slot) const { return slot >= 0 && slot < shape.slotCount; }

    RackShape shape;
    std::vector<ModulePanel*> modules;
    std::vector<ModulePanel*> blanks;
    std::vector<ModulePanel*> slots;
    // The panels that stand in no slot.
    std::vector<std::unique_ptr<ModulePanel>> standingAside;
};

}  // namespace ostinar
