/*
 * Draws two-frame bitmap buttons and turns left-button mouse events into values of 0 or 1. Both
 * classes paint through drawButtonFrame, choosing the frame from the current value. The kick
 * button follows the pointer until release, while the on/off button finishes its work in
 * onMouseDown.
 */
#include "platform/widgetkit/buttons.h"

#include "platform/widgetkit/bitmap.h"

namespace ostinar {

void drawButtonFrame(CDrawContext* context, CBitmap* strip, const CRect& size, const CPoint& offset,
                     CCoord frameHeight, bool second) {
    if (!strip) return;
    strip->drawTransparent(context, size, CPoint(offset.x, offset.y + (second ? frameHeight : 0)));
}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag, CCoord height,
                         CBitmap* background, const CPoint& o)
    : CControl(size, listener, tag, background), heightOfOneImage(height), offset(o) {}

void CKickButton::draw(CDrawContext* context) {
    drawButtonFrame(context, getBackground(), getViewSize(), offset, heightOfOneImage, getValue() >= 0.5f);
}

// Calls valueChanged only when the value really changes, so repeated moves inside the button
// report nothing new.
void CKickButton::press(bool down) {
    const float target = down ? 1.0f : 0.0f;
    if (getValue() == target) return;
    setValue(target);
    valueChanged();
}

CMouseEventResult CKickButton::onMouseDown(CPoint& /*where*/, long buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    press(true);
    return kMouseEventHandled;
}

// Dragging off the button releases it and dragging back presses it again. After a release outside,
// onMouseUp finds the value already 0 and reports nothing.
CMouseEventResult CKickButton::onMouseMoved(CPoint& where, long buttons) {
    if (buttons & kLButton) press(getMouseableArea().pointInside(where));
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint& /*where*/, long /*buttons*/) {
    press(false);
    return kMouseEventHandled;
}

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                           long s)
    : CControl(size, listener, tag, background), style(s) {}

// The view's own height serves as the frame height, so the strip's frames must be as tall as the
// button.
void COnOffButton::draw(CDrawContext* context) {
    drawButtonFrame(context, getBackground(), getViewSize(), {}, getHeight(), getValue() >= 0.5f);
}

CMouseEventResult COnOffButton::onMouseDown(CPoint& /*where*/, long buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    setValue(getValue() >= 0.5f ? 0.0f : 1.0f);
    valueChanged();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

}  // namespace ostinar
