/*
 * Edits one parameter, or a second one on a right or shift press, and paints the main value as a
 * frame of an image strip. A press fixes the edited id, the drag mode and the range; drag steps
 * turn the pointer into a value that setValue sends on, and the release closes the edit and points
 * editedId back to the main parameter. Values from the instrument return through parameterChanged,
 * which picks the frame. The idle call drives the spring's return and the delayed hover popup, so
 * both need it to keep coming.
 */
#include "gui/toolkit/a_knob.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/gui_interface.h"
#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/styles.h"
#include "gui/toolkit/value_popups.h"
#include "gui/toolkit/widget_support.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/clock.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/events.h"

namespace ostinar {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// End-stop guard: one move never carries the value across the travel's gap.
constexpr float kGuardHigh = 0.9f;
constexpr float kGuardLow = 0.1f;
constexpr float kGuardFarLow = 0.3f;
constexpr float kGuardFarHigh = 0.7f;

}  // namespace

AKnob::AKnob(KnobStyle* s, InstrumentInterface* i, int id, int second, bool assign)
    : AAssignableComponent(assign),
      springBack(s && s->springBack),
      editedId(id),
      parameterId(id),
      secondParameterId(second),
      style(s),
      instrumentInterface(i) {
    if (style) {
        width = style->width;
        height = style->height;
    }
    if (instrumentInterface)
        frame = frameFromValue(instrumentInterface->getParameter(id), style ? style->frames : 0);
    registerReceptor(instrumentInterface, parameterId, this);
    if (secondParameterId >= 0) registerReceptor(instrumentInterface, secondParameterId, this);
    popup = std::make_unique<AControlPopup>(instrumentInterface, parameterId, secondParameterId);
    learnable = instrumentInterface && instrumentInterface->isLearnable(parameterId);
}

AKnob::~AKnob() {
    // The popup hides itself as it goes.
    popup.reset();
    unregisterReceptor(instrumentInterface, parameterId, this);
    if (secondParameterId >= 0) unregisterReceptor(instrumentInterface, secondParameterId, this);
}

int64_t AKnob::now() const { return currentTimeMillis(); }

void AKnob::setFrame(int index) {
    if (index == frame) return;
    frame = index;
    invalidate();
}

void AKnob::setStyle(KnobStyle* s) {
    style = s;
    if (style) {
        width = style->width;
        height = style->height;
    }
    invalidate();
    // The same value can fall on another frame in a strip of another length, so the frame is
    // worked out anew.
    parameterChanged(parameterId,
                     instrumentInterface ? instrumentInterface->getParameter(parameterId) : 0.0f);
}

void AKnob::setValue(float value) {
    if (instrumentInterface) instrumentInterface->setParameter(editedId, value);
    // The strip shows the main parameter only, so an edit of the second one leaves the frame
    // alone.
    if (editedId != secondParameterId) setFrame(frameFromValue(value, style ? style->frames : 0));
}

float AKnob::getValue() { return instrumentInterface ? instrumentInterface->getParameter(editedId) : 0.0f; }

void AKnob::setParameterId(int id) {
    unregisterReceptor(instrumentInterface, parameterId, this);
    parameterId = id;
    editedId = id;
    registerReceptor(instrumentInterface, parameterId, this);
}

void AKnob::refresh() { refreshDimmed(instrumentInterface, editedId, *this, *this, dimmed); }

// Turns a pointer position into a value by its angle around the centre. A `current` of -1 asks for
// the raw angle in relative mode, without the offset and the end-stop guard.
float AKnob::angleValue(int px, int py, float current) {
    const float dx = static_cast<float>(px - (style ? style->centreX : width / 2));
    const float dy = static_cast<float>(py - (style ? style->centreY : height / 2));
    if (mode == kLinear || (dx == 0.0f && dy == 0.0f)) return getValue();
    const float r = std::sqrt(dx * dx + dy * dy);
    // The angle starts at 0 straight below the centre and grows clockwise: left is a quarter turn,
    // up a half, right three quarters. The clamp keeps rounding from pushing acos out of its
    // domain.
    const float g = std::acos(std::clamp(dy / r, -1.0f, 1.0f));
    const float angle = dx <= 0.0f ? g : kTwoPi - g;
    float result;
    if (mode == kCircular) {
        const float lo = style ? style->angleMin : KnobStyle::kAngleMinRad;
        const float hi = style ? style->angleMax : KnobStyle::kAngleMaxRad;
        result = hi > lo ? (std::clamp(angle, lo, hi) - lo) / (hi - lo) : 0.0f;
    } else {
        result = angle / kTwoPi;
        if (current > -0.5f) {
            // The offset keeps the value still at the press: pressing at the left (0.25) with
            // value 0.6 stores -0.35, and a drag to the top (0.5) then gives 0.85.
            result -= circularOffset;
            if (result < 0.0f) result += 1.0f;
            if (result > 1.0f) result -= 1.0f;
        }
    }
    // A step from 0.95 to 0.1 is held at 0.95, while 0.95 to 0.5 passes. Stepped styles skip this
    // and may wrap.
    if (current > -0.5f && !(style && style->stepped)) {
        if ((current > kGuardHigh && result < kGuardFarLow) ||
            (current < kGuardLow && result > kGuardFarHigh))
            result = current;
    }
    return result;
}

int AKnob::gestureMode(long buttons) const {
    int m = instrumentInterface ? instrumentInterface->knobMode() : kLinear;
    if (buttons & kAlt) m = m == kLinear ? kCircular : kLinear;
    // Comes last, so that neither the instrument's mode nor Alt can make a non-rotary style follow
    // the angle.
    if (style && !style->rotary) m = kLinear;
    return m;
}

bool AKnob::mouseDown(int px, int py, long buttons) {
    if (!active || !instrumentInterface) return false;
    moved = false;
    hoverDelay.clear();
    if (assignable && instrumentInterface->isLearning()) {
        const int target =
            learnable && (buttons & kShift) && secondParameterId >= 0 ? secondParameterId : parameterId;
        // Learning returns before dragging is set, so the moves and the release that follow change
        // no value and end no edit.
        instrumentInterface->showLearnMenu(this, target);
        instrumentInterface->beginLearn(target);
        return true;
    }
    if (style && style->doubleClickMs > 0) {
        const int64_t t = now();
        if (t - lastClickMs < style->doubleClickMs) {
            // The reset has its own begin and end, closed before the press opens the drag's edit
            // further down.
            instrumentInterface->beginEdit(editedId);
            setValue(style->defaultValue);
            instrumentInterface->endEdit(editedId);
        }
        lastClickMs = t;
        moved = true;
    }
    mode = gestureMode(buttons);
    currentRange = dragRange;
    if (secondParameterId >= 0 && isRightOrShift(buttons)) {
        editedId = secondParameterId;
    } else {
        editedId = parameterId;
        if (isRightOrShift(buttons)) currentRange = fineDragRange;
    }
    valueAtDown = getValue();
    instrumentInterface->beginEdit(editedId);
    springActive = false;
    dragging = true;
    downY = py;
    if (mode == kCircular) {
        setValue(angleValue(px, py, getValue()));
    } else if (mode == kRelativeCircular) {
        circularOffset = angleValue(px, py, -1.0f) - getValue();
    }
    if (instrumentInterface->clickPopupsEnabled()) showPopup();
    return true;
}

bool AKnob::mouseDragged(int px, int py, long /*buttons*/) {
    if (!active) return false;
    if (!dragging) return true;
    dimmed = false;
    float v;
    if (mode == kLinear) {
        // Upward movement raises the value, counted from the press: with a range of 200, 40 pixels
        // up from 0.5 gives 0.7.
        v = static_cast<float>(std::clamp(valueAtDown - (py - downY) / currentRange, 0.0, 1.0));
    } else {
        v = angleValue(px, py, getValue());
    }
    setValue(v);
    moved = true;
    return true;
}

bool AKnob::mouseUp(int /*px*/, int /*py*/, long /*buttons*/) {
    if (!dragging) return true;
    if (!moved && style && style->clickStep && style->frames > 0) {
        // A click without a drag steps one frame and wraps: with 4 frames 0, 0.25, 0.5, 0.75 and
        // back to 0. It runs before endEdit, so the step belongs to the same edit.
        float v = getValue() + 1.0f / static_cast<float>(style->frames);
        if (v >= 1.0f) v = 0.0f;
        setValue(v);
    }
    hidePopup();
    if (instrumentInterface) instrumentInterface->endEdit(editedId);
    dragging = false;
    if (springBack) {
        springActive = true;
        springStart = now();
        springFrom = getValue();
    }
    editedId = parameterId;
    return true;
}

// Closes an open gesture like a release, but with no click step and no spring return.
void AKnob::endGestures() {
    if (!dragging) return;
    hidePopup();
    if (instrumentInterface) instrumentInterface->endEdit(editedId);
    dragging = false;
    springActive = false;
    editedId = parameterId;
}

bool AKnob::mouseExited() {
    hidePopup();
    return true;
}

bool AKnob::mouseWheel(int /*px*/, int /*py*/, float distance) {
    // A NaN distance would pass through std::clamp and reach the parameter.
    if (!instrumentInterface || !std::isfinite(distance)) return true;
    instrumentInterface->beginEdit(editedId);
    setValue(std::clamp(getValue() + distance * kWheelStep, 0.0f, 1.0f));
    instrumentInterface->endEdit(editedId);
    return true;
}

bool AKnob::mouseMoved(int /*px*/, int /*py*/) {
    if (!active) return false;
    // A delay already running is left alone, so further movement doesn't put the popup off.
    if (hoverDelay.armed()) return true;
    if (instrumentInterface && instrumentInterface->hoverPopupsEnabled()) hoverDelay.arm(now());
    return true;
}

void AKnob::idle() {
    if (springActive) {
        const int64_t elapsed = now() - springStart;
        // The second test also keeps a zero duration out of the division below.
        if (elapsed > springMs || springMs <= 0) {
            springActive = false;
            setValue(springTarget);
        } else {
            // Linear in time: from 0.9 to 0.5 over 100 ms, 25 ms after the release gives 0.8.
            setValue(springFrom + (springTarget - springFrom) * static_cast<float>(elapsed) /
                                      static_cast<float>(springMs));
        }
    }
    if (hoverDelay.takeDue([this] { return now(); })) showPopup();
}

void AKnob::showWindow(AWindow* window) {
    if (!parent || !window) return;
    placeBeside(*this, *window, kPopupLeftFromX, kPopupAboveFromY);
    parent->showPopup(window);
}

void AKnob::showPopup() { showWindow(popup.get()); }

void AKnob::hidePopup() {
    // Also drops a pending delay, so a popup not yet shown doesn't appear after the pointer has
    // left or the gesture has ended.
    hoverDelay.clear();
    if (popup && parent) parent->hidePopup(popup.get());
}

void AKnob::parameterChanged(int id, float value) {
    if (popup) popup->invalidate();
    if (id == parameterId) setFrame(frameFromValue(value, style ? style->frames : 0));
}

void AKnob::learnStateChanged(float state) { applyLearnState(*this, outline, state); }

void AKnob::draw(CDrawContext* context, int dx, int dy) {
    if (!shown) return;
    const CRect rect(dx, dy, dx + width, dy + height);
    if (parent) parent->drawBackground(context, rect, CPoint(x, y), 255);
    if (!style || !style->strip || style->frames <= 0) return;
    const int index = style->reversed ? style->frames - 1 - frame : frame;
    const CPoint source(0, index * style->height);
    // With an overlay, the parent's background is laid over it again at kOverlayVeilAlpha. A
    // dimmed knob's strip goes under that veil; otherwise the strip is drawn on top afterwards.
    if (style->overlay && parent) {
        style->overlay->drawTransparent(context, rect, source);
        if (dimmed) style->strip->drawTransparent(context, rect, source);
        parent->drawBackground(context, rect, CPoint(x, y), kOverlayVeilAlpha);
    }
    if (!dimmed) drawStripFrame(style->strip, context, rect, source, style->transparent);
    drawLearnOutline(context, dx, dy, width, height, outline);
}

}  // namespace ostinar
