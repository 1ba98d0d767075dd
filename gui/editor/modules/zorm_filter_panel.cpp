/*
 * Runs a filter panel whose controls are built once and then swapped on and off as the filter type
 * changes. A click on the title band only writes parameters; the new type comes back through
 * parameterChanged, which calls setLayout to exchange the controls, background and positions. The
 * constructor takes the same path for the first face. Visibility of the two inputs that share a
 * place is settled by showFaceInputs, from the jack setting and from which of them is on the
 * panel.
 */
#include "gui/editor/modules/zorm_filter_panel.h"

#include "gui/editor/zorm_gui_interface.h"
#include "gui/editor/zorm_interface.h"
#include "gui/toolkit/a_cable.h"
#include "gui/toolkit/a_display.h"
#include "gui/toolkit/a_knob.h"
#include "platform/widgetkit/draw_context.h"

namespace ostinar {

namespace {

namespace fp = filter_panel;

// Where the word FILTER with its number is copied, and the cadre over it.
constexpr ModuleRect kHeaderBand{fp::kHeaderX, fp::kHeaderY, fp::kHeaderWidth, fp::kHeaderHeight};
constexpr ModuleRect kLabelCadre{41, 2, 34, 8};

// Hover zones and the frames drawn around them: the cadres' own, so that
// each print has one frame round it, clear of its letters.
constexpr bool inLabel(int x, int y) { return x >= 42 && x <= 76 && y >= 3 && y <= 7; }
constexpr bool inTitleBand(int x, int y) { return x >= 11 && x <= 101 && y >= 9 && y <= 17; }
constexpr const ModuleRect& kLabelFrame = kLabelCadre;
const ModuleRect& kTitleFrame = Panel2U::kShape.cadre;

// Guards the lookups in kLayoutTable made with the current layout, which starts at -1 and may hold
// a value that is no face.
bool isFace(int layout) { return layout >= 0 && layout < fp::kLayouts; }

// The rectangle is relative to the panel, whose origin is x, y. The far corner is inclusive, hence
// the - 1: a frame at 41, 2 of 34 by 8 runs to 74, 9.
void strokeFrame(CDrawContext* context, int x, int y, const ModuleRect& r) {
    context->setFrameColor(kWhiteCColor);
    context->setLineWidth(1);
    context->drawRect(CRect(x + r.x, y + r.y, x + r.x + r.width - 1, y + r.y + r.height - 1), kDrawStroked);
}

}  // namespace

ZormFilterPanel::ZormFilterPanel(ZormInterface* i, std::string n, ModifiableRack* r, int filter)
    : Panel2U(i, std::move(n), r), filterIndex(filter), selectId(param::SELECT_FILTRE(filter + 1)) {
    kit.addStyles(fp::styles());
    kit.addLabels(fp::kKeyboardLabels, fp::kKeyboardChoices);
    kit.addLabels(fp::kSequencerLabels, fp::kSequencerChoices);
    // Every control is made now, its jacks registered in table order; the
    // faces bring them onto the panel.
    const std::vector<AComponent*> built = buildControls(fp::controls(filter));
    // parts is indexed by fp::Part, so the control table must keep the order of that enum.
    // Everything starts off the panel, and a part is shown only once bringBack returns it.
    for (std::size_t p = 0; p < built.size() && p < parts.size(); ++p) parts[p] = holdAside(built[p]);
    // The knobs change with the face; the panel's lists keep only the jacks.
    knobList.clear();
    for (fp::Part p : fp::kAlwaysShown) bringBack(parts[p]);
    setHeader(fp::kFirstHeaderBitmap + filter, kHeaderBand);
    if (interface) {
        // The face is set before the receptor is registered, so the panel already matches the
        // parameter when the first change arrives.
        setLayout(fp::layoutFor(interface->getParameter(selectId)));
        if (ZormGuiInterface* gui = interface->getZormGui()) gui->addReceptor(selectId, this);
    }
    AHighlightCadre* cadre = add(std::make_unique<AHighlightCadre>());
    cadre->setBounds(kLabelCadre.x, kLabelCadre.y, kLabelCadre.width, kLabelCadre.height);
}

// Unregisters with the same id and pointer as the constructor, so that no parameter change is
// delivered to a destroyed panel.
ZormFilterPanel::~ZormFilterPanel() {
    if (ZormGuiInterface* gui = interface ? interface->getZormGui() : nullptr)
        gui->removeReceptor(selectId, this);
}

// Takes the old face's controls off before bringing the new one's on, so a part used by both is
// removed and then placed again at its new position. Asking for the current face returns at once,
// which leaves a drag in progress undisturbed when the same type is reported again.
void ZormFilterPanel::setLayout(int next) {
    if (next == layout) return;
    auto takeOff = [this](AComponent* c) {
        if (!c || !contains(c)) return;
        // A drag on a control that leaves ends here, so its edit is closed.
        c->endGestures();
        holdAside(c);
    };
    // Done outside the face test, so this input is off the panel even when the layout being left
    // is not a face; takeOff ignores a part that is already absent.
    takeOff(parts[fp::kFreqMod1]);
    if (isFace(layout)) {
        const fp::Layout& leaving = fp::kLayoutTable[layout];
        for (std::size_t k = 0; k < leaving.shownCount; ++k) takeOff(parts[leaving.shown[k].part]);
    }
    layout = next;
    int freqMod2X = fp::kFreqMod2DefaultX;
    if (isFace(layout)) {
        const fp::Layout& face = fp::kLayoutTable[layout];
        auto* resonance = static_cast<AKnob*>(parts[fp::kResonance]);
        auto* type = static_cast<AKnob*>(parts[fp::kType]);
        // A style of 0 in the face's row means the knob keeps the style it has.
        if (face.resonanceStyle != 0) resonance->setStyle(kit.knobStyle(face.resonanceStyle));
        if (face.typeStyle != 0) type->setStyle(kit.knobStyle(face.typeStyle));
        if (face.namesResonance) resonance->setName(fp::kResonanceName);
        for (std::size_t k = 0; k < face.shownCount; ++k) {
            const fp::Placed& placed = face.shown[k];
            bringBack(parts[placed.part]);
            parts[placed.part]->setPosition(placed.x, placed.y);
        }
        freqMod2X = face.freqMod2X;
    }
    setBackground(isFace(layout) ? fp::kLayoutTable[layout].background : 0);
    parts[fp::kFreqMod2]->setPosition(freqMod2X, fp::kFreqMod2Y);
    // Must follow the swap, because it asks which of the two inputs the panel now contains.
    showFaceInputs();
    invalidate();
}

// The setting is stored so that later face changes respect it. showFaceInputs runs after the base
// call to have the last word on the two shared inputs.
void ZormFilterPanel::setJacksVisible(bool visible) {
    Panel2U::setJacksVisible(visible);
    jacksVisible = visible;
    showFaceInputs();
}

void ZormFilterPanel::showFaceInputs() {
    for (fp::Part p : {fp::kFreqMod1, fp::kResMod}) {
        const bool shown = jacksVisible && contains(parts[p]);
        parts[p]->setActive(shown);
        parts[p]->setShown(shown);
    }
}

void ZormFilterPanel::parameterChanged(int /*id*/, float value) { setLayout(fp::layoutFor(value)); }

bool ZormFilterPanel::mouseDown(int x, int y, long buttons) {
    if (!inTitleBand(x, y)) return Panel2U::mouseDown(x, y, buttons);
    if (!interface) return true;
    // Wraps from face 3 to 0, and from the initial -1 to 0. The remainder keeps the sign of a
    // negative layout, so -3 gives -2, which the next line turns into 2, a valid table index.
    int next = (layout + 1) % fp::kLayouts;
    if (next < 0) next += fp::kLayouts;
    // The user's step removes the cable of the input the new face hides;
    // the face itself arrives with the parameter.
    const fp::Part hidden = fp::kLayoutTable[next].hidden;
    interface->setParameterInt(static_cast<ACable*>(parts[hidden])->getId(), -1);
    interface->setFilterType(filterIndex, next);
    return true;
}

bool ZormFilterPanel::mouseMoved(int x, int y) {
    Panel2U::mouseMoved(x, y);
    const bool label = inLabel(x, y);
    const bool title = inTitleBand(x, y);
    // Redraws only when the pointer crosses a zone's edge, not on every move; the old flags must
    // be compared before they are overwritten.
    if (label != hoverLabel || title != hoverTitle) invalidate();
    hoverLabel = label;
    hoverTitle = title;
    return true;
}

bool ZormFilterPanel::mouseExited() {
    const bool handled = Panel2U::mouseExited();
    if (hoverLabel || hoverTitle) invalidate();
    hoverLabel = false;
    hoverTitle = false;
    return handled;
}

void ZormFilterPanel::drawRect(CDrawContext* context, int x, int y, const CRect& /*area*/) {
    draw(context, x, y);
}

void ZormFilterPanel::draw(CDrawContext* context, int x, int y) {
    Panel2U::draw(context, x, y);
    if (hoverLabel) strokeFrame(context, x, y, kLabelFrame);
    if (hoverTitle) strokeFrame(context, x, y, kTitleFrame);
}

}  // namespace ostinar
