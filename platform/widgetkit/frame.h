// The frame: the root container of an editor window. It draws its dirty
// views into a back buffer at every idle and shows the buffer through one of
// two back ends:
// - windowed: a JUCE component placed as a child of the host's native window
//   (an X11 window id), which shows the buffer and feeds mouse events here;
// - offscreen: no window at all; tests send mouse events to the frame
//   directly and read or save the buffer.
// Pop-up menus, text fields and tooltips open through the back end.
//
// Threads: everything here runs on the thread that calls the editor's open
// and idle (the host's GUI thread), which is also JUCE's message thread
// while an editor is open (see gui_thread.h).
#pragma once

#include <memory>

#include <juce_graphics/juce_graphics.h>

#include "platform/widgetkit/view_container.h"

namespace juce {
class Component;
}

namespace ostinar {

class COffscreenContext;
class COptionMenu;
class CTextEdit;
class CTooltipSupport;
class FramePeer;

// What the frame asks of the editor that owns it.
class VSTGUIEditorInterface {
public:
    virtual ~VSTGUIEditorInterface() = default;
    // 0 circular, 1 relative circular, 2 linear knob dragging.
    virtual long getKnobMode() const { return 0; }
    virtual void beginEdit(long /*index*/) {}
    virtual void endEdit(long /*index*/) {}
};

class CFrame : public CViewContainer {
public:
    // `size` is the frame's place in the host window; a null `systemWindow`
    // makes an offscreen frame.
    CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* editor);
    ~CFrame() override;

    bool isWindowed() const { return peer != nullptr; }
    // The frame's component on the desktop, which the editor's dialogs are
    // centred on; null for an offscreen frame.
    juce::Component* getDesktopComponent() const;
    VSTGUIEditorInterface* getEditor() const { return editor; }

    // Draws what changed into the back buffer and shows it; runs the tooltips.
    void idle();
    // The areas the last idle drew and showed (empty when nothing changed).
    const DirtyRegion& getLastDrawnAreas() const { return lastDrawn; }
    // Whether anything waits to be drawn.
    bool isDirty() const { return hasDirtyViews(); }
    const juce::Image& getBackBuffer() const;

    bool setSize(CCoord width, CCoord height);
    // The frame's place in the host window (its left and top).
    CPoint getPositionInWindow() const { return position; }
    // The window's position on the screen; false for an offscreen frame.
    bool getPosition(CCoord& x, CCoord& y) const;
    // Where the pointer is (frame coordinates) and which buttons are held,
    // as the last mouse event told. Windowed frames never ask the X server:
    // a query reads the window's waiting events into Xlib's queue, where
    // JUCE's loop, which waits on the connection, would leave them unseen.
    bool getCurrentMouseLocation(CPoint& where) const;
    long getCurrentMouseButtons() const;

    // Mouse events in frame coordinates.
    CMouseEventResult onMouseDown(CPoint& where, long buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, long buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, long buttons) override;
    bool onWheel(const CPoint& where, float distance, long buttons) override;
    long onKeyDown(VstKeyCode& key) override;

    void setFocusView(CView* view) { focusView = view; }
    CView* getFocusView() const { return focusView; }

    // Opens `menu` at its place; offscreen it stays open until a choice is
    // reported to it or it is closed.
    void popupMenu(COptionMenu* menu);
    COptionMenu* getOpenMenu() const { return openMenu; }
    void closeMenu(COptionMenu* menu);
    // Opens the system's text field over `edit`; offscreen it only takes
    // the focus.
    void beginTextEdit(CTextEdit* edit);
    void endTextEdit(CTextEdit* edit);

    void setTooltipSupport(CTooltipSupport* support) { tooltips = support; }
    CTooltipSupport* getTooltipSupport() const { return tooltips; }
    void showTooltip(const std::string& text, const CPoint& where);
    void hideTooltip();

    // A view left the frame's tree: whatever it had open closes.
    void viewRemoved(CView* view);

private:
    void recordPointer(const CPoint& where, long buttons);

    VSTGUIEditorInterface* editor;
    CPoint position;
    std::unique_ptr<COffscreenContext> backBuffer;
    std::unique_ptr<FramePeer> peer;
    CView* focusView = nullptr;
    COptionMenu* openMenu = nullptr;
    CTooltipSupport* tooltips = nullptr;
    CPoint lastPointer;
    long lastButtons = 0;
    DirtyRegion lastDrawn;
};

}  // namespace ostinar
