// The frame: the one kit control through which the component tree lives in
// the plug-in window. It owns the root panel, paints it incrementally into an
// offscreen image of the root's full size and copies the visible band to the
// screen (after the first paint, a scroll, a resize or an outside
// invalidation the whole band; otherwise only what the root repainted, plus
// whatever area the window asks for), keeps a vertical scroll offset over a root taller than the window,
// turns the kit's mouse and key callbacks into component calls, polls the
// pointer for hover at every tick (after a scroll too) and shows the kit's
// option menus.
//
// Coordinates: a kit position (px, py) becomes (px - left, py - top +
// scroll) for the root panel. The visible area, in root coordinates, is the
// band (0, scroll) .. (frame width, scroll + frame height); the scroll offset
// never leaves 0 .. root height - frame height, so the band never leaves the
// offscreen image and the root's last rows can be shown.
//
// Threads: the GUI thread only. The tick also hands on the parameter changes
// that other threads left for the widgets (GuiInterface).
#pragma once

#include <memory>

#include "platform/widgetkit/view.h"

namespace ostinar {

class APanel;
class CFrame;
class COffscreenContext;
class COptionMenu;
class GuiInterface;
class InstrumentInterface;

class AFrame : public CControl, public CControlListener {
public:
    // Pixels scrolled by one wheel notch.
    static constexpr int kWheelStepPx = 30;
    // Automatic scrolling: within this many pixels of either edge, by this step.
    static constexpr int kAutoScrollEdgePx = 20;
    static constexpr int kAutoScrollStepPx = 10;

    AFrame(const CRect& size, CControlListener* listener, long tag, const CPoint& offset, CFrame* frame,
           InstrumentInterface* instrument, GuiInterface* gui);
    ~AFrame() override;

    // Brings the offscreen up to date and copies what changed since the last
    // copy into the window.
    void draw(CDrawContext* context) override;
    // The same, and `update` (kit coordinates) copied as well.
    void drawRect(CDrawContext* context, const CRect& update) override;
    // Paints the root's changes into the offscreen now and answers the parts
    // of the window that the next draw changes.
    DirtyRegion dirtyArea() override;
    // Any invalidation from outside the tree asks for the whole band.
    void setDirty(bool state = true) override;
    CMouseEventResult onMouseDown(CPoint& where, long buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, long buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, long buttons) override;
    bool onWheel(const CPoint& where, float distance, long buttons) override;
    using CControl::valueChanged;
    void valueChanged(CControl*) override {}

    // The editor's idle, at most every 34 ms, with the pointer in kit coordinates.
    virtual void tick(int x, int y);
    virtual void tickInvalidating(int x, int y);
    // Between ticks: what the widgets changed since (a parameter told to
    // them) is painted at the kit's next paint, without the widgets' idle.
    void showChanges();
    virtual bool keyDown(const VstKeyCode& key);
    virtual bool keyUp(const VstKeyCode& key);
    virtual bool scrollByWheel(CDrawContext* context, const CPoint& where, long buttons, float distance);
    virtual bool isComponentFrame() { return true; }

    // Takes the root panel (and destroys the one held before).
    void setRootPanel(std::unique_ptr<APanel> panel);
    APanel* getRootPanel() const { return root.get(); }
    // True also turns on buffered painting.
    void setScrollable(bool state);
    void scrollTo(int y);
    int getScrollOffset() const { return scroll; }
    using CControl::setViewSize;
    bool setViewSize(int width, int height);
    void setHeight(int height);
    void setCFrame(CFrame* frame) { cframe = frame; }
    CFrame* getCFrame() const { return cframe; }
    void setAutoScroll(bool state) { autoScroll = state; }
    bool isAutoScroll() const { return autoScroll; }
    // The plug-in window's position in its parent, every editor idle.
    void trackMouse(int x, int y);
    // Shows `menu` (placed in root coordinates) in the kit frame; a menu shown
    // before is taken out first. The frame keeps its own reference while shown.
    void showOptionMenu(COptionMenu* menu);
    // Takes the shown menu out; `forget` also lets go of the caller's reference.
    void closeOptionMenu(bool forget);
    COptionMenu* getOptionMenu() const { return optionMenu; }
    // The editor closes: open gestures end, the menu goes, nothing draws any
    // more and the offscreen image is freed.
    void closeAll();
    // Where the root's (0, 0) lies in the kit frame at scroll 0.
    int getOriginX() const { return offset.x + getViewSize().left; }
    int getOriginY() const { return offset.y + getViewSize().top; }
    // The visible band in root coordinates.
    CRect getVisibleArea() const;
    const COffscreenContext* getOffscreen() const { return offscreen.get(); }

private:
    CPoint toRoot(const CPoint& where) const;
    // Hover follows what lies under the pointer: the point is compared in
    // the root's coordinates, so a scroll under a resting pointer hovers
    // anew as a move would, and a pointer off the frame (on the toolbar, off
    // the window) hovers nothing.
    void hoverAt(const CPoint& pointer);
    int maxScroll() const;
    // The root has changes to paint: the window needs only those.
    void markRootChanged() { CControl::setDirty(true); }
    void paintOffscreen();
    bool mustCopyWholeBand() const { return copyWholeBand || scroll != copiedScroll; }
    // The visible band (root coordinates) and a root area's place in the window.
    CRect visibleBand() const;
    CRect rootToWindow(CRect area) const;
    void copyToWindow(CDrawContext* context, CRect rootArea);

    int scroll = 0;
    bool autoScroll = false;
    bool scrollable = false;
    CFrame* cframe;
    COptionMenu* optionMenu = nullptr;
    std::unique_ptr<APanel> root;
    std::unique_ptr<COffscreenContext> offscreen;
    // What the root repainted (root coordinates) since the last copy.
    DirtyRegion repainted;
    bool copyWholeBand = true;
    int copiedScroll = -1;
    // The root point hovered last; kOffFrame while the pointer is off the frame.
    static constexpr CPoint kOffFrame{-1, -1};
    CPoint lastHovered = kOffFrame;
    bool dragging = false;
    CPoint offset;
    int viewWidth;
    int viewHeight;
    bool buffered = true;
    GuiInterface* gui;
    InstrumentInterface* instrument;
    // The last press or drag step.
    CPoint lastMouse;
    long pressButtons = 0;
    int scrollAtPress = 0;
    int pointerYAtPress = 0;
    bool rootTookPress = false;
};

}  // namespace ostinar
