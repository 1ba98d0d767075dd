/*
 * Turns drags into values for two parameters and shows them as a leaning handle on a shaft. A
 * press records the pointer and both current values, each drag step computes new values from that
 * record, and the release or endGestures closes both edits. Changes made elsewhere arrive through
 * parameterChanged, which updates the stored copies that drawing reads and sends nothing back.
 */
#include "gui/toolkit/a_joystick.h"

#include <algorithm>
#include <cmath>

#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/styles.h"
#include "gui/toolkit/widget_support.h"
#include "platform/widgetkit/bitmap.h"

namespace ostinar {

namespace {

// The shaft under the handle: columns 9..14 right of the handle's corner,
// rows 13..70 of the widget (the front panel's joystick images).
constexpr int kShaftLeft = 9;
constexpr int kShaftRight = 14;
constexpr int kShaftTop = 13;
constexpr int kShaftBottom = 70;

// The grid cell (0..kGrid - 1) of a value.
int cellOf(float value) {
    // Infinities and NaN become 0, because converting them to int is undefined. The product is
    // truncated, so 0.99 gives 7 and only a full 1.0 reaches cell 8.
    const float v = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    return static_cast<int>(v * (AJoystick::kGrid - 1));
}

}  // namespace

AJoystick::AJoystick(JoystickStyle* s, InstrumentInterface* i, int xId, int yId, bool assign)
    : AAssignableComponent(assign), style(s), instrument(i), xParameterId(xId), yParameterId(yId) {
    if (style) {
        width = style->width;
        height = style->height;
    }
    xValue = parameter(xParameterId);
    yValue = parameter(yParameterId);
    registerReceptor(instrument, xParameterId, this);
    registerReceptor(instrument, yParameterId, this);
}

AJoystick::~AJoystick() {
    unregisterReceptor(instrument, xParameterId, this);
    unregisterReceptor(instrument, yParameterId, this);
}

float AJoystick::parameter(int id) const { return instrument ? instrument->getParameter(id) : 0.0f; }

void AJoystick::move(int id, float& stored, float value) {
    if (instrument) instrument->setParameter(id, value);
    // The value is sent even when it equals the stored copy; only the redraw is skipped then.
    if (value == stored) return;
    stored = value;
    invalidate();
}

void AJoystick::setX(float value) { move(xParameterId, xValue, value); }

void AJoystick::setY(float value) { move(yParameterId, yValue, value); }

bool AJoystick::mouseDown(int px, int py, long buttons) {
    if (!instrument) return false;
    if (assignable && instrument->isLearning()) {
        const int target = isRightOrShift(buttons) ? yParameterId : xParameterId;
        instrument->showLearnMenu(this, target);
        instrument->beginLearn(target);
    }
    instrument->beginEdit(xParameterId);
    instrument->beginEdit(yParameterId);
    dragging = true;
    downX = px;
    downY = py;
    xAtDown = parameter(xParameterId);
    yAtDown = parameter(yParameterId);
    return true;
}

bool AJoystick::mouseDragged(int px, int py, long /*buttons*/) {
    if (!dragging) return true;
    // Measured from the press, not from the last step, so rounding doesn't add up: 40 pixels right
    // of a press at 0.5 gives 0.7.
    setX(std::clamp(xAtDown + static_cast<float>(px - downX) * kValuePerPixel, 0.0f, 1.0f));
    setY(std::clamp(yAtDown - static_cast<float>(py - downY) * kValuePerPixel, 0.0f, 1.0f));
    return true;
}

bool AJoystick::mouseUp(int /*px*/, int /*py*/, long /*buttons*/) {
    endGestures();
    return true;
}

void AJoystick::endGestures() {
    if (!dragging) return;
    // Cleared first, so a second call, such as the editor closing after a release, sends no
    // further endEdit.
    dragging = false;
    if (!instrument) return;
    instrument->endEdit(xParameterId);
    instrument->endEdit(yParameterId);
}

void AJoystick::parameterChanged(int id, float value) {
    float* stored = id == xParameterId ? &xValue : id == yParameterId ? &yValue : nullptr;
    if (!stored || *stored == value) return;
    *stored = value;
    invalidate();
}

int AJoystick::handleFrame() const {
    const int row = cellOf(1.0f - yValue);
    const int column = cellOf(xValue);
    // Odd rows run right to left in the strip. With x 0.25 and y 0.875 the row is 1 and the column
    // 2, so the frame is 9 + 8 - 2 = 15.
    return row * kGrid + (row % 2 == 0 ? column : kGrid - 1 - column);
}

void AJoystick::draw(CDrawContext* context, int dx, int dy) {
    if (!style) return;
    if (style->background) style->background->draw(context, CRect(dx, dy, dx + width, dy + height));
    const float xv = std::isfinite(xValue) ? xValue : 0.0f;
    const float yv = std::isfinite(yValue) ? yValue : 0.0f;
    // The origin is where the handle's centre sits at x 0; half the width leads to its left edge.
    // With travelX 100, originX 20, handleWidth 30 and x 0.5 this is 50 + 20 - 15 = 55.
    const int hx =
        static_cast<int>(static_cast<float>(style->travelX) * xv + static_cast<float>(style->originX) -
                         static_cast<float>(style->handleWidth / 2));
    const int hy =
        static_cast<int>((1.0f - yv) * static_cast<float>(style->travelY) +
                         static_cast<float>(style->originY) - static_cast<float>(style->handleHeight / 2));
    if (style->shaft)
        style->shaft->draw(
            context, CRect(dx + hx + kShaftLeft, dy + kShaftTop, dx + hx + kShaftRight, dy + kShaftBottom));
    drawStripFrame(style->handle, context,
                   CRect(CPoint(dx + hx, dy + hy), style->handleWidth, style->handleHeight),
                   CPoint(0, handleFrame() * style->handleHeight), true);
}

}  // namespace ostinar
