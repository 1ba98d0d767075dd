/*
 * Owns child widgets and passes drawing, idle time, mouse and keys on to them, turning panel
 * coordinates into each child's own. Children are drawn first to last and offered the pointer last
 * to first, so the one on top comes first. A press sets the focused child, which then gets the
 * drags and the release; moves track the hovered one separately. A repaint covers the whole panel
 * if it is not clean, else the pending area, else only what changed in the children. Popups climb
 * to the topmost panel, which points to them without owning them.
 */
#include "gui/toolkit/a_panel.h"

#include <algorithm>

#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/a_window.h"
#include "platform/widgetkit/draw_context.h"

namespace ostinar {

namespace {

// Popups stay this far above the bottom of the visible area.
constexpr int kPopupBottomMarginPx = 30;

CRect absoluteRect(const AComponent& c, int x, int y) {
    return CRect(x + c.getX(), y + c.getY(), x + c.getX() + c.getWidth(), y + c.getY() + c.getHeight());
}

}  // namespace

// Cuts off a nested call into the same panel while the guarded one runs.
class APanel::Guard {
public:
    // The flag is read into entered before the body sets it. A nested guard finds it already set,
    // and its destructor leaves it set for the outer one.
    explicit Guard(bool& f) : flag(f), entered(!f) { flag = true; }
    ~Guard() {
        if (entered) flag = false;
    }
    bool isOuter() const { return entered; }

private:
    bool& flag;
    bool entered;
};

bool AContainer::contains(const AComponent* child) const {
    return std::any_of(children.begin(), children.end(), [child](const auto& c) { return c.get() == child; });
}

AComponent* AContainer::childAt(int index) const {
    return index >= 0 && index < childCount() ? children[static_cast<std::size_t>(index)].get() : nullptr;
}

APanel::APanel(InstrumentInterface* i, GuiInterface* g) : instrument(i), gui(g) {}

APanel::~APanel() {
    // A popup shown here belongs to someone else: let it go before the
    // children (its owner may be one of them) are destroyed.
    if (popup) {
        popup->setParent(nullptr);
        popup = nullptr;
    }
    destroyChildren();
}

void APanel::destroyChildren() {
    // Cleared first, so that nothing run by a child's destructor can reach a focused or hovered
    // child already gone.
    focusedChild = nullptr;
    hoveredChild = nullptr;
    // Last first: later children may refer to earlier ones.
    while (!children.empty()) {
        // Taken off the list before it is destroyed, so code run by its destructor no longer finds
        // it there.
        std::unique_ptr<AComponent> child = std::move(children.back());
        children.pop_back();
        child.reset();
    }
    changed = true;
}

AComponent* APanel::addChild(std::unique_ptr<AComponent> child) {
    if (!child || contains(child.get())) return nullptr;
    AComponent* raw = child.get();
    raw->setParent(this);
    children.push_back(std::move(child));
    invalidateChild(raw);
    changed = true;
    return raw;
}

std::unique_ptr<AComponent> APanel::removeChild(AComponent* child) {
    auto it =
        std::find_if(children.begin(), children.end(), [child](const auto& c) { return c.get() == child; });
    if (it == children.end()) return nullptr;
    if (focusedChild == child) focusedChild = nullptr;
    if (hoveredChild == child) {
        // The pointer is over it no more: its hover (a cadre's frame, a
        // child's) ends now, or it would come back with the panel the next
        // time the panel is shown.
        hoveredChild = nullptr;
        child->mouseExited();
    }
    // Once detached, the child cannot ask for a repaint here, so the spot it covered is queued for
    // drawDirty.
    addPending(child->bounds());
    // Moved out before the erase, which would otherwise destroy the child instead of handing it to
    // the caller.
    std::unique_ptr<AComponent> taken = std::move(*it);
    children.erase(it);
    taken->setParent(nullptr);
    changed = true;
    return taken;
}

// Collects areas in panel coordinates into one rectangle: (0, 0, 10, 10) and (50, 50, 60, 60)
// become (0, 0, 60, 60), so the space between them is repainted too.
void APanel::addPending(const CRect& area) {
    if (area.isEmpty()) return;
    if (pending.isEmpty()) {
        pending = area;
    } else {
        pending.unite(area);
    }
}

AFrame* APanel::getFrame() {
    if (frame) return frame;
    return parent ? parent->getFrame() : nullptr;
}

int APanel::absoluteX(bool withFrame) {
    return AComponent::absoluteX(withFrame) + (withFrame && frame ? frame->getOriginX() : 0);
}

// Scrolling moves the content up, so the offset is subtracted: an origin of 20 and an offset of 50
// add -30.
int APanel::absoluteY(bool withFrame) {
    return AComponent::absoluteY(withFrame) +
           (withFrame && frame ? frame->getOriginY() - frame->getScrollOffset() : 0);
}

// Paints nothing itself but asks the parent, moving the offset by this panel's position so that
// the picture lines up: at (30, 40), offset (5, 5) becomes (35, 45). Without a parent nothing is
// painted.
void APanel::drawBackground(CDrawContext* context, const CRect& area, const CPoint& offset, uint8_t alpha) {
    if (parent) parent->drawBackground(context, area, CPoint(offset).offset(x, y), alpha);
}

void APanel::draw(CDrawContext* context, int dx, int dy) {
    Guard guard(drawing);
    if (!guard.isOuter()) return;
    const CRect area(dx, dy, dx + width, dy + height);
    drawBackground(context, area, CPoint(0, 0), 255);
    for (std::size_t i = 0; i < children.size(); ++i) {
        AComponent* child = children[i].get();
        context->setClipRect(absoluteRect(*child, dx, dy));
        child->draw(context, dx + child->getX(), dy + child->getY());
        child->setClean(true);
    }
    // The last child's clip is still set and would cut the foreground down to that child.
    context->setClipRect(area);
    drawForeground(context, area, CPoint(0, 0), 255);
    pending = kNoRect;
}

// Repaints only `area`, given in the context's coordinates. Unlike draw, it leaves the children's
// clean flags and pending alone, as a child may be repainted only in part.
void APanel::drawRect(CDrawContext* context, int dx, int dy, const CRect& area) {
    Guard guard(drawing);
    if (!guard.isOuter()) return;
    context->setClipRect(area);
    // Where the area begins within the panel: drawn at 100, with an area starting at 130, the
    // offset is 30.
    const CPoint offset(area.left - dx, area.top - dy);
    drawBackground(context, area, offset, 255);
    for (std::size_t i = 0; i < children.size(); ++i) {
        AComponent* child = children[i].get();
        CRect part = absoluteRect(*child, dx, dy);
        part.bound(area);
        if (part.isEmpty()) continue;
        context->setClipRect(part);
        child->drawRect(context, dx + child->getX(), dy + child->getY(), part);
    }
    context->setClipRect(area);
    drawForeground(context, area, offset, 255);
}

void APanel::drawDirty(CDrawContext* context, int dx, int dy, DirtyRegion& outDirty) {
    if (drawing || drawingDirty) return;
    Guard guard(drawingDirty);
    if (!clean) {
        // Set before drawing, so that a change made while drawing clears it again and gets another
        // pass.
        clean = true;
        draw(context, dx, dy);
        outDirty.add(CRect(dx, dy, dx + width, dy + height));
        return;
    }
    if (!pending.isEmpty()) {
        const CRect area = CRect(pending).offset(dx, dy);
        // Emptied first, so that an area queued during the drawing waits for the next pass. The
        // children's own changes wait for it too, as this branch returns.
        pending = kNoRect;
        drawRect(context, dx, dy, area);
        // Reported, so that later siblings lying over the area are drawn again.
        outDirty.add(area);
        return;
    }
    // The children's changes stay apart: far from each other, they are
    // repainted (and copied to the window) as separate areas.
    DirtyRegion drawn;
    for (std::size_t i = 0; i < children.size(); ++i) {
        AComponent* child = children[i].get();
        const CRect rect = absoluteRect(*child, dx, dy);
        context->setClipRect(rect);
        // Earlier children have reported what they painted by now. If one repainted (0, 0, 50,
        // 50), a child at (40, 40) has to be drawn whole even when it is clean.
        if (drawn.touches(rect)) {
            // Something below it has just been painted over.
            child->draw(context, dx + child->getX(), dy + child->getY());
            child->setClean(true);
            drawn.add(rect);
        } else {
            child->drawDirty(context, dx + child->getX(), dy + child->getY(), drawn);
        }
    }
    // The foreground lies over the children, so it is put back wherever one was repainted.
    for (const CRect& area : drawn) {
        context->setClipRect(area);
        drawForeground(context, area, CPoint(area.left - dx, area.top - dy), 255);
    }
    outDirty.add(drawn);
}

void APanel::drawPopup(CDrawContext* context, int dx, int dy, DirtyRegion& dirty) {
    if (!popup) return;
    const CRect rect = absoluteRect(*popup, dx, dy);
    context->setClipRect(rect);
    popup->draw(context, rect.left, rect.top);
    popup->setClean(true);
    dirty.add(popup->bounds());
}

bool APanel::isClean() {
    if (!clean) return false;
    for (const auto& child : children) {
        if (!child->isClean()) return false;
    }
    return !popup || popup->isClean();
}

void APanel::idle() {
    Guard guard(idling);
    if (!guard.isOuter()) return;
    if (popup) popup->idle();
    changed = false;
    // A child's idle may add or remove children, after which the index no longer fits; the rest
    // then wait for the next idle.
    for (std::size_t i = 0; i < children.size() && !changed; ++i) children[i]->idle();
}

void APanel::moveFocusTo(AComponent* component) {
    if (component == focusedChild) return;
    component->focusGained();
    // Read after focusGained, which may itself have moved the focus. focusedChild changes last, so
    // both callbacks run before the new child is recorded.
    AComponent* previous = focusedChild;
    if (previous) previous->focusLost();
    focusedChild = component;
}

void APanel::focusLost() {
    AComponent* previous = focusedChild;
    // Cleared before the call, so a nested focusLost finds nothing left to do.
    focusedChild = nullptr;
    if (previous) previous->focusLost();
}

bool APanel::mouseDown(int px, int py, long buttons) {
    if (popup && popup->hitTest(px, py)) {
        moveFocusTo(popup);
        popup->mouseDown(px - popup->getX(), py - popup->getY(), buttons);
        return true;
    }
    for (int i = childCount() - 1; i >= 0; --i) {
        // Fetched through the checked childAt, as a handler may remove children while the loop
        // runs.
        AComponent* child = childAt(i);
        if (!child || !child->isShown() || !child->hitTest(px, py)) continue;
        // The focus moves before the press is delivered, so a child that declines has it briefly,
        // until the next one hit takes it or focusLost below ends it.
        moveFocusTo(child);
        if (child->mouseDown(px - child->getX(), py - child->getY(), buttons)) return true;
    }
    invalidate();
    focusLost();
    return false;
}

bool APanel::mouseMoved(int px, int py) {
    if (popup && popup->hitTest(px, py)) {
        moveFocusTo(popup);
        return popup->mouseMoved(px - popup->getX(), py - popup->getY());
    }
    for (int i = childCount() - 1; i >= 0; --i) {
        AComponent* child = childAt(i);
        if (!child || !child->hitTest(px, py)) continue;
        // A child that declines the move lets those beneath it try, and only one that accepts
        // becomes the hovered child.
        if (!child->mouseMoved(px - child->getX(), py - child->getY())) continue;
        if (hoveredChild && hoveredChild != child) hoveredChild->mouseExited();
        hoveredChild = child;
        return true;
    }
    mouseExited();
    return false;
}

bool APanel::mouseDragged(int px, int py, long buttons) {
    if (!focusedChild) return false;
    // Follows the focus rather than the pointer, so the coordinates may be negative or lie beyond
    // the child's size.
    return focusedChild->mouseDragged(px - focusedChild->getX(), py - focusedChild->getY(), buttons);
}

bool APanel::mouseUp(int px, int py, long buttons) {
    if (!focusedChild) return false;
    focusedChild->mouseUp(px - focusedChild->getX(), py - focusedChild->getY(), buttons);
    return true;
}

bool APanel::mouseExited() {
    AComponent* previous = hoveredChild;
    hoveredChild = nullptr;
    if (previous) previous->mouseExited();
    return true;
}

bool APanel::mouseWheel(int px, int py, float distance) {
    if (popup && popup->hitTest(px, py)) {
        moveFocusTo(popup);
        return popup->mouseWheel(px - popup->getX(), py - popup->getY(), distance);
    }
    if (popup) hidePopup(nullptr);
    for (int i = childCount() - 1; i >= 0; --i) {
        AComponent* child = childAt(i);
        if (!child || !child->hitTest(px, py)) continue;
        moveFocusTo(child);
        // Unlike a press, a wheel step that the topmost child refuses is not offered to those
        // beneath.
        return child->mouseWheel(px - child->getX(), py - child->getY(), distance);
    }
    focusLost();
    return true;
}

bool APanel::keyDown(const VstKeyCode& key) {
    // Keys ignore the focus: children are asked first to last until one takes the key.
    for (int i = 0; i < childCount(); ++i) {
        if (AComponent* child = childAt(i); child && child->keyDown(key)) return true;
    }
    return false;
}

bool APanel::keyUp(const VstKeyCode& key) {
    for (int i = 0; i < childCount(); ++i) {
        if (AComponent* child = childAt(i); child && child->keyUp(key)) return true;
    }
    return false;
}

AComponent* APanel::componentAt(int px, int py) {
    // Last first, as the mouse is offered: where children overlap, the one
    // drawn on top is the one under the point (a cable dropped there plugs it).
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        AComponent* child = it->get();
        if (child->hitTest(px, py)) return child->componentAt(px - child->getX(), py - child->getY());
    }
    return this;
}

void APanel::trackMouse(int px, int py) {
    // Passed on untranslated, unlike the coordinates of the mouse handlers.
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->trackMouse(px, py);
}

void APanel::setShown(bool state) {
    for (const auto& child : children) child->setShown(state);
}

void APanel::endGestures() {
    if (popup) popup->endGestures();
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->endGestures();
}

void APanel::setFrame(AFrame* f) { frame = f; }

bool APanel::showPopup(AWindow* window) {
    if (!window) return false;
    if (parent) {
        // Each level converts to its parent's coordinates: (10, 20) in a panel at (100, 50)
        // becomes (110, 70). The window itself is changed, so callers position it anew before each
        // call.
        window->setPosition(window->getX() + x, window->getY() + y);
        return parent->showPopup(window);
    }
    if (popup) {
        if (popup == window) return true;
        // A lasting popup gives way only to another lasting one; a transient popup gives way to
        // either.
        if (!popup->isTransient() && window->isTransient()) return false;
        hidePopup(nullptr);
    }
    if (frame) {
        const CRect area = frame->getVisibleArea();
        int wx = window->getX();
        int wy = window->getY();
        // Left is checked after right and top after bottom, so an oversized window keeps its top
        // left corner in view. With the bottom at 600, a window 200 high at 500 moves to 600 - 30
        // - 200 = 370.
        if (wx + window->getWidth() > area.right) wx = area.right - window->getWidth();
        if (wx < area.left) wx = area.left;
        if (wy + window->getHeight() > area.bottom - kPopupBottomMarginPx)
            wy = area.bottom - kPopupBottomMarginPx - window->getHeight();
        if (wy < area.top) wy = area.top;
        window->setPosition(wx, wy);
    }
    window->onShow();
    window->setParent(this);
    window->invalidate();
    popup = window;
    return true;
}

void APanel::hidePopup(AWindow* window) {
    if (parent) {
        parent->hidePopup(window);
        return;
    }
    // Null hides whatever is showing. A window that is not the current popup is ignored, so an
    // owner whose popup was replaced cannot close its successor.
    if (!popup || (window && window != popup)) return;
    // A press or move over the popup gives it the focus; the owner may destroy it after this call,
    // so the pointer must not stay.
    if (focusedChild == popup) focusedChild = nullptr;
    if (frame) frame->setDirty(true);
    addPending(popup->bounds());
    popup->setParent(nullptr);
    popup = nullptr;
}

AWindow* APanel::getPopup() {
    if (popup) return popup;
    return parent ? parent->getPopup() : nullptr;
}

void APanel::setAutoScroll(bool state) {
    if (parent) {
        parent->setAutoScroll(state);
    } else if (frame) {
        frame->setAutoScroll(state);
    }
}

}  // namespace ostinar
