/*
 * Turns lit and unlit requests into a strip frame, delaying only the switch to 0. An off inside
 * the hold is merely noted, and idle carries it out later. With a polled source, idle calls setLit
 * every time, so there the hold runs out inside setLit itself.
 */
#include "gui/toolkit/a_lamp.h"

#include <algorithm>

#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/styles.h"
#include "gui/toolkit/widget_support.h"
#include "platform/widgetkit/clock.h"

namespace ostinar {

ALamp::ALamp(SwitchStyle* s) : style(s) {
    if (style) {
        width = style->width;
        height = style->height;
    }
}

ALamp::ALamp(SwitchStyle* s, InstrumentInterface* src, int id) : ALamp(s) {
    source = src;
    sourceId = id;
}

int64_t ALamp::now() const { return currentTimeMillis(); }

void ALamp::setLit(int state) {
    const int64_t t = now();
    if (state != 0) {
        pendingOff = false;
        // Renewed even when the state is unchanged: lit at 1000 and again at 1050, an off at 1120
        // has to wait until after 1150.
        holdUntil = t + kHoldMs;
    }
    if (state == lit) return;
    if (state != 0) {
        lit = state;
    } else if (t <= holdUntil) {
        pendingOff = true;
        return;
    } else {
        pendingOff = false;
        lit = 0;
    }
    invalidate();
}

void ALamp::setStyle(SwitchStyle* s) {
    style = s;
    invalidate();
}

void ALamp::idle() {
    if (source) {
        // The plug-in's polled state; the hook answers 0 (off) in this system.
        setLit(source->reservedStateQuery());
    } else if (pendingOff && holdUntil < now()) {
        pendingOff = false;
        lit = 0;
        invalidate();
    }
}

int ALamp::shownFrame() const {
    if (!style || style->frames <= 0) return 0;
    // Four frames reversed show state 1 as 4 - 1 - 1 = 2; the clamp keeps a state beyond the strip
    // on an end frame.
    return std::clamp(style->reversed ? style->frames - lit - 1 : lit, 0, style->frames - 1);
}

void ALamp::draw(CDrawContext* context, int dx, int dy) {
    if (!style) return;
    drawStripFrame(style->strip, context, CRect(dx, dy, dx + width, dy + height),
                   CPoint(0, shownFrame() * style->height), style->transparent);
}

}  // namespace ostinar
