#pragma once
// The exchangeable modules of the two racks. Every module panel shares one
// shape per rack width: its size, the blank plate's background, the
// highlight cadre over the header band, the title zone whose click opens the
// rack's module menu and the band where a numbered module's header is
// copied. `Panel1U` (55 px) and `Panel2U` (115 px) are that base at each
// width; a plain one named "Empty" is the blank plate of an empty slot.
//
// A module builds its controls from control tables with its own kit; the
// built widgets are sorted into the panel's three lists: knobs, input jacks
// and output jacks (switches, selects and lamps belong to none). The rack
// works on the lists: it unplugs every cable of a module the user takes out
// and hides the jacks of a module standing in no slot, which also keeps them
// out of the cable menus.
//
// Ownership: the panel owns every control it builds, whether it is a child
// now or held aside (the jacks that live only in the cable menus, or
// controls a module takes off its face). The controls go before the kit's
// records they use.
//
// Threads: the GUI thread only.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gui/editor/panel_controls.h"
#include "gui/toolkit/a_panel.h"

namespace ostinar {

class AHighlightCadre;
class CBitmap;
class ModifiableRack;
class ZormInterface;

// A rectangle inside a module panel; a zone's right and bottom edges are in.
struct ModuleRect {
    int x;
    int y;
    int width;
    int height;
};

struct ModuleShape {
    int width;
    int height;
    int blankBackground;
    ModuleRect cadre;
    // Clicks with left <= x <= right and top <= y <= bottom open the module menu.
    int titleLeft;
    int titleRight;
    int titleTop;
    int titleBottom;
    // Where the header bitmap is copied, from its origin.
    ModuleRect header;
};

class ModulePanel : public APanel {
public:
    ModulePanel(ZormInterface* interface, std::string name, ModifiableRack* rack, const ModuleShape& shape);
    ~ModulePanel() override;

    // Called by the rack when the panel takes a slot; nothing by default.
    virtual void enterSlot() {}
    // Every cable of the panel's jacks goes: each input is unplugged and so is
    // every registered input fed by one of its outputs. Jacks that are
    // hidden or not children are included.
    virtual void unplugAll();
    // Removes and destroys every control of the three lists.
    virtual void deleteControls();
    // Shows or hides every input and output jack; a hidden jack takes no
    // mouse input and is left out of the cable menus. Knobs, switches and
    // lamps stay as they are.
    virtual void setJacksVisible(bool visible);

    // A click in the title zone opens the rack's module menu at the panel's
    // place; any other click goes to the children.
    bool mouseDown(int x, int y, long buttons) override;
    // The background from the same offset and, when the area begins at the
    // top edge, the header copied opaque into its band.
    void drawBackground(CDrawContext* context, const CRect& area, const CPoint& offset,
                        uint8_t alpha) override;

    const std::string& getName() const { return name; }
    const ModuleShape& getShape() const { return shape; }
    ModifiableRack* getRack() const { return rack; }
    // The slot parameter of the slot the panel stands in, -1 while in none;
    // written by the rack.
    int getSlotParameterId() const { return slotParameterId; }
    void setSlotParameterId(int id) { slotParameterId = id; }
    AHighlightCadre* getCadre() const { return cadre; }
    int getBackgroundId() const { return backgroundId; }
    int getHeaderId() const { return headerId; }

    const std::vector<AComponent*>& knobs() const { return knobList; }
    const std::vector<AComponent*>& inputs() const { return inputList; }
    const std::vector<AComponent*>& outputs() const { return outputList; }
    int knobCount() const { return static_cast<int>(knobList.size()); }
    int inputCount() const { return static_cast<int>(inputList.size()); }
    int outputCount() const { return static_cast<int>(outputList.size()); }

protected:
    void setBackground(int bitmapId);
    void setHeader(int bitmapId);
    // A header copied into a band of the module's own instead of the shape's.
    void setHeader(int bitmapId, const ModuleRect& band);
    // Builds the rows with the panel's kit (children in row order, jacks
    // registered under their module) and files knobs, inputs and outputs
    // into the lists. Returns the controls in row order.
    std::vector<AComponent*> buildControls(std::span<const ControlRow> rows);
    // Takes a child off the panel's face and keeps it; null when it is not a child.
    AComponent* holdAside(AComponent* control);
    // Puts a control held aside back as the last child; false when none is held.
    bool bringBack(AComponent* control);
    bool isHeldAside(const AComponent* control) const;

    ZormInterface* interface;
    PanelKit kit;
    std::vector<AComponent*> knobList;
    std::vector<AComponent*> inputList;
    std::vector<AComponent*> outputList;

private:
    std::string name;
    ModifiableRack* rack;
    ModuleShape shape;
    int slotParameterId = -1;
    int backgroundId = 0;
    int headerId = 0;
    CBitmap* background = nullptr;
    CBitmap* header = nullptr;
    AHighlightCadre* cadre = nullptr;
    std::vector<std::unique_ptr<AComponent>> heldAside;
};

// The 1U module base and blank plate: 55 x 237.
class Panel1U : public ModulePanel {
public:
    static const ModuleShape kShape;
    Panel1U(ZormInterface* interface, std::string name, ModifiableRack* rack);
};

// The 2U module base and blank plate: 115 x 237.
class Panel2U : public ModulePanel {
public:
    static const ModuleShape kShape;
    Panel2U(ZormInterface* interface, std::string name, ModifiableRack* rack);
};

}  // namespace ostinar
