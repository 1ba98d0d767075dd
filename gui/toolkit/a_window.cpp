/*
 * Gives popups their shared look and windows their event behaviour. Each mouse handler lets APanel
 * route the event, ignores its answer and reports the event as handled. The drawing helpers set
 * their own colours and fonts on every call, so a popup's draw is just the box first and the text
 * on top.
 */
#include "gui/toolkit/a_window.h"

#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/font.h"

namespace ostinar {

namespace {

constexpr CColor kPopupFill{224, 208, 160, 255};
constexpr int kPopupFontSize = 12;

}  // namespace

void drawPopupBox(CDrawContext* context, const CRect& box) {
    context->setFillColor(kPopupFill);
    context->setFrameColor(kBlackCColor);
    context->setLineWidth(1);
    context->drawRect(box, kDrawFilledAndStroked);
}

void drawPopupLine(CDrawContext* context, const std::string& text, const CRect& line, bool bold) {
    context->setFontColor(kBlackCColor);
    context->setFont(kNormalFontSmall, kPopupFontSize, bold ? kBoldFace : kNormalFace);
    // Cut at the line's right edge rather than wrapped or run over the border.
    const CRect clip = context->getClipRect();
    // Narrowing the line to the current clip respects a limit already set by the caller, which is
    // put back after drawing.
    CRect inside = line;
    inside.bound(clip);
    context->setClipRect(inside);
    context->drawString(text, line, false, kLeftText);
    context->setClipRect(clip);
}

AWindow::AWindow() : APanel(nullptr, nullptr) {}

AWindow::AWindow(InstrumentInterface* i, GuiInterface* g) : APanel(i, g) {}

AWindow::~AWindow() {
    // The comparison leaves another popup of the same parent showing.
    if (APanel* root = getParent(); root && root->getPopup() == this) root->hidePopup(this);
}

bool AWindow::mouseMoved(int px, int py) {
    APanel::mouseMoved(px, py);
    return true;
}

bool AWindow::mouseDragged(int px, int py, long buttons) {
    APanel::mouseDragged(px, py, buttons);
    return true;
}

bool AWindow::mouseDown(int px, int py, long buttons) {
    APanel::mouseDown(px, py, buttons);
    return true;
}

bool AWindow::mouseUp(int px, int py, long buttons) {
    APanel::mouseUp(px, py, buttons);
    return true;
}

ANamePopup::ANamePopup(const std::string& n) : name(n) { setBounds(0, 0, kWidth, kHeight); }

void ANamePopup::draw(CDrawContext* context, int dx, int dy) {
    drawPopupBox(context, CRect(dx, dy, dx + width - 1, dy + height - 1));
    drawPopupLine(context, name, CRect(dx + 4, dy + 3, dx + width - 8, dy + 17), false);
}

}  // namespace ostinar
