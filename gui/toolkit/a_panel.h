// Panels: components that hold children, route mouse, key and idle events
// to them, draw them (whole, by area, or only what changed) and, at the
// root, show one popup window above them.
//
// Ownership: a panel owns its children and destroys them with itself, so
// the frame, which owns the root panel, frees the whole tree at close. A
// child taken out with removeChild goes back to the caller, who may destroy
// it or give it to another panel. A popup is owned by whoever made it; the
// root only shows it.
//
// Mouse routing: children are offered a press from the last to the first
// (a later child lies above an earlier one); the child that takes the focus
// receives the drags and the release. Keys go to the children from the first
// to the last. A shown popup gets the events that fall inside it first.
//
// Dirty drawing: a pass draws what is not clean, repaints areas that a child
// or the popup left, and redraws in full every later sibling that overlaps
// something drawn in the same pass.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/toolkit/a_component.h"

namespace ostinar {

class AWindow;
class GuiInterface;
class InstrumentInterface;

// The child list of a panel, in insertion order.
class AContainer {
public:
    virtual ~AContainer() = default;

    // Takes the child, sets its parent and invalidates it; returns it.
    virtual AComponent* addChild(std::unique_ptr<AComponent> child) = 0;
    // Hands the child back (null when it is not a child).
    virtual std::unique_ptr<AComponent> removeChild(AComponent* child) = 0;
    virtual void invalidateChild(AComponent* child) = 0;
    bool contains(const AComponent* child) const;
    int childCount() const { return static_cast<int>(children.size()); }
    AComponent* childAt(int index) const;

protected:
    std::vector<std::unique_ptr<AComponent>> children;
    // Set whenever a child is added or removed.
    bool changed = false;
};

class APanel : public AComponent, public AContainer {
public:
    APanel(InstrumentInterface* instrument, GuiInterface* gui);
    ~APanel() override;

    // Typed convenience: takes the child and returns it as given.
    template <typename T>
    T* add(std::unique_ptr<T> child) {
        T* raw = child.get();
        addChild(std::move(child));
        return raw;
    }

    AComponent* addChild(std::unique_ptr<AComponent> child) override;
    std::unique_ptr<AComponent> removeChild(AComponent* child) override;
    void invalidateChild(AComponent* child) override { child->invalidate(); }

    AFrame* getFrame() override;
    int absoluteX(bool withFrame) override;
    int absoluteY(bool withFrame) override;
    void drawRect(CDrawContext* context, int x, int y, const CRect& area) override;
    void draw(CDrawContext* context, int x, int y) override;
    void drawDirty(CDrawContext* context, int x, int y, DirtyRegion& outDirty) override;
    bool isClean() override;
    void idle() override;
    void focusLost() override;
    bool mouseMoved(int x, int y) override;
    bool mouseDragged(int x, int y, long buttons) override;
    bool mouseDown(int x, int y, long buttons) override;
    bool mouseUp(int x, int y, long buttons) override;
    bool mouseExited() override;
    bool mouseWheel(int x, int y, float distance) override;
    bool keyDown(const VstKeyCode& key) override;
    bool keyUp(const VstKeyCode& key) override;
    AComponent* componentAt(int x, int y) override;
    void trackMouse(int x, int y) override;
    // Passes the state to every child; the panel's own flag stays.
    void setShown(bool state) override;
    void endGestures() override;

    // What lies behind `area` (context coordinates); `offset` is where area
    // lies inside this panel. The base asks the parent; the root paints nothing.
    virtual void drawBackground(CDrawContext* context, const CRect& area, const CPoint& offset,
                                uint8_t alpha);
    // Drawn after the children; nothing in the base.
    virtual void drawForeground(CDrawContext* /*context*/, const CRect& /*area*/, const CPoint& /*offset*/,
                                uint8_t /*alpha*/) {}
    // Draws the shown popup in full and adds its rectangle to `dirty`.
    virtual void drawPopup(CDrawContext* context, int x, int y, DirtyRegion& dirty);
    virtual void setFrame(AFrame* frame);
    // Climbs to the root (the position converted on the way), which shows the
    // window inside the visible area; false when a window that is not
    // transient is up and `window` is.
    virtual bool showPopup(AWindow* window);
    // Null hides whichever popup is shown.
    virtual void hidePopup(AWindow* window);
    virtual AWindow* getPopup();
    virtual void setAutoScroll(bool state);

    InstrumentInterface* getInstrument() const { return instrument; }
    GuiInterface* getGui() const { return gui; }
    AComponent* getFocusedChild() const { return focusedChild; }
    AComponent* getHoveredChild() const { return hoveredChild; }
    // The area to repaint at the next dirty pass (panel coordinates), or kNoRect.
    CRect pendingArea() const { return pending; }

protected:
    // Destroys every child now, last first. A panel whose children use
    // records it owns calls it from its destructor, before those records go.
    void destroyChildren();
    void moveFocusTo(AComponent* component);
    void addPending(const CRect& area);

private:
    class Guard;

    AWindow* popup = nullptr;
    AComponent* focusedChild = nullptr;
    AFrame* frame = nullptr;
    AComponent* hoveredChild = nullptr;
    InstrumentInterface* instrument;
    GuiInterface* gui;
    bool drawing = false;
    bool drawingDirty = false;
    bool idling = false;
    CRect pending = kNoRect;
};

}  // namespace ostinar
