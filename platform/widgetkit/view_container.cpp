#include "platform/widgetkit/view_container.h"

#include <algorithm>

#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"

namespace ostinar {

CViewContainer::CViewContainer(const CRect& size, CFrame* frame, CBitmap* bg) : CView(size) {
    if (bg) setBackground(bg);
    CView::attached(nullptr, frame);
}

CViewContainer::~CViewContainer() { removeAll(true); }

bool CViewContainer::addView(CView* view) {
    if (!view || isChild(view)) return false;
    children.push_back(view);
    view->attached(this, getFrame());
    invalidChildArea(view->getViewSize());
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget) {
    auto it = std::find(children.begin(), children.end(), view);
    if (it == children.end()) return false;
    children.erase(it);
    if (mouseDownView == view) mouseDownView = nullptr;
    invalidChildArea(view->getViewSize());
    view->removed();
    if (withForget) view->forget();
    return true;
}

void CViewContainer::removeAll(bool withForget) {
    while (!children.empty()) removeView(children.back(), withForget);
}

bool CViewContainer::isChild(const CView* view) const {
    return std::find(children.begin(), children.end(), view) != children.end();
}

CView* CViewContainer::getView(int index) const {
    return index >= 0 && index < getNbViews() ? children[static_cast<std::size_t>(index)] : nullptr;
}

CPoint CViewContainer::toLocal(CPoint p) const { return p.offset(-childOrigin().x, -childOrigin().y); }

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const {
    const CPoint local = toLocal(where);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* child = *it;
        if (!child->isVisible() || !child->getViewSize().pointInside(local)) continue;
        if (deep && child->isContainer()) {
            if (CView* inner = static_cast<CViewContainer*>(child)->getViewAt(local, true)) return inner;
        }
        return child;
    }
    return nullptr;
}

void CViewContainer::invalidRect(const CRect& area) {
    pendingArea.unite(area);
    setDirty(true);
}

void CViewContainer::collectDirty(DirtyRegion& areas) {
    const CPoint origin = parentToFrame(childOrigin());
    for (CView* child : children) {
        if (child->isContainer()) {
            static_cast<CViewContainer*>(child)->collectDirty(areas);
        } else if (child->isDirty()) {
            areas.add(child->dirtyArea().offset(origin.x, origin.y));
            child->setDirty(false);
        }
    }
    if (isDirty()) {
        const CRect own = pendingArea.isEmpty() ? getViewSize() : pendingArea;
        const CPoint corner = parentToFrame(own.topLeft());
        areas.add(CRect(corner, own.width(), own.height()));
        pendingArea = CRect();
        setDirty(false);
    }
}

bool CViewContainer::hasDirtyViews() const {
    if (isDirty()) return true;
    for (const CView* child : children) {
        if (child->isContainer() ? static_cast<const CViewContainer*>(child)->hasDirtyViews()
                                 : child->isDirty())
            return true;
    }
    return false;
}

void CViewContainer::draw(CDrawContext* context) { drawRect(context, getViewSize()); }

void CViewContainer::drawRect(CDrawContext* context, const CRect& update) {
    CRect area = update;
    area.bound(getViewSize());
    if (area.isEmpty()) return;
    const CRect outerClip = context->getClipRect();
    CRect clip = area;
    clip.bound(outerClip);
    if (clip.isEmpty()) return;
    context->setClipRect(clip);
    if (backgroundColor.alpha != 0) {
        context->setFillColor(backgroundColor);
        context->fillRect(getViewSize());
    }
    if (CBitmap* bg = getBackground()) bg->draw(context, getViewSize());

    const CPoint outerOffset = context->getOffset();
    const CPoint origin = childOrigin();
    context->setOffset(CPoint(outerOffset).offset(origin.x, origin.y));
    CRect localClip = clip;
    localClip.offset(-origin.x, -origin.y);
    for (CView* child : children) {
        if (!child->isVisible()) continue;
        CRect childArea = child->getViewSize();
        childArea.bound(localClip);
        if (childArea.isEmpty()) continue;
        context->setClipRect(childArea);
        child->drawRect(context, childArea);
        child->setDirty(false);
    }
    context->setOffset(outerOffset);
    context->setClipRect(outerClip);
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, long buttons) {
    CPoint local = toLocal(where);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* child = *it;
        if (!child->isVisible() || !child->getMouseEnabled() || !child->getMouseableArea().pointInside(local))
            continue;
        const CMouseEventResult result = child->onMouseDown(local, buttons);
        if (result == kMouseEventNotHandled) continue;
        mouseDownView = result == kMouseEventHandled ? child : nullptr;
        return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, long buttons) {
    CView* target = mouseDownView;
    mouseDownView = nullptr;
    if (!target) return kMouseEventNotHandled;
    CPoint local = toLocal(where);
    return target->onMouseUp(local, buttons);
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, long buttons) {
    if (!mouseDownView) return kMouseEventNotHandled;
    CPoint local = toLocal(where);
    return mouseDownView->onMouseMoved(local, buttons);
}

bool CViewContainer::onWheel(const CPoint& where, float distance, long buttons) {
    const CPoint local = toLocal(where);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* child = *it;
        if (!child->isVisible() || !child->getMouseEnabled() || !child->getMouseableArea().pointInside(local))
            continue;
        if (child->onWheel(local, distance, buttons)) return true;
    }
    return false;
}

long CViewContainer::onKeyDown(VstKeyCode& key) {
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->isVisible() && (*it)->onKeyDown(key) != -1) return 1;
    }
    return -1;
}

long CViewContainer::onKeyUp(VstKeyCode& key) {
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->isVisible() && (*it)->onKeyUp(key) != -1) return 1;
    }
    return -1;
}

void CViewContainer::attached(CViewContainer* container, CFrame* owner) {
    CView::attached(container, owner);
    for (CView* child : children) child->attached(this, owner);
}

void CViewContainer::removed() {
    for (CView* child : children) child->removed();
    CView::removed();
}

}  // namespace ostinar
