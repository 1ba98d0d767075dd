/*
 * Turns drags, clicks and the wheel into parameter values and draws a handle at the matching pixel
 * offset. A press opens an edit and records the starting point, drags compute the value from that
 * point, and the release or endGestures closes the edit through endGesture. The slider's own
 * changes go through setValue and outside ones through parameterChanged; both redraw the slider
 * only when positionFor gives a new offset. Hovering arms a delay that idle turns into the value
 * popup.
 */
#include "gui/toolkit/a_slider.h"

#include <algorithm>
#include <cmath>

#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/styles.h"
#include "gui/toolkit/value_popups.h"
#include "gui/toolkit/widget_support.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/clock.h"

namespace ostinar {

namespace {

constexpr float kContinuousDragPx = 128.0f;
constexpr float kContinuousFineDragPx = 2000.0f;

}  // namespace

ASlider::ASlider(SliderStyle* s, InstrumentInterface* i, int id, bool assign)
    : AAssignableComponent(assign), style(s), instrument(i), parameterId(id) {
    if (style) {
        width = style->width;
        height = style->height;
    }
    position = positionFor(getValue());
    registerReceptor(instrument, parameterId, this);
    const bool stepped = steps() > 0;
    dragRange = stepped ? static_cast<float>(style->height) : kContinuousDragPx;
    fineDragRange = stepped ? static_cast<float>(style->height) : kContinuousFineDragPx;
    currentRange = dragRange;
    popup = std::make_unique<AControlPopup>(instrument, parameterId, -1);
    learnable = instrument && instrument->isLearnable(parameterId);
}

ASlider::~ASlider() {
    // The popup hides itself as it goes.
    popup.reset();
    unregisterReceptor(instrument, parameterId, this);
}

int64_t ASlider::now() const { return currentTimeMillis(); }

int ASlider::steps() const { return style && style->steps >= 2 ? style->steps : 0; }

bool ASlider::isHorizontal() const { return style && style->horizontal; }

float ASlider::getValue() { return instrument ? instrument->getParameter(parameterId) : 0.0f; }

int ASlider::positionFor(float value) const {
    if (!style) return 0;
    const float v = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    float t = 1.0f - v;
    // Each step owns an equal share of 0..1, and the min keeps value 1 in the last one. With 3
    // steps and a travel of 90, 0.5 gives index 1, t = 0.5 and offset 45, while 1 gives index 2
    // and offset 0.
    if (const int n = steps(); n > 0) {
        const int index = std::min(static_cast<int>(static_cast<float>(n) * v), n - 1);
        t = 1.0f - static_cast<float>(index) / static_cast<float>(n - 1);
    }
    return static_cast<int>(t * static_cast<float>(style->travel));
}

void ASlider::setValue(float value) {
    if (instrument && value != getValue()) instrument->setParameter(parameterId, value);
    // The popup is invalidated even when the handle stays on its pixel, since a fine drag can
    // change the value by less than one pixel of travel.
    if (popup) popup->invalidate();
    const int next = positionFor(value);
    if (next != position) {
        position = next;
        invalidate();
    }
}

void ASlider::refresh() { refreshDimmed(instrument, parameterId, *this, *this, dimmed); }

bool ASlider::mouseDown(int px, int py, long buttons) {
    if (!active || !instrument) return false;
    moved = false;
    hoverDelay.clear();
    // A press while learning returns before an edit is opened; dragging stays false, so the drags
    // and release that follow change nothing.
    if (assignable && instrument->isLearning()) {
        instrument->showLearnMenu(this, parameterId);
        instrument->beginLearn(parameterId);
        return true;
    }
    instrument->beginEdit(parameterId);
    currentRange = isRightOrShift(buttons) ? fineDragRange : dragRange;
    dragging = true;
    downPosition = isHorizontal() ? px : py;
    valueAtDown = getValue();
    if (instrument->clickPopupsEnabled()) showPopup();
    return true;
}

bool ASlider::mouseDragged(int px, int py, long /*buttons*/) {
    if (!active) return false;
    if (!dragging) return true;
    dimmed = false;
    // A positive d is a move down or to the left and lowers the value. With a range of 128, a
    // press at 0.5 and 32 pixels up give d = -32 and the value 0.75.
    const int d = isHorizontal() ? downPosition - px : py - downPosition;
    const double range = currentRange > 0.0f ? currentRange : kContinuousDragPx;
    setValue(static_cast<float>(std::clamp(valueAtDown - d / range, 0.0, 1.0)));
    moved = true;
    return true;
}

bool ASlider::mouseUp(int px, int py, long /*buttons*/) {
    // The active flag is not tested here: a slider switched off during a drag must still close the
    // edit its press opened.
    if (!dragging) return true;
    // A click steps only where there are steps (a continuous slider has none).
    if (const int n = steps(); !moved && style->clickStep && n > 0) {
        const int along = isHorizontal() ? px : py;
        const int direction = n > 2 && position < along ? -1 : 1;
        float v = getValue() + static_cast<float>(direction) / static_cast<float>(n);
        // Steps wrap at the ends. With two steps, a click takes 0 to 0.5, which shows the upper
        // position, and the next one reaches 1 and returns to 0.
        if (v >= 1.0f) {
            v = 0.0f;
        } else if (v < 0.0f) {
            v = 1.0f;
        }
        setValue(v);
    }
    endGesture();
    return true;
}

void ASlider::endGesture() {
    if (instrument) instrument->endEdit(parameterId);
    hidePopup();
    dragging = false;
}

void ASlider::endGestures() {
    // Without the test, an endEdit could be sent that no beginEdit matches.
    if (dragging) endGesture();
}

bool ASlider::mouseWheel(int /*px*/, int /*py*/, float distance) {
    if (!instrument || !std::isfinite(distance)) return true;
    instrument->beginEdit(parameterId);
    const int n = steps();
    const float step = n > 0 ? 1.0f / static_cast<float>(n) : kWheelStep;
    setValue(std::clamp(getValue() + distance * step, 0.0f, 1.0f));
    instrument->endEdit(parameterId);
    return true;
}

bool ASlider::mouseMoved(int /*px*/, int /*py*/) {
    // A delay already armed is left running, so further moves over the slider do not put the popup
    // off.
    if (active && !hoverDelay.armed() && instrument && instrument->hoverPopupsEnabled())
        hoverDelay.arm(now());
    return true;
}

bool ASlider::mouseExited() {
    hidePopup();
    return true;
}

void ASlider::idle() {
    if (hoverDelay.takeDue([this] { return now(); })) showPopup();
}

void ASlider::showPopup() {
    if (!parent || !instrument || instrument->longName(parameterId).empty()) return;
    if (!popup) popup = std::make_unique<AControlPopup>(instrument, parameterId, -1);
    placeBeside(*this, *popup, kPopupLeftFromX, kPopupAboveFromY);
    parent->showPopup(popup.get());
}

void ASlider::hidePopup() {
    // Clearing the delay too keeps a popup that was still pending from opening after the pointer
    // has left.
    hoverDelay.clear();
    if (popup && parent) parent->hidePopup(popup.get());
}

void ASlider::parameterChanged(int /*id*/, float value) {
    const int next = positionFor(value);
    if (next == position) return;
    position = next;
    invalidate();
}

void ASlider::learnStateChanged(float state) { applyLearnState(*this, outline, state); }

void ASlider::draw(CDrawContext* context, int dx, int dy) {
    if (!shown || !style) return;
    const CRect rect(dx, dy, dx + width, dy + height);
    if (style->background) {
        style->background->draw(context, rect, CPoint(style->backgroundOffsetX, 0));
    } else if (parent) {
        parent->drawBackground(context, rect, CPoint(x, y), 255);
    }
    // On a horizontal slider position counts from the right, so it is subtracted from travel: at
    // value 1 it is 0 and the handle sits at dx + travel.
    const CPoint corner = style->horizontal ? CPoint(dx + style->travel - position, dy)
                                            : CPoint(dx + style->handleX, dy + style->handleY + position);
    const CRect handle(corner, style->handleWidth, style->handleHeight);
    // The order matters: a dimmed handle is drawn before the last background pass, which then
    // covers it with the veil alpha, while an undimmed one is drawn after that pass at full
    // strength.
    if (style->overlay && parent) {
        const CPoint inParent(handle.left - dx + x, handle.top - dy + y);
        parent->drawBackground(context, handle, inParent, 255);
        style->overlay->drawTransparent(context, handle, CPoint());
        if (dimmed) drawStripFrame(style->handle, context, handle, CPoint(), true);
        parent->drawBackground(context, handle, inParent, kOverlayVeilAlpha);
    }
    if (!dimmed) drawStripFrame(style->handle, context, handle, CPoint(), true);
    drawLearnOutline(context, dx, dy, width, height, outline);
}

}  // namespace ostinar
