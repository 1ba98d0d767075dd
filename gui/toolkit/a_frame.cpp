#include "gui/toolkit/a_frame.h"

#include <algorithm>
#include <cmath>

#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/gui_interface.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/events.h"
#include "platform/widgetkit/frame.h"
#include "platform/widgetkit/option_menu.h"

namespace ostinar {

AFrame::AFrame(const CRect& size, CControlListener* listener, long tag, const CPoint& off, CFrame* frame,
               InstrumentInterface* i, GuiInterface* g)
    : CControl(size, listener, tag),
      cframe(frame),
      offset(off),
      viewWidth(size.width()),
      viewHeight(size.height()),
      gui(g),
      instrument(i) {}

AFrame::~AFrame() {
    if (optionMenu) closeOptionMenu(false);
    root.reset();
}

void AFrame::setRootPanel(std::unique_ptr<APanel> panel) {
    root = std::move(panel);
    if (root) root->setFrame(this);
    offscreen.reset();
    setDirty(true);
}

void AFrame::setScrollable(bool state) {
    scrollable = state;
    if (state) buffered = true;
}

int AFrame::maxScroll() const {
    if (!root) return 0;
    return std::max(0, root->getHeight() - getViewSize().height());
}

void AFrame::scrollTo(int y) {
    if (!root) return;
    scroll = std::clamp(y, 0, maxScroll());
    setDirty(true);
}

bool AFrame::setViewSize(int width, int height) {
    if (cframe) cframe->setSize(width, height);
    const CRect& own = getViewSize();
    setMouseableArea(CRect(own.left, own.top, own.left + width, own.top + height));
    viewWidth = width;
    viewHeight = height;
    if (scrollable && root) scrollTo(scroll);
    return true;
}

void AFrame::setHeight(int height) {
    CRect own = getViewSize();
    own.bottom = own.top + height;
    CControl::setViewSize(own);
    setMouseableArea(own);
    if (root) scrollTo(scroll);
}

CRect AFrame::getVisibleArea() const {
    const CRect& own = getViewSize();
    return CRect(0, scroll, own.width(), scroll + own.height());
}

CPoint AFrame::toRoot(const CPoint& where) const {
    return CPoint(where.x - getViewSize().left, where.y - getViewSize().top + scroll);
}

void AFrame::setDirty(bool state) {
    CControl::setDirty(state);
    if (state) copyWholeBand = true;
}

CRect AFrame::visibleBand() const {
    if (!root) return CRect();
    const CRect& own = getViewSize();
    return CRect(0, scroll, std::min(own.width(), root->getWidth()),
                 scroll + std::min(own.height(), root->getHeight() - scroll));
}

CRect AFrame::rootToWindow(CRect area) const {
    const CRect& own = getViewSize();
    return area.offset(own.left - offset.x, own.top - offset.y - scroll);
}

void AFrame::paintOffscreen() {
    if (!offscreen) {
        offscreen =
            std::make_unique<COffscreenContext>(cframe, root->getWidth(), root->getHeight(), kBlackCColor);
        root->invalidate();
        copyWholeBand = true;
    }
    DirtyRegion dirty;
    root->drawDirty(offscreen.get(), 0, 0, dirty);
    root->drawPopup(offscreen.get(), 0, 0, dirty);
    offscreen->resetClipRect();
    repainted.add(dirty);
}

void AFrame::copyToWindow(CDrawContext* context, CRect rootArea) {
    rootArea.bound(visibleBand());
    if (!rootArea.isEmpty()) offscreen->copyFrom(context, rootToWindow(rootArea), rootArea.topLeft());
}

DirtyRegion AFrame::dirtyArea() {
    if (!root || !buffered) return DirtyRegion(getViewSize());
    paintOffscreen();
    if (mustCopyWholeBand()) return DirtyRegion(getViewSize());
    DirtyRegion areas;
    for (CRect area : repainted) areas.add(rootToWindow(area.bound(visibleBand())));
    return areas;
}

void AFrame::draw(CDrawContext* context) { drawRect(context, CRect()); }

void AFrame::drawRect(CDrawContext* context, const CRect& update) {
    if (!root) return;
    const CRect& own = getViewSize();
    if (!buffered) {
        DirtyRegion dirty;
        root->drawDirty(context, offset.x, own.top, dirty);
        root->drawPopup(context, offset.x, own.top, dirty);
        return;
    }
    paintOffscreen();
    if (mustCopyWholeBand()) {
        copyToWindow(context, visibleBand());
    } else {
        for (const CRect& area : repainted) copyToWindow(context, area);
        // The window's own repaint of an area (another view over it, an
        // exposed part): that area comes back from the offscreen too.
        const CRect asked = CRect(update).offset(-(own.left - offset.x), -(own.top - offset.y) + scroll);
        if (!asked.isEmpty()) copyToWindow(context, asked);
    }
    repainted.clear();
    copyWholeBand = false;
    copiedScroll = scroll;
}

CMouseEventResult AFrame::onMouseDown(CPoint& where, long buttons) {
    if (!root) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    const CPoint p = toRoot(where);
    rootTookPress = root->mouseDown(p.x, p.y, buttons);
    dragging = true;
    lastMouse = where;
    pressButtons = buttons;
    if (buttons & (kLButton | kRButton)) {
        scrollAtPress = scroll;
        pointerYAtPress = where.y;
    }
    // The press position itself: the move below passes it on no further.
    onMouseMoved(where, buttons);
    if (!root->isClean()) markRootChanged();
    return kMouseEventHandled;
}

CMouseEventResult AFrame::onMouseMoved(CPoint& where, long buttons) {
    if (!root || !(buttons & (kLButton | kRButton))) return kMouseEventHandled;
    if (!(where == lastMouse) && buttons == pressButtons) {
        lastMouse = where;
        const CPoint p = toRoot(where);
        if (!root->mouseDragged(p.x, p.y, buttons) && !rootTookPress && scrollable) {
            // Dragging the panel's background moves it with the pointer.
            scrollTo(scrollAtPress + pointerYAtPress - where.y);
        }
    }
    if (autoScroll && scrollable) {
        if (where.y < kAutoScrollEdgePx) {
            scrollTo(scroll - kAutoScrollStepPx);
        } else if (where.y > getViewSize().bottom - kAutoScrollEdgePx) {
            scrollTo(scroll + kAutoScrollStepPx);
        }
    }
    if (!root->isClean()) markRootChanged();
    return kMouseEventHandled;
}

CMouseEventResult AFrame::onMouseUp(CPoint& where, long buttons) {
    if (root) {
        const CPoint p = toRoot(where);
        root->mouseUp(p.x, p.y, buttons);
        if (!root->isClean()) markRootChanged();
    }
    dragging = false;
    return kMouseEventHandled;
}

bool AFrame::onWheel(const CPoint& where, float distance, long buttons) {
    return scrollByWheel(nullptr, where, buttons, distance);
}

bool AFrame::scrollByWheel(CDrawContext* /*context*/, const CPoint& /*where*/, long /*buttons*/,
                           float distance) {
    if (!root) return false;
    if (scrollable && std::isfinite(distance)) {
        const double step = std::trunc(static_cast<double>(distance) * -kWheelStepPx);
        const double target =
            std::clamp(static_cast<double>(scroll) + step, 0.0, static_cast<double>(maxScroll()));
        scrollTo(static_cast<int>(target));
    }
    return true;
}

void AFrame::tick(int px, int py) {
    if (!root) return;
    if (gui) gui->deliverPendingChanges();
    if (!dragging) hoverAt(CPoint(px, py));
    root->idle();
    if (!root->isClean()) markRootChanged();
}

void AFrame::hoverAt(const CPoint& pointer) {
    const bool inside = getViewSize().pointInside(pointer);
    const CPoint p = inside ? toRoot(pointer) : kOffFrame;
    if (p == lastHovered) return;
    lastHovered = p;
    if (inside) {
        root->mouseMoved(p.x, p.y);
    } else {
        root->mouseExited();
    }
}

void AFrame::showChanges() {
    if (root && !root->isClean()) markRootChanged();
}

void AFrame::tickInvalidating(int px, int py) {
    tick(px, py);
    if (root && isDirty()) markRootChanged();
}

bool AFrame::keyDown(const VstKeyCode& key) { return root && root->keyDown(key); }

bool AFrame::keyUp(const VstKeyCode& key) { return root && root->keyUp(key); }

void AFrame::trackMouse(int px, int py) {
    if (root) root->trackMouse(px, py - scroll);
}

void AFrame::showOptionMenu(COptionMenu* menu) {
    if (!menu || !cframe) return;
    if (optionMenu) closeOptionMenu(false);
    optionMenu = menu;
    // Root coordinates to the kit frame's.
    CRect place = menu->getViewSize();
    place.offset(getOriginX(), getOriginY() - scroll);
    menu->setViewSize(place);
    menu->setMouseableArea(place);
    menu->remember();
    cframe->addView(menu);
    menu->takeFocus();
}

void AFrame::closeOptionMenu(bool forget) {
    COptionMenu* menu = optionMenu;
    if (!menu) return;
    optionMenu = nullptr;
    if (cframe) {
        cframe->closeMenu(menu);
        cframe->removeView(menu, true);
    } else {
        menu->forget();
    }
    if (forget) menu->forget();
}

void AFrame::closeAll() {
    if (root) root->endGestures();
    if (optionMenu) closeOptionMenu(false);
    if (root) {
        root->hidePopup(nullptr);
        root->setShown(false);
    }
    offscreen.reset();
}

}  // namespace ostinar
