#include "platform/widgetkit/frame_peer.h"

#include <algorithm>

#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/widgetkit/font.h"
#include "platform/widgetkit/frame.h"
#include "platform/widgetkit/juce_display.h"
#include "platform/widgetkit/menu_popup.h"
#include "platform/widgetkit/option_menu.h"
#include "platform/widgetkit/text_edit.h"

namespace ostinar {

namespace {

// A text edit's system field: its outline and where its text begins.
constexpr int kFieldBorderPx = 1;
constexpr int kFieldLeftIndentPx = 2;

}  // namespace

long buttonsFromJuce(int flags) {
    const juce::ModifierKeys keys(flags);
    long buttons = 0;
    if (keys.isLeftButtonDown()) buttons |= kLButton;
    if (keys.isMiddleButtonDown()) buttons |= kMButton;
    if (keys.isRightButtonDown()) buttons |= kRButton;
    if (keys.isShiftDown()) buttons |= kShift;
    if (keys.isCtrlDown()) buttons |= kControl;
    if (keys.isAltDown()) buttons |= kAlt;
    return buttons;
}

float wheelNotches(const juce::MouseWheelDetails& wheel) {
    const float notches = wheel.deltaY / kJuceWheelNotch;
    return wheel.isReversed ? -notches : notches;
}

class FramePeer::Component : public juce::Component {
public:
    Component(CFrame& f) : frame(f) { setOpaque(true); }

    void paint(juce::Graphics& g) override { g.drawImageAt(frame.getBackBuffer(), 0, 0); }

    void mouseDown(const juce::MouseEvent& e) override {
        CPoint where = pointOf(e);
        long buttons = buttonsFromJuce(e.mods.getRawFlags());
        if (e.getNumberOfClicks() == 2) buttons |= kDoubleClick;
        frame.onMouseDown(where, buttons);
    }
    void mouseDrag(const juce::MouseEvent& e) override {
        CPoint where = pointOf(e);
        frame.onMouseMoved(where, buttonsFromJuce(e.mods.getRawFlags()));
    }
    void mouseMove(const juce::MouseEvent& e) override {
        CPoint where = pointOf(e);
        frame.onMouseMoved(where, 0);
    }
    // Leaving, the pointer's last place is outside: hover ends.
    void mouseExit(const juce::MouseEvent& e) override {
        CPoint where = pointOf(e);
        frame.onMouseMoved(where, 0);
    }
    void mouseUp(const juce::MouseEvent& e) override {
        CPoint where = pointOf(e);
        frame.onMouseUp(where, buttonsFromJuce(e.mods.getRawFlags()));
    }
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override {
        frame.onWheel(pointOf(e), wheelNotches(wheel), buttonsFromJuce(e.mods.getRawFlags()));
    }

    static CPoint pointOf(const juce::MouseEvent& e) { return {e.getPosition().x, e.getPosition().y}; }

    CFrame& frame;
    std::unique_ptr<juce::TextEditor> field;
    CTextEdit* fieldOwner = nullptr;
    std::unique_ptr<juce::TooltipWindow> tip;
};

FramePeer::FramePeer(CFrame& frame, void* parentWindow, const CRect& size)
    : component(std::make_unique<Component>(frame)) {
    component->setBounds(size.left, size.top, size.width(), size.height());
    component->addToDesktop(0, parentWindow);
    component->setVisible(true);
}

FramePeer::~FramePeer() {
    // Pop-ups still open answer nothing once the frame is gone.
    juce::PopupMenu::dismissAllActiveMenus();
    component->field.reset();
    component->tip.reset();
    component->removeFromDesktop();
}

void FramePeer::repaint(const CRect& area) {
    component->repaint(area.left, area.top, area.width(), area.height());
}

void FramePeer::paintNow() {
    auto* native = component->getPeer();
    if (!native) return;
    native->performAnyPendingRepaintsNow();
    flushJuceDisplay();
}

void FramePeer::setSize(CCoord width, CCoord height) { component->setSize(width, height); }

bool FramePeer::getScreenPosition(CPoint& where) const {
    const auto p = component->getScreenPosition();
    where = {p.x, p.y};
    return true;
}

juce::Component* FramePeer::desktopComponent() const { return component.get(); }

void FramePeer::showMenu(COptionMenu* menu) {
    auto popup = std::make_shared<MenuPopup>(*menu);
    const CRect r = menu->getFrameRect();
    const auto area =
        component->localAreaToGlobal(juce::Rectangle<int>(r.left, r.top, r.width(), r.height()));
    popup->build().showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea(area),
                                 [popup](int result) { popup->deliver(result); });
}

void FramePeer::dismissMenu(COptionMenu* /*menu*/) { juce::PopupMenu::dismissAllActiveMenus(); }

void FramePeer::beginTextEdit(CTextEdit* edit) {
    endTextEdit(component->fieldOwner);
    auto field = std::make_unique<juce::TextEditor>();
    const CRect r = edit->getFrameRect();
    field->setBounds(r.left, r.top, r.width(), r.height());
    // The edit's own font, its line centred in the field: JUCE's larger
    // default, below its default indent, would put the part of the line
    // under the baseline (an underscore, the tails of g, p, y) past the
    // field's bottom edge, and "Init_Saw" would read "Init Saw".
    const CFontDesc* font = edit->getFont() ? edit->getFont() : kNormalFontSmall;
    const juce::Font face = CFontDesc::toJuce(font->getName(), font->getSize(), font->getStyle());
    field->setBorder(juce::BorderSize<int>(kFieldBorderPx));
    field->setIndents(
        kFieldLeftIndentPx,
        std::max(0, (r.height() - 2 * kFieldBorderPx - juce::roundToInt(face.getHeight())) / 2));
    field->setFont(face);
    field->setText(juce::String::fromUTF8(edit->getText().c_str()), false);
    field->selectAll();
    // The field reports through the frame's tree: the edit may be gone by
    // the time a key arrives, and then the field has been deleted with it.
    field->onReturnKey = [this, edit] {
        if (component->fieldOwner == edit) edit->commitText(component->field->getText().toStdString());
    };
    field->onEscapeKey = [this, edit] {
        if (component->fieldOwner == edit) edit->looseFocus();
    };
    component->addAndMakeVisible(*field);
    field->grabKeyboardFocus();
    component->fieldOwner = edit;
    component->field = std::move(field);
}

void FramePeer::endTextEdit(CView* edit) {
    if (!edit || component->fieldOwner != edit) return;
    component->fieldOwner = nullptr;
    // The edit may end inside one of the field's own key callbacks: the
    // field is taken off the window now and deleted once that call is over.
    juce::TextEditor* field = component->field.release();
    component->removeChildComponent(field);
    juce::MessageManager::callAsync([field] { delete field; });
}

void FramePeer::showTooltip(const std::string& text, const CPoint& where) {
    if (!component->tip) component->tip = std::make_unique<juce::TooltipWindow>(nullptr, 0);
    component->tip->displayTip(component->localPointToGlobal(juce::Point<int>(where.x, where.y + 16)),
                               juce::String::fromUTF8(text.c_str()));
}

void FramePeer::hideTooltip() {
    if (component->tip) component->tip->hideTip();
}

}  // namespace ostinar
