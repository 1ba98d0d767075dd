/*
 * Maps a value from 0 to 1 onto the left edge of a handle and maps pointer positions back to a
 * value. A press records where the handle was grabbed and opens an edit with the frame's editor,
 * moves with the left button held go through follow(), and the release closes the edit. Only
 * kRight is tested for direction; without it the value runs from the left.
 */
#include "platform/widgetkit/slider.h"

#include <algorithm>

#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/frame.h"

namespace ostinar {

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, long tag, CCoord minP,
                                     CCoord maxP, CBitmap* h, CBitmap* background, const CPoint& o, long s)
    : CControl(size, listener, tag, background),
      minPos(minP),
      maxPos(std::max(minP, maxP)),
      handle(h),
      offset(o),
      style(s) {
    if (handle) handle->remember();
}

CHorizontalSlider::~CHorizontalSlider() {
    if (handle) handle->forget();
}

CRect CHorizontalSlider::handleRect() const {
    const float v = std::clamp(getValue(), 0.0f, 1.0f);
    const float along = (style & kRight) ? 1.0f - v : v;
    // With travel from 10 to 110 and a value of 0.25, the handle sits near 35, or near 85 with
    // kRight.
    const CCoord x = minPos + static_cast<CCoord>(along * static_cast<float>(maxPos - minPos) + 0.5f);
    const CCoord w = handle ? handle->getWidth() : 0;
    const CCoord h = handle ? handle->getHeight() : 0;
    const CCoord y = getViewSize().top + (getViewSize().height() - h) / 2;
    return CRect(x, y, x + w, y + h);
}

void CHorizontalSlider::draw(CDrawContext* context) {
    if (CBitmap* bg = getBackground()) bg->draw(context, getViewSize(), offset);
    if (!handle) return;
    if (transparentHandle) {
        handle->drawTransparent(context, handleRect());
    } else {
        handle->draw(context, handleRect());
    }
}

void CHorizontalSlider::follow(const CPoint& where) {
    // No travel means no value to derive, and the division below would be by zero.
    if (maxPos == minPos) return;
    // Inverse of handleRect(): taking off the grab offset turns the pointer into the handle's left
    // edge. With travel 10 to 110, a grab offset of 5 and the pointer at 65, this is 50 / 100 =
    // 0.5.
    const float along =
        static_cast<float>(where.x - grabOffset - minPos) / static_cast<float>(maxPos - minPos);
    float v = std::clamp(along, 0.0f, 1.0f);
    if (style & kRight) v = 1.0f - v;
    // The listener hears only of real changes, not of moves past either end.
    if (v == getValue()) return;
    setValue(v);
    valueChanged();
}

CMouseEventResult CHorizontalSlider::onMouseDown(CPoint& where, long buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    const CRect h = handleRect();
    // Grabbing the handle keeps it under the pointer; a click beside it
    // centres it there.
    grabOffset = h.pointInside(where) ? where.x - h.left : h.width() / 2;
    // The edit begins before follow(), so that a value change made by the click itself already
    // falls inside it.
    if (CFrame* frame = getFrame(); frame && frame->getEditor()) frame->getEditor()->beginEdit(getTag());
    follow(where);
    return kMouseEventHandled;
}

CMouseEventResult CHorizontalSlider::onMouseMoved(CPoint& where, long buttons) {
    if (buttons & kLButton) follow(where);
    return kMouseEventHandled;
}

CMouseEventResult CHorizontalSlider::onMouseUp(CPoint& /*where*/, long /*buttons*/) {
    if (CFrame* frame = getFrame(); frame && frame->getEditor()) frame->getEditor()->endEdit(getTag());
    return kMouseEventHandled;
}

}  // namespace ostinar
