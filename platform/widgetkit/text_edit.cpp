/*
 * Shows a line of text and hands editing over to a field the frame opens. The editing flag ties
 * the two together: takeFocus() sets it and asks the frame to begin, looseFocus() clears it and
 * asks the frame to end, and draw() leaves the text out meanwhile. A finished edit arrives through
 * commitText().
 */
#include "platform/widgetkit/text_edit.h"

#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/font.h"
#include "platform/widgetkit/frame.h"

namespace ostinar {

CTextEdit::CTextEdit(const CRect& size, CControlListener* listener, long tag, const char* initial,
                     CBitmap* bg, long s)
    : CControl(size, listener, tag, bg), text(initial ? initial : ""), style(s) {}

CTextEdit::~CTextEdit() { setFont(nullptr); }

void CTextEdit::setText(const std::string& newText) {
    if (newText == text) return;
    text = newText;
    setDirty(true);
}

void CTextEdit::setFont(CFontDesc* newFont) {
    // Remembering first keeps a font alive when it is set again over itself.
    if (newFont) newFont->remember();
    if (font) font->forget();
    font = newFont;
}

void CTextEdit::draw(CDrawContext* context) {
    if (CBitmap* bg = getBackground()) bg->draw(context, getViewSize());
    if (editing) return;  // the system field shows the text meanwhile
    context->setFont(font ? font : kNormalFontSmall);
    context->setFontColor(fontColor);
    CRect area = getViewSize();
    area.inset(2, 0);
    context->drawString(text, area, false, kLeftText);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& /*where*/, long buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    takeFocus();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus() {
    CFrame* frame = getFrame();
    if (!frame || editing) return;
    editing = true;
    setDirty(true);
    frame->beginTextEdit(this);
}

void CTextEdit::looseFocus() {
    if (!editing) return;
    // Cleared before the frame is called, so a nested looseFocus() from endTextEdit() returns at
    // once.
    editing = false;
    setDirty(true);
    if (CFrame* frame = getFrame()) frame->endTextEdit(this);
}

// The edit ends before the text is stored, so the listener finds the field closed and the new text
// in place. It is told even when the text did not change, whereas setText() alone never tells it.
void CTextEdit::commitText(const std::string& newText) {
    looseFocus();
    setText(newText);
    valueChanged();
}

}  // namespace ostinar
