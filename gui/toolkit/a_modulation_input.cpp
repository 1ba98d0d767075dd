/*
 * Splits presses on the jack between the cable and the amount and keeps the choice in gesture,
 * which the drags and the release then follow. An amount drag works from the value and pointer
 * position taken at the press and writes the parameter directly. The popup belongs to this object
 * while the top panel only points to it, so endAmountDrag withdraws it before destroying it.
 * Parameter and learn callbacks do no more than refresh what is shown.
 */
#include "gui/toolkit/widget_support.h"
#include "gui/toolkit/a_modulation_input.h"

#include <algorithm>
#include <cmath>

#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/gui_interface.h"
#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/styles.h"
#include "gui/toolkit/value_popups.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/events.h"

namespace ostinar {

namespace {

// Learn outlines 0..3: red, yellow, green, blue.
constexpr CColor kOutlineColours[] = {
    {255, 0, 0, 255}, {255, 255, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};

// Absolute positions right of / below which the popup opens on the other side.
constexpr int kPopupLeftFromX = 501;
constexpr int kPopupAboveFromY = 401;

// Both limits count, so 6 to 13 gives eight pixels each way, measured from the jack's own corner.
bool inCentre(int px, int py) {
    return px >= AModulationInput::kCentreFirstPx && px <= AModulationInput::kCentreLastPx &&
           py >= AModulationInput::kCentreFirstPx && py <= AModulationInput::kCentreLastPx;
}

}  // namespace

AModulationInput::AModulationInput(JackStyle* s, InstrumentInterface* i, int inputJackId, int amountId,
                                   const std::string& jackName, int f)
    : ACableInput(s, i, inputJackId, jackName, f), amountParameterId(amountId) {
    // The base constructor is given only the jack's id, so the amount needs a registration of its
    // own, which the destructor removes.
    registerFor(amountParameterId);
}

AModulationInput::~AModulationInput() {
    endAmountDrag();
    if (instrument && instrument->getGui()) instrument->getGui()->removeReceptor(amountParameterId, this);
}

int AModulationInput::frameIndex() {
    const int frames = style ? style->frames : 1;
    if (!isPlugged()) return std::min(kUnpluggedFrame, frames - 1);
    const float amount = instrument ? instrument->getParameter(amountParameterId) : 0.0f;
    // (int)((frames - 1) * amount) kept on the strip; a stored NaN shows the first frame.
    const double f = std::trunc(static_cast<double>(frames - 1) * static_cast<double>(amount));
    // An amount above 1 stops at the last frame. With 64 frames, 0.5 gives trunc(31.5) = 31, the
    // same frame as an unplugged jack.
    return f >= 0.0 ? static_cast<int>(std::min(f, static_cast<double>(frames - 1))) : 0;
}

void AModulationInput::draw(CDrawContext* context, int dx, int dy) {
    drawBackgroundUnder(context, dx, dy);
    if (!style) return;
    drawImage(context, style->bitmap, dx, dy, CPoint(0, frameIndex() * style->height));
    drawHighlight(context, dx, dy, 1);
    // -1 stands for no outline; the upper test keeps a larger state from reading past the colour
    // table.
    if (learnState >= 0 && learnState < static_cast<int>(std::size(kOutlineColours))) {
        context->setFrameColor(kOutlineColours[learnState]);
        context->setLineWidth(1);
        context->drawRect(CRect(dx, dy, dx + width - 1, dy + height - 1), kDrawStroked);
    }
}

bool AModulationInput::mouseDown(int px, int py, long buttons) {
    if (!active) return false;
    if (assignable && instrument && instrument->isLearning()) {
        instrument->showLearnMenu(this, amountParameterId);
        instrument->beginLearn(amountParameterId);
        return true;
    }
    if (inCentre(px, py) || !isPlugged() || !instrument) {
        gesture = kCableGesture;
        return pressAsCable(px, py, buttons);
    }
    // Closes an amount drag whose release never came. It also resets gesture, so it has to precede
    // the assignment below.
    endAmountDrag();
    gesture = kAmountGesture;
    pressX = px;
    pressY = py;
    amountAtPress = instrument->getParameter(amountParameterId);
    if (!std::isfinite(amountAtPress)) amountAtPress = 0.0;
    // Chosen once per drag, so pressing or letting go of Shift midway does not make the amount
    // jump.
    dragRange = isRightOrShift(buttons) ? kFineDragRangePx : kDragRangePx;
    popup = std::make_unique<AControlPopup>(instrument, amountParameterId, -1);
    if (parent) {
        placeBeside(*this, *popup, kPopupLeftFromX, kPopupAboveFromY);
        parent->showPopup(popup.get());
    }
    return true;
}

bool AModulationInput::mouseDragged(int px, int py, long buttons) {
    if (!active) return false;
    if (gesture == kCableGesture) return ACable::mouseDragged(px, py, buttons);
    if (gesture != kAmountGesture || !instrument) return true;
    // Upwards raises the amount; the pixel difference is whole.
    const double amount = std::clamp(amountAtPress - (py - pressY) / dragRange, 0.0, 1.0);
    // From 0.5, moving 32 pixels up over the 128 pixel range gives 0.5 + 32 / 128 = 0.75. Counting
    // from the press rather than the last drag means that a pointer coming back from beyond an end
    // retraces the same values.
    instrument->setParameter(amountParameterId, static_cast<float>(amount));
    if (popup) popup->invalidate();
    invalidate();
    return true;
}

bool AModulationInput::mouseUp(int px, int py, long buttons) {
    if (gesture == kCableGesture) {
        gesture = kNoGesture;
        return ACable::mouseUp(px, py, buttons);
    }
    endAmountDrag();
    return true;
}

void AModulationInput::endGestures() { endAmountDrag(); }

void AModulationInput::endAmountDrag() {
    // The panel keeps a bare pointer, which would dangle if the popup were destroyed first.
    if (popup && parent) parent->hidePopup(popup.get());
    popup.reset();
    gesture = kNoGesture;
}

void AModulationInput::parameterChanged(int changedId, float value) {
    if (changedId == amountParameterId && changedId != id) {
        if (popup) popup->invalidate();
        invalidate();
        return;
    }
    ACableInput::parameterChanged(changedId, value);
}

void AModulationInput::learnStateChanged(float state) {
    // The range is tested before the cast, because converting a float that does not fit an int is
    // undefined. NaN, infinities and huge values become -1.
    const int next = std::isfinite(state) && std::fabs(state) < 1.0e6f ? static_cast<int>(state) : -1;
    if (next == learnState) return;
    learnState = next;
    // The outline may lie outside what the jack repaints.
    if (state < 0.0f && parent) {
        parent->invalidate();
    } else {
        invalidate();
    }
}

}  // namespace ostinar
