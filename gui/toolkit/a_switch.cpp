/*
 * Shows a parameter as one frame of a bitmap strip and sets it from presses. ASwitch acts on the
 * press alone, taking the next frame's value or one read from the press height, and picks its
 * frame from the parameter at each draw. AKickButton sets 1 on the press and 0 on the release, and
 * draws from its pressed flag. Both try MIDI learn before a press changes the value, and share
 * drawBehind.
 */
#include "gui/toolkit/a_switch.h"

#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/styles.h"
#include "gui/toolkit/widget_support.h"
#include "platform/widgetkit/bitmap.h"

namespace ostinar {

namespace {

// Click modes of a switch style.
constexpr int kClickAdvances = 0;
constexpr int kClickTakesHeight = 1;

}  // namespace

ASwitch::ASwitch(SwitchStyle* s, InstrumentInterface* i, int id, bool assign)
    : AAssignableComponent(assign), style(s), instrument(i), parameterId(id) {
    if (style) {
        width = style->width;
        height = style->height;
    }
    registerReceptor(instrument, parameterId, this);
    learnable = instrument && instrument->isLearnable(parameterId);
}

ASwitch::~ASwitch() { unregisterReceptor(instrument, parameterId, this); }

void ASwitch::refresh() {
    parameterChanged(parameterId, instrument ? instrument->getParameter(parameterId) : 0.0f);
}

void ASwitch::setValue(float value) {
    // With invert set, a widget value of 0.25 is stored as 0.75 and getValue turns it back, so the
    // frame arithmetic need not know of the mirroring.
    if (instrument) instrument->setParameter(parameterId, invert != 0.0 ? 1.0f - value : value);
    invalidate();
}

float ASwitch::getValue() {
    const float value = instrument ? instrument->getParameter(parameterId) : 0.0f;
    return invert != 0.0 ? 1.0f - value : value;
}

void ASwitch::setStyle(SwitchStyle* s) {
    style = s;
    invalidate();
}

void ASwitch::setParameterId(int id) {
    // The old id must be unregistered before it is overwritten, or this receptor would stay listed
    // under a parameter it no longer shows.
    unregisterReceptor(instrument, parameterId, this);
    parameterId = id;
    registerReceptor(instrument, parameterId, this);
    learnable = instrument && instrument->isLearnable(parameterId);
    refresh();
}

int ASwitch::shownFrame() {
    if (!style || style->frames <= 0) return 0;
    // The inactive frame lies after the regular ones, at index frames, and is chosen before the
    // reversal. Reversed, position 1 of 4 shows frame 2.
    if (!active && style->hasInactiveFrame) return style->frames;
    const int position = frameFromValue(getValue(), style->frames);
    return style->reversed ? style->frames - 1 - position : position;
}

bool ASwitch::startLearnIfLearning() {
    if (!assignable || !instrument || !instrument->isLearning()) return false;
    instrument->showLearnMenu(this, parameterId);
    instrument->beginLearn(parameterId);
    return true;
}

bool ASwitch::mouseDown(int /*px*/, int py, long /*buttons*/) {
    if (!active) return false;
    if (startLearnIfLearning()) return true;
    if (!style || style->frames <= 0) return true;
    if (style->clickMode == kClickAdvances) {
        const int next = (frameFromValue(getValue(), style->frames) + 1) % style->frames;
        // Aims at the middle of the next frame's share of 0..1, away from its edges: with 4
        // frames, frame 2 gives 2.5 / 4 = 0.625.
        setValue((static_cast<float>(next) + 0.5f) / static_cast<float>(style->frames));
    } else if (style->clickMode == kClickTakesHeight && height > 0) {
        setValue(static_cast<float>(py) / static_cast<float>(height));
    }
    return true;
}

// Reads style unchecked, so callers test it first.
void ASwitch::drawBehind(CDrawContext* context, const CRect& rect, const CPoint& source) {
    if (!parent) return;
    parent->drawBackground(context, rect, CPoint(x, y), 255);
    if (style->overlay) {
        style->overlay->drawTransparent(context, rect, source);
        parent->drawBackground(context, rect, CPoint(x, y), kOverlayVeilAlpha);
    }
}

void ASwitch::draw(CDrawContext* context, int dx, int dy) {
    if (!shown || !style) return;
    const CRect rect(dx, dy, dx + width, dy + height);
    const int position = style->frames > 0 ? frameFromValue(getValue(), style->frames) : 0;
    // The overlay row follows the value alone, while the strip row from shownFrame may be the
    // inactive frame.
    const int index = style->reversed && style->frames > 0 ? style->frames - 1 - position : position;
    drawBehind(context, rect, CPoint(0, index * style->height));
    drawStripFrame(style->strip, context, rect, CPoint(0, shownFrame() * style->height), style->transparent);
}

void ASwitch::parameterChanged(int /*id*/, float /*value*/) { invalidate(); }

AKickButton::AKickButton(SwitchStyle* s, InstrumentInterface* i, int id) : ASwitch(s, i, id, true) {}

bool AKickButton::mouseDown(int /*px*/, int /*py*/, long /*buttons*/) {
    if (startLearnIfLearning()) return true;
    pressed = true;
    setValue(1.0f);
    return true;
}

bool AKickButton::mouseUp(int /*px*/, int /*py*/, long /*buttons*/) {
    release();
    return true;
}

void AKickButton::release() {
    pressed = false;
    setValue(0.0f);
}

void AKickButton::endGestures() {
    // Without this, a button still held when gestures are ended would leave its value at 1.
    if (pressed) release();
}

void AKickButton::draw(CDrawContext* context, int dx, int dy) {
    if (!style) return;
    // Equal flags select the second row: released on a plain strip is false == false, so the
    // source starts at the style's height. A reversed strip swaps the rows.
    const CRect rect(dx, dy, dx + width, dy + height);
    // A plain strip: frame 0 pressed, frame 1 released.
    const CPoint source(0, pressed == style->reversed ? style->height : 0);
    drawBehind(context, rect, source);
    drawStripFrame(style->strip, context, rect, source, style->transparent);
}

}  // namespace ostinar
