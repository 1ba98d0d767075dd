#include "gui/toolkit/a_cable_panel.h"

#include <algorithm>

#include "gui/toolkit/a_frame.h"
#include "gui/toolkit/cable_connection_manager.h"
#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/rope.h"
#include "platform/widgetkit/clock.h"
#include "platform/widgetkit/draw_context.h"

namespace ostinar {

namespace {

constexpr unsigned char kBackspaceKey = 1;
constexpr unsigned char kDeleteKey = 22;
constexpr int kTrackDivisor = 4;

// A quarter of the move against its direction, truncated toward zero, at
// most kMaxPushPx right or down and unbounded left or up: a window moved to
// the right, or a jump back up the patch panel, swings the cables further
// than the opposite move.
int pushOf(int last, int now) { return std::min((last - now) / kTrackDivisor, ACablePanel::kMaxPushPx); }

}  // namespace

ACablePanel::ACablePanel(InstrumentInterface* i, GuiInterface* g, CableConnectionManager* m)
    : APanel(i, g), givenManager(m) {}

ACablePanel::~ACablePanel() = default;

int64_t ACablePanel::now() const { return currentTimeMillis(); }

CableConnectionManager* ACablePanel::manager() {
    CableConnectionManager* held = getInstrument() ? getInstrument()->getConnectionManager() : nullptr;
    return held ? held : givenManager;
}

void ACablePanel::releaseOffscreen() { offscreen.reset(); }

bool ACablePanel::ensureOffscreen() {
    if (offscreen) return false;
    AFrame* frame = getFrame();
    offscreen = std::make_unique<COffscreenContext>(frame ? frame->getCFrame() : nullptr, width, height,
                                                    kBlackCColor);
    return true;
}

void ACablePanel::showColour(int colour, bool show) {
    if (show) {
        view.getFilter().showColours(CableFilter::colourBit(colour));
    } else {
        view.getFilter().hideColours(CableFilter::colourBit(colour));
    }
}

void ACablePanel::idle() {
    const int64_t t = now();
    if (CableConnectionManager* m = manager()) m->periodicSync(t, &view);
    view.step(t);
    APanel::idle();
}

void ACablePanel::trackMouse(int px, int py) {
    if (px == lastTrackX && py == lastTrackY) return;
    if (lastTrackX != -1) view.pushAll(pushOf(lastTrackX, px), pushOf(lastTrackY, py));
    lastTrackX = px;
    lastTrackY = py;
    APanel::trackMouse(px, py);
}

bool ACablePanel::mouseMoved(int px, int py) {
    view.setMouse(px + x, py + y);
    return APanel::mouseMoved(px, py);
}

bool ACablePanel::mouseDragged(int px, int py, long buttons) {
    view.setMouse(px + x, py + y);
    return APanel::mouseDragged(px, py, buttons);
}

bool ACablePanel::mouseDown(int px, int py, long buttons) {
    if (Rope* rope = view.cableAt(px + x, py + y)) {
        view.select(rope);
        // The widget that had the press before gets no drags meant for the cable.
        focusLost();
        return true;
    }
    if (view.getFilter().getSelected()) view.select(nullptr);
    return APanel::mouseDown(px, py, buttons);
}

bool ACablePanel::keyDown(const VstKeyCode& key) {
    if (key.virt == kBackspaceKey || key.virt == kDeleteKey) {
        view.deleteSelected();
        return true;
    }
    return APanel::keyDown(key);
}

bool ACablePanel::isClean() { return !view.needsRedraw() && APanel::isClean(); }

void ACablePanel::drawCables(CDrawContext* context, const CRect& area) {
    view.draw(context, kProjectionCentreX, kProjectionCentreY, kProjectionFactor, area);
}

void ACablePanel::draw(CDrawContext* context, int dx, int dy) {
    ensureOffscreen();
    APanel::draw(offscreen.get(), 0, 0);
    const CRect rect(dx, dy, dx + width, dy + height);
    offscreen->copyFrom(context, rect, CPoint(0, 0));
    context->setClipRect(rect);
    drawCables(context, rect);
}

void ACablePanel::drawRect(CDrawContext* context, int dx, int dy, const CRect& clip) {
    if (ensureOffscreen()) APanel::draw(offscreen.get(), 0, 0);
    APanel::drawRect(offscreen.get(), 0, 0, CRect(clip).offset(-dx, -dy));
    offscreen->copyFrom(context, clip, CPoint(clip.left - dx, clip.top - dy));
    const CRect rect(dx, dy, dx + width, dy + height);
    context->setClipRect(CRect(clip).bound(rect));
    drawCables(context, clip);
    context->setClipRect(rect);
}

void ACablePanel::measureQuality(bool animated) {
    const int64_t t = now();
    if (frameCounter == -1) {
        frameCounter = 0;
        timingStart = t;
    } else if (animated) {
        if (++frameCounter >= kQualityFrames) {
            view.getPhysics().shaded = t - timingStart <= kQualityWindowMs;
            frameCounter = -1;
        }
    } else {
        frameCounter = -1;
    }
}

void ACablePanel::drawDirty(CDrawContext* context, int dx, int dy, DirtyRegion& outDirty) {
    const bool animated = view.needsRedraw();
    measureQuality(animated);
    // A new image holds nothing yet: the panel is painted into it whole.
    if (ensureOffscreen()) invalidate();
    const CRect rect(dx, dy, dx + width, dy + height);
    if (!clean) {
        clean = true;
        draw(context, dx, dy);
        outDirty.add(rect);
        return;
    }
    // An area a popup or a removed child left, or else the children that
    // changed, painted into the image; the base reports where.
    DirtyRegion dirty;
    APanel::drawDirty(offscreen.get(), 0, 0, dirty);
    if (dirty.isEmpty() && !animated) return;
    dirty.offset(dx, dy);
    if (animated) dirty.add(view.dirtyRect());
    // Every edge inside the panel, so no copy reads outside the offscreen image.
    dirty.bound(rect);
    for (const CRect& area : dirty) {
        context->setClipRect(rect);
        offscreen->copyFrom(context, area, CPoint(area.left - dx, area.top - dy));
        // Cables are drawn only where the panel was just restored under them,
        // so the edges of a cable that did not move are not blended again.
        context->setClipRect(area);
        drawCables(context, area);
    }
    context->setClipRect(rect);
    outDirty.add(dirty);
}

}  // namespace ostinar
