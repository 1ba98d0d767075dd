#include "gui/toolkit/widget_support.h"
#include "gui/toolkit/a_cable_output.h"

#include "gui/toolkit/cable_connection_manager.h"
#include "gui/toolkit/styles.h"
#include "platform/widgetkit/events.h"

namespace ostinar {

ACableOutput::ACableOutput(JackStyle* s, InstrumentInterface* i, int outputJackId,
                           const std::string& jackName, int f)
    : ACable(s, i, outputJackId, jackName, f, true) {
    kind = kOutputJack;
}

void ACableOutput::draw(CDrawContext* context, int dx, int dy) {
    drawBackgroundUnder(context, dx, dy);
    if (style) drawImage(context, style->bitmap, dx, dy, CPoint(0, 0));
    drawHighlight(context, dx, dy, 0);
}

bool ACableOutput::mouseDown(int px, int py, long buttons) {
    if (!active) return false;
    if (!manager) return true;
    if (isRightOrShift(buttons) || families != kSignalJack) {
        // The manager shows a menu for signal outputs only.
        manager->openOutputMenu(this);
    } else {
        const CPoint at = toRoot(px, py);
        manager->beginDragFromOutput(this, at.x, at.y);
    }
    return true;
}

}  // namespace ostinar
