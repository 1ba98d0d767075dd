#include "platform/widgetkit/view.h"

#include <cstring>

#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/frame.h"

namespace ostinar {

CView::CView(const CRect& size) : viewSize(size), mouseableArea(size) {}

CView::~CView() {
    if (background) background->forget();
}

void CView::setViewSize(const CRect& size, bool invalidate) {
    viewSize = size;
    if (invalidate) setDirty(true);
}

void CView::setVisible(bool state) {
    if (visible == state) return;
    visible = state;
    // A view that hides leaves its area to be drawn again by its parent.
    if (parent) parent->invalidChildArea(viewSize);
    setDirty(true);
}

void CView::setBackground(CBitmap* bitmap) {
    if (bitmap) bitmap->remember();
    if (background) background->forget();
    background = bitmap;
    setDirty(true);
}

bool CView::setAttribute(CViewAttributeID id, long size, const void* data) {
    if (id != kCViewTooltipAttribute || size < 0 || (size > 0 && !data)) return false;
    const char* text = static_cast<const char*>(data);
    tooltip.assign(text, size > 0 ? strnlen(text, static_cast<std::size_t>(size)) : 0);
    return true;
}

CRect CView::getFrameRect() const {
    const CPoint corner = parentToFrame(viewSize.topLeft());
    return CRect(corner, viewSize.width(), viewSize.height());
}

CPoint CView::parentToFrame(CPoint p) const {
    for (const CView* v = parent; v && v->parent; v = v->parent) p.offset(v->viewSize.left, v->viewSize.top);
    return p;
}

CPoint CView::frameToParent(CPoint p) const {
    for (const CView* v = parent; v && v->parent; v = v->parent)
        p.offset(-v->viewSize.left, -v->viewSize.top);
    return p;
}

void CView::attached(CViewContainer* container, CFrame* owner) {
    parent = container;
    frame = owner;
    setDirty(true);
}

void CView::removed() {
    if (frame && frame != this) frame->viewRemoved(this);
    parent = nullptr;
    frame = nullptr;
}

CControl::CControl(const CRect& size, CControlListener* l, long t, CBitmap* bg)
    : CView(size), listener(l), tag(t) {
    if (bg) setBackground(bg);
}

void CControl::setValue(float v) {
    if (v == value) return;
    value = v;
    setDirty(true);
}

void CControl::bounceValue() {
    if (value > vmax) setValue(vmax);
    if (value < vmin) setValue(vmin);
}

void CControl::valueChanged() {
    if (listener) listener->valueChanged(this);
}

}  // namespace ostinar
