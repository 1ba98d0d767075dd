/*
 * Gives a rack module its plate and keeps track of its controls. Size, title zone and header band
 * come from a shape, and the controls from tables passed to buildControls(), which sorts knobs and
 * jacks into lists that the unplugging, hiding and deleting methods walk. The lists hold plain
 * pointers; the owner is either the child list or `heldAside`, and a control can move between
 * these two without leaving its list. Destruction therefore has to look in both places.
 */
#include "gui/editor/module_panel.h"

#include <algorithm>

#include "gui/editor/module_rack.h"
#include "gui/editor/zorm_gui_interface.h"
#include "gui/editor/zorm_interface.h"
#include "gui/toolkit/a_cable.h"
#include "gui/toolkit/a_display.h"
#include "gui/toolkit/cable_connection_manager.h"
#include "platform/widgetkit/bitmap.h"

namespace ostinar {

namespace {

// Gives null without an interface or a GUI and for ids of 0 or below. Drawing skips a null bitmap,
// so setHeader(0) takes the header away.
CBitmap* bitmapOf(ZormInterface* interface, int id) {
    ZormGuiInterface* gui = interface ? interface->getZormGui() : nullptr;
    return gui && id > 0 ? gui->getBitmap(id) : nullptr;
}

bool isKnob(Widget w) { return w == Widget::kKnob || w == Widget::kDoubleKnob; }
bool isInput(Widget w) { return w == Widget::kInput || w == Widget::kModulationInput; }

}  // namespace

// Each cadre stands one pixel above and below the header band, so that its
// frame goes round the title printed there instead of through its top row.
const ModuleShape Panel1U::kShape{
    .width = 55,
    .height = 237,
    .blankBackground = 2505,
    .cadre = {1, 8, 53, 10},
    .titleLeft = 11,
    .titleRight = 49,
    .titleTop = 0,
    .titleBottom = 17,
    .header = {0, 9, 55, 8},
};

// Here the header covers rows 10 to 16 and the cadre rows 9 to 17.
const ModuleShape Panel2U::kShape{
    .width = 115,
    .height = 237,
    .blankBackground = 2504,
    .cadre = {2, 9, 112, 9},
    .titleLeft = 11,
    .titleRight = 101,
    .titleTop = 0,
    .titleBottom = 17,
    .header = {2, 10, 111, 7},
};

Panel1U::Panel1U(ZormInterface* i, std::string n, ModifiableRack* r)
    : ModulePanel(i, std::move(n), r, kShape) {}

Panel2U::Panel2U(ZormInterface* i, std::string n, ModifiableRack* r)
    : ModulePanel(i, std::move(n), r, kShape) {}

ModulePanel::ModulePanel(ZormInterface* i, std::string n, ModifiableRack* r, const ModuleShape& s)
    : APanel(nullptr, nullptr), interface(i), kit(i), name(std::move(n)), rack(r), shape(s) {
    setBounds(0, 0, shape.width, shape.height);
    setBackground(shape.blankBackground);
    cadre = add(std::make_unique<AHighlightCadre>());
    cadre->setBounds(shape.cadre.x, shape.cadre.y, shape.cadre.width, shape.cadre.height);
}

ModulePanel::~ModulePanel() {
    // The call is virtual, but inside this destructor it runs this class's version, never an
    // override of a derived module.
    deleteControls();
    // The cadre and anything else a module added go before the kit's records.
    destroyChildren();
    heldAside.clear();
}

void ModulePanel::setBackground(int bitmapId) {
    backgroundId = bitmapId;
    background = bitmapOf(interface, bitmapId);
    invalidate();
}

void ModulePanel::setHeader(int bitmapId) {
    headerId = bitmapId;
    header = bitmapOf(interface, bitmapId);
    invalidate();
}

void ModulePanel::setHeader(int bitmapId, const ModuleRect& band) {
    // `shape` is the panel's own copy, so the static shape and the other panels keep their band.
    shape.header = band;
    setHeader(bitmapId);
}

std::vector<AComponent*> ModulePanel::buildControls(std::span<const ControlRow> rows) {
    std::vector<AComponent*> built = kit.build(*this, rows);
    // These jacks are not children, so the panel has to take ownership of them here to keep them
    // alive.
    for (auto& jack : kit.takeMenuOnlyJacks()) heldAside.push_back(std::move(jack));
    // Relies on the kit returning one control for each row, in the same order. A double knob
    // counts as a knob and a modulation input as an input.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Widget w = rows[i].widget;
        if (isKnob(w)) knobList.push_back(built[i]);
        if (isInput(w)) inputList.push_back(built[i]);
        if (w == Widget::kOutput) outputList.push_back(built[i]);
    }
    return built;
}

// The control keeps its entry in the knob or jack list, so unplugAll() and deleteControls() still
// reach it.
AComponent* ModulePanel::holdAside(AComponent* control) {
    std::unique_ptr<AComponent> taken = removeChild(control);
    if (!taken) return nullptr;
    heldAside.push_back(std::move(taken));
    return control;
}

bool ModulePanel::bringBack(AComponent* control) {
    auto it = std::find_if(heldAside.begin(), heldAside.end(),
                           [control](const auto& held) { return held.get() == control; });
    if (it == heldAside.end()) return false;
    // The pointer is moved out first, as erasing the entry while it still owned the control would
    // destroy it.
    std::unique_ptr<AComponent> back = std::move(*it);
    heldAside.erase(it);
    addChild(std::move(back));
    return true;
}

bool ModulePanel::isHeldAside(const AComponent* control) const {
    return std::any_of(heldAside.begin(), heldAside.end(),
                       [control](const auto& held) { return held.get() == control; });
}

void ModulePanel::unplugAll() {
    CableConnectionManager* manager = interface ? interface->getConnectionManager() : nullptr;
    if (!manager) return;
    // The casts are unchecked: they rely on the kit making an ACable for each input and output
    // row.
    for (AComponent* jack : inputList) manager->disconnectInput(static_cast<ACable*>(jack)->getId());
    for (AComponent* jack : outputList) manager->disconnectOutput(static_cast<ACable*>(jack)->getId());
}

void ModulePanel::deleteControls() {
    for (std::vector<AComponent*>* list : {&knobList, &inputList, &outputList}) {
        for (AComponent* control : *list) {
            // A child is destroyed right here, when the owning pointer that removeChild() returns
            // is dropped. Null means it was no child, so it is looked for among those held aside.
            // The list is cleared afterwards because its pointers are then dangling.
            if (!removeChild(control)) {
                std::erase_if(heldAside, [control](const auto& held) { return held.get() == control; });
            }
        }
        list->clear();
    }
}

void ModulePanel::setJacksVisible(bool visible) {
    for (const std::vector<AComponent*>* list : {&inputList, &outputList}) {
        for (AComponent* jack : *list) {
            jack->setActive(visible);
            jack->setShown(visible);
        }
    }
}

bool ModulePanel::mouseDown(int px, int py, long buttons) {
    // The edges count as inside: on a 2U panel a click at (101, 17) opens the menu and one at
    // (101, 18) goes on to the children. Without a rack the click is still consumed.
    if (px >= shape.titleLeft && px <= shape.titleRight && py >= shape.titleTop && py <= shape.titleBottom) {
        if (rack) rack->showModuleMenu(slotParameterId, absoluteX(false), absoluteY(false));
        return true;
    }
    return APanel::mouseDown(px, py, buttons);
}

void ModulePanel::drawBackground(CDrawContext* context, const CRect& area, const CPoint& offset,
                                 uint8_t alpha) {
    if (background) background->drawAlphaBlend(context, area, offset, alpha);
    if (offset.y != 0 || !header) return;
    const ModuleRect& band = shape.header;
    // The band in panel coordinates, cut to the area drawn.
    CRect overlap(offset.x, offset.y, offset.x + area.width(), offset.y + area.height());
    overlap.bound(CRect(band.x, band.y, band.x + band.width, band.y + band.height));
    if (overlap.isEmpty()) return;
    // Say a 1U panel with its band at (0, 9), 55 x 8, is drawn from offset (20, 0) into an area of
    // 35 x 12 at (120, 100). The overlap is x 20 to 55 and y 9 to 12; moved by (100, 100) it lands
    // at (120, 109), and the bitmap is read from (20, 0).
    CRect dest(overlap);
    dest.offset(area.left - offset.x, area.top - offset.y);
    header->draw(context, dest, CPoint(overlap.left - band.x, overlap.top - band.y));
}

}  // namespace ostinar
