/*
 * Turns clicks and vertical drags into evenly spaced values of one parameter and draws the label
 * of the current one. A press records where the gesture began, drags measure from there, and the
 * release steps only if no drag reached another position. The value stays in the instrument and is
 * read back through position(), so a change notice only invalidates.
 */
#include "gui/toolkit/a_select.h"

#include <algorithm>
#include <cmath>

#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/styles.h"
#include "gui/toolkit/widget_support.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/font.h"

namespace ostinar {

ASelect::ASelect(SelectStyle* s, InstrumentInterface* i, int id, const char* const* l, int n)
    : style(s), labels(l), parameterId(id), count(l ? std::max(n, 0) : 0), instrument(i) {
    if (style) {
        width = style->width;
        height = style->height;
    }
    registerReceptor(instrument, parameterId, this);
}

ASelect::~ASelect() { unregisterReceptor(instrument, parameterId, this); }

void ASelect::setValue(float value) {
    if (instrument) instrument->setParameter(parameterId, value);
    invalidate();
}

int ASelect::position() {
    const float value = instrument ? instrument->getParameter(parameterId) : 0.0f;
    if (count < 2 || !std::isfinite(value)) return 0;
    // Adding 0.5 before the cut rounds to the nearest position: with 4 labels, 0.5 gives 1.5 + 0.5
    // = 2. A value above 1 can give an index past the labels.
    return static_cast<int>(static_cast<float>(count - 1) * value + 0.5f);
}

bool ASelect::mouseDown(int /*px*/, int py, long buttons) {
    moved = false;
    buttonsAtDown = buttons;
    downY = py;
    // The half is kept so that cutting the dragged sum rounds it: with 4 labels, position 1 starts
    // at 1.5, and 32 pixels up add 0.5 and reach position 2.
    positionAtDown =
        canStep() ? static_cast<float>(count - 1) * instrument->getParameter(parameterId) + 0.5f : 0.0f;
    return true;
}

bool ASelect::mouseDragged(int /*px*/, int py, long /*buttons*/) {
    if (!canStep()) return true;
    const float reached =
        static_cast<float>(downY - py) * static_cast<float>(count) / kDragRangePx + positionAtDown;
    const int p = std::clamp(static_cast<int>(reached), 0, count - 1);
    // Stays set even if the drag returns to its start, so the release does not step as well.
    if (p != static_cast<int>(positionAtDown)) moved = true;
    setValue(valueOf(p));
    return true;
}

bool ASelect::mouseUp(int /*px*/, int /*py*/, long /*buttons*/) {
    if (moved || !canStep()) return true;
    const int current = position();
    const int next = isRightOrShift(buttonsAtDown) ? current + count - 1 : current + 1;
    // A value outside 0..1 may give a position outside the labels: wrap it in.
    setValue(valueOf(((next % count) + count) % count));
    return true;
}

void ASelect::drawRect(CDrawContext* context, int dx, int dy, const CRect& area) {
    if (!style) return;
    if (style->background) style->background->draw(context, area, CPoint(area.left - dx, area.top - dy));
    context->setFontColor(style->textColour);
    context->setFont(kNormalFontSmall, style->fontSize, kNormalFace);
    const int p = position();
    if (labels && p >= 0 && p < count && labels[p])
        context->drawString(labels[p], CRect(dx, dy, dx + width, dy + height), false, kCenterText);
}

void ASelect::draw(CDrawContext* context, int dx, int dy) {
    drawRect(context, dx, dy, CRect(dx, dy, dx + width, dy + height));
}

void ASelect::parameterChanged(int /*id*/, float /*value*/) { invalidate(); }

}  // namespace ostinar
