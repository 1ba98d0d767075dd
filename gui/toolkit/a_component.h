// The root class of the editor's own widgets. Widgets form a tree of panels
// (APanel) under one root panel that the frame (AFrame) shows; they do not
// use the widget kit's views.
//
// Coordinates are whole pixels. A component's position is relative to the
// panel that holds it, and every mouse position it receives is relative to
// its own top-left corner. Drawing operations receive instead the absolute
// position in the drawing context at which the component's corner goes.
//
// Threads: the GUI thread only.
#pragma once

#include "platform/vst2/vst2_types.h"
#include "platform/widgetkit/geometry.h"
#include "platform/widgetkit/dirty_region.h"

namespace ostinar {

class AFrame;
class APanel;
class CDrawContext;

// "No rectangle": what a dirty pass reports when it drew nothing.
inline constexpr CRect kNoRect{-1, -1, -1, -1};

class AComponent {
public:
    enum Kind : int { kOrdinary = 0, kInputJack = 1, kOutputJack = 2 };

    AComponent() = default;
    virtual ~AComponent();
    AComponent(const AComponent&) = delete;
    AComponent& operator=(const AComponent&) = delete;

    void invalidate() { clean = false; }
    void setClean(bool state) { clean = state; }
    int getKind() const { return kind; }
    void setKind(int k) { kind = k; }
    // Set by the panel that takes or lets go of the component.
    void setParent(APanel* panel) { parent = panel; }
    APanel* getParent() const { return parent; }
    int getX() const { return x; }
    int getY() const { return y; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The component's rectangle in its parent's coordinates.
    CRect bounds() const { return CRect(x, y, x + width, y + height); }
    bool isActive() const { return active; }
    bool isFocused() const { return focused; }

    virtual void setBounds(int x, int y, int w, int h);
    virtual void setPosition(int x, int y);
    // (px, py) in the parent's coordinates.
    virtual bool hitTest(int px, int py);
    virtual AFrame* getFrame();
    // Position in the root panel, or with `withFrame` in the kit's frame.
    virtual int absoluteX(bool withFrame);
    virtual int absoluteY(bool withFrame);
    virtual void drawRect(CDrawContext* context, int x, int y, const CRect& area);
    virtual void draw(CDrawContext* context, int x, int y) = 0;
    // Draws the component when it is not clean and adds the areas drawn to
    // `outDirty` (nothing when nothing was).
    virtual void drawDirty(CDrawContext* context, int x, int y, DirtyRegion& outDirty);
    virtual bool isClean();
    virtual void idle() {}
    virtual void focusGained() { focused = true; }
    virtual void focusLost() { focused = false; }
    // True: the event was handled.
    virtual bool mouseMoved(int /*x*/, int /*y*/) { return false; }
    virtual bool mouseDragged(int /*x*/, int /*y*/, long /*buttons*/) { return false; }
    virtual bool mouseDown(int /*x*/, int /*y*/, long /*buttons*/) { return false; }
    virtual bool mouseUp(int /*x*/, int /*y*/, long /*buttons*/) { return false; }
    virtual bool mouseExited() { return false; }
    virtual bool mouseWheel(int /*x*/, int /*y*/, float /*distance*/) { return false; }
    virtual bool keyDown(const VstKeyCode& /*key*/) { return false; }
    virtual bool keyUp(const VstKeyCode& /*key*/) { return false; }
    // The innermost component at (x, y), own coordinates.
    virtual AComponent* componentAt(int /*x*/, int /*y*/) { return this; }
    // The plug-in window's position, every editor idle.
    virtual void trackMouse(int /*x*/, int /*y*/) {}
    virtual void setActive(bool state);
    virtual int queryReserved() { return 0; }
    virtual bool isShown() { return shown; }
    virtual void setShown(bool state);
    // The editor closes: a gesture under way ends now (its end reaches the
    // host) rather than never.
    virtual void endGestures() {}

protected:
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int kind = kOrdinary;
    APanel* parent = nullptr;
    bool clean = false;
    bool active = true;
    bool shown = true;
    bool focused = false;
};

}  // namespace ostinar
