#include "gui/toolkit/widget_support.h"
#include "gui/toolkit/a_double_knob.h"

#include <algorithm>
#include <cmath>

#include "gui/toolkit/gui_interface.h"
#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/styles.h"
#include "gui/toolkit/value_popups.h"
#include "platform/widgetkit/events.h"

namespace ostinar {

ADoubleKnob::ADoubleKnob(KnobStyle* style, InstrumentInterface* i, int coarseId, int fineId, bool assign)
    : AKnob(style, i, coarseId, -1, assign), fineParameterId(fineId) {
    if (i && i->getGui()) i->getGui()->addReceptor(fineParameterId, this);
    if (i) name = i->longName(coarseId).substr(0, kNameBytes);
    popup = std::make_unique<AOscFreqPopup>(&name, i, coarseId, fineId);
    updateFrame();
}

ADoubleKnob::~ADoubleKnob() {
    popup.reset();
    if (instrument() && instrument()->getGui()) instrument()->getGui()->removeReceptor(fineParameterId, this);
}

float ADoubleKnob::getValue() { return instrument() ? instrument()->getParameter(editedParameter()) : 0.0f; }

void ADoubleKnob::setValue(float value) {
    const KnobStyle* s = knobStyle();
    if (s && s->stepped && s->frames > 1) {
        const int steps = s->frames - 1;
        value = static_cast<float>(static_cast<int>(static_cast<float>(steps) * value)) /
                static_cast<float>(steps);
    }
    if (instrument()) instrument()->setParameter(editedParameter(), value);
    if (popup) popup->invalidate();
    updateFrame();
}

void ADoubleKnob::updateFrame() {
    const KnobStyle* s = knobStyle();
    if (!instrument() || !s || s->frames <= 0) return;
    const float coarse = instrument()->getParameter(parameterId);
    const float fine = instrument()->getParameter(fineParameterId);
    const float v = coarse + (fine - 0.5f) * 2.0f * kFineSpan;
    const float scaled = std::round(static_cast<float>(s->frames - 1) * v);
    const int index =
        std::isfinite(scaled) ? static_cast<int>(std::clamp(scaled, 0.0f, float(s->frames - 1))) : 0;
    setFrame(index);
    invalidate();
}

bool ADoubleKnob::mouseDown(int px, int py, long buttons) {
    InstrumentInterface* i = instrument();
    if (!i) return false;
    moved = false;
    hoverDelay.clear();
    const bool fine = isRightOrShift(buttons);
    if (assignable && i->isLearning()) {
        const int target = learnable && fine ? fineParameterId : parameterId;
        i->showLearnMenu(this, target);
        i->beginLearn(target);
        return true;
    }
    const KnobStyle* s = knobStyle();
    if (s && s->doubleClickMs > 0) {
        const int64_t t = now();
        if (t - lastClickMs < s->doubleClickMs) {
            for (int target : {1, 2}) {
                editing = target;
                i->beginEdit(editedParameter());
                setValue(s->defaultValue);
                i->endEdit(editedParameter());
            }
        }
        lastClickMs = t;
    }
    mode = gestureMode(buttons);
    editing = fine ? 2 : 1;
    editedId = editedParameter();
    i->beginEdit(editedId);
    if (mode == kCircular) {
        setValue(angleValue(px, py, getValue()));
    } else {
        circularOffset = angleValue(px, py, -1.0f) - getValue();
    }
    dragging = true;
    downY = py;
    valueAtDown = getValue();
    currentRange = dragRange;
    if (i->clickPopupsEnabled()) showPopup();
    updateFrame();
    return true;
}

bool ADoubleKnob::mouseUp(int /*px*/, int /*py*/, long /*buttons*/) {
    if (dragging && instrument()) instrument()->endEdit(editedId);
    dragging = false;
    hidePopup();
    editedId = parameterId;
    return true;
}

bool ADoubleKnob::mouseWheel(int /*px*/, int /*py*/, float distance) {
    InstrumentInterface* i = instrument();
    if (!i || !std::isfinite(distance)) return true;
    const int target = editedParameter();
    i->beginEdit(target);
    setValue(std::clamp(getValue() + distance * kWheelStep, 0.0f, 1.0f));
    i->endEdit(target);
    return true;
}

void ADoubleKnob::parameterChanged(int id, float /*value*/) {
    updateFrame();
    if (dragging) return;
    if (id == parameterId) editing = 1;
    if (id == fineParameterId) editing = 2;
}

}  // namespace ostinar
