/*
 * Keeps an editor's view tree, its back buffer and the optional window peer in step. Input is
 * recorded here first, then handed to the focus view, the tooltips or the container. Views only
 * mark themselves dirty, and idle later redraws those areas into the back buffer and has the peer
 * show them. Without a peer the same paths run and the window steps are skipped.
 */
#include "platform/widgetkit/frame.h"

#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/frame_peer.h"
#include "platform/widgetkit/option_menu.h"
#include "platform/widgetkit/text_edit.h"
#include "platform/widgetkit/tooltip_support.h"

namespace ostinar {

// The frame's own coordinates start at (0, 0) wherever it sits in the host window: a size of (10,
// 20, 410, 320) gives a 400 x 300 view and buffer, with (10, 20) kept in position.
CFrame::CFrame(const CRect& size, void* systemWindow, VSTGUIEditorInterface* e)
    : CViewContainer(CRect(0, 0, size.width(), size.height()), nullptr),
      editor(e),
      position(size.topLeft()),
      backBuffer(std::make_unique<COffscreenContext>(this, size.width(), size.height())) {
    CView::attached(nullptr, this);
    // Made last, since the peer's component paints from the back buffer.
    if (systemWindow) peer = std::make_unique<FramePeer>(*this, systemWindow, size);
}

CFrame::~CFrame() {
    if (openMenu) closeMenu(openMenu);
    // The peer goes before the views, so whatever their removal closes finds it null and touches
    // no window.
    peer.reset();
    removeAll(true);
}

juce::Component* CFrame::getDesktopComponent() const { return peer ? peer->desktopComponent() : nullptr; }

// The reference holds only until setSize replaces the buffer.
const juce::Image& CFrame::getBackBuffer() const { return backBuffer->getImage(); }

void CFrame::idle() {
    DirtyRegion areas;
    collectDirty(areas);
    areas.bound(getViewSize());
    // The clip rectangle is taken relative to the offset, so the offset is cleared first.
    backBuffer->setOffset({});
    for (const CRect& area : areas) {
        backBuffer->setClipRect(area);
        backBuffer->setFillColor(kBlackCColor);
        backBuffer->fillRect(area);
        drawRect(backBuffer.get(), area);
        backBuffer->resetClipRect();
        if (peer) peer->repaint(area);
    }
    // The loop only marks areas on the component; one call after it sends them all to the window
    // together.
    if (peer && !areas.isEmpty()) peer->paintNow();
    lastDrawn = areas;
    if (tooltips) tooltips->idle();
}

bool CFrame::setSize(CCoord width, CCoord height) {
    if (width <= 0 || height <= 0) return false;
    if (width == getWidth() && height == getHeight()) return true;
    setViewSize(CRect(0, 0, width, height));
    setMouseableArea(getViewSize());
    backBuffer = std::make_unique<COffscreenContext>(this, width, height);
    // The new buffer starts out black, so the whole frame is redrawn at the next idle.
    invalidRect(getViewSize());
    if (peer) peer->setSize(width, height);
    return true;
}

bool CFrame::getPosition(CCoord& x, CCoord& y) const {
    CPoint screen;
    if (!peer || !peer->getScreenPosition(screen)) return false;
    x = screen.x;
    y = screen.y;
    return true;
}

bool CFrame::getCurrentMouseLocation(CPoint& where) const {
    where = lastPointer;
    return true;
}

long CFrame::getCurrentMouseButtons() const { return lastButtons; }

void CFrame::recordPointer(const CPoint& where, long buttons) {
    lastPointer = where;
    lastButtons = buttons;
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, long buttons) {
    recordPointer(where, buttons);
    if (tooltips) tooltips->onMouseDown();
    // A click elsewhere ends a text edit, as it would end a system field.
    if (focusView && !CRect(focusView->getFrameRect()).pointInside(where)) {
        CView* leaving = focusView;
        // Cleared before the call, so code reached from looseFocus already finds no focus view.
        focusView = nullptr;
        leaving->looseFocus();
    }
    return CViewContainer::onMouseDown(where, buttons);
}

CMouseEventResult CFrame::onMouseUp(CPoint& where, long buttons) {
    // Records no button as held, though the container still receives the buttons passed in.
    recordPointer(where, 0);
    return CViewContainer::onMouseUp(where, buttons);
}

CMouseEventResult CFrame::onMouseMoved(CPoint& where, long buttons) {
    recordPointer(where, buttons);
    // A drag, or a modifier bit alone, keeps the move from the tooltips.
    if (tooltips && buttons == 0) tooltips->onMouseMoved(getViewAt(where, true), where);
    return CViewContainer::onMouseMoved(where, buttons);
}

bool CFrame::onWheel(const CPoint& where, float distance, long buttons) {
    return CViewContainer::onWheel(where, distance, buttons);
}

long CFrame::onKeyDown(VstKeyCode& key) {
    // A result of -1 means the focus view did not use the key, which then goes to the container.
    if (focusView && focusView->onKeyDown(key) != -1) return 1;
    return CViewContainer::onKeyDown(key);
}

void CFrame::popupMenu(COptionMenu* menu) {
    if (!menu) return;
    if (openMenu && openMenu != menu) closeMenu(openMenu);
    openMenu = menu;
    if (tooltips) tooltips->onMenuOpened();
    if (peer) peer->showMenu(menu);
}

void CFrame::closeMenu(COptionMenu* menu) {
    if (!menu || menu != openMenu) return;
    // Cleared before dismissal, so a nested call for the same menu returns at the check above.
    openMenu = nullptr;
    if (peer) peer->dismissMenu(menu);
}

void CFrame::beginTextEdit(CTextEdit* edit) {
    focusView = edit;
    if (peer) peer->beginTextEdit(edit);
}

void CFrame::endTextEdit(CTextEdit* edit) {
    // Focus that has already moved to another view stays there.
    if (focusView == edit) focusView = nullptr;
    if (peer) peer->endTextEdit(edit);
}

void CFrame::showTooltip(const std::string& text, const CPoint& where) {
    if (peer) peer->showTooltip(text, where);
}

void CFrame::hideTooltip() {
    if (peer) peer->hideTooltip();
}

void CFrame::viewRemoved(CView* view) {
    if (focusView == view) {
        focusView = nullptr;
        if (peer) peer->endTextEdit(view);
    }
    if (openMenu == view) closeMenu(openMenu);
    if (tooltips) tooltips->forgetView(view);
}

}  // namespace ostinar
