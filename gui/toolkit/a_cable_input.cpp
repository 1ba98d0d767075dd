#include "gui/toolkit/widget_support.h"
#include "gui/toolkit/a_cable_input.h"

#include "gui/toolkit/cable_connection_manager.h"
#include "gui/toolkit/cable_value.h"
#include "gui/toolkit/gui_interface.h"
#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/styles.h"
#include "platform/widgetkit/events.h"

namespace ostinar {

ACableInput::ACableInput(JackStyle* s, InstrumentInterface* i, int inputJackId, const std::string& jackName,
                         int f)
    : ACable(s, i, inputJackId, jackName, f, true) {
    kind = kInputJack;
    registerFor(inputJackId);
}

ACableInput::~ACableInput() {
    if (instrument && instrument->getGui()) instrument->getGui()->removeReceptor(id, this);
}

void ACableInput::registerFor(int parameterId) {
    if (instrument && instrument->getGui()) instrument->getGui()->addReceptor(parameterId, this);
}

bool ACableInput::hasDefaultConnection() const { return style && style->overlayBitmap; }

void ACableInput::unplug() {
    if (instrument) instrument->setParameter(id, kCableUnplugged);
}

bool ACableInput::isPlugged() { return instrument && cableOutputOf(instrument->getParameter(id)) >= 0; }

void ACableInput::draw(CDrawContext* context, int dx, int dy) {
    drawBackgroundUnder(context, dx, dy);
    if (!style) return;
    const CPoint source(0, style->connectedFrame && isPlugged() ? style->height : 0);
    drawImage(context, style->bitmap, dx, dy, source);
    if (bypassed && style->overlayBitmap) drawImage(context, style->overlayBitmap, dx, dy, CPoint(0, 0));
    drawHighlight(context, dx, dy, 0);
}

bool ACableInput::pressAsCable(int px, int py, long buttons) {
    if (!manager) return true;
    if (isRightOrShift(buttons) || families != kSignalJack) {
        manager->openInputMenu(this);
    } else {
        const CPoint at = toRoot(px, py);
        manager->beginDragFromInput(this, at.x, at.y);
    }
    return true;
}

bool ACableInput::mouseDown(int px, int py, long buttons) {
    if (!active) return false;
    return pressAsCable(px, py, buttons);
}

bool ACableInput::mouseDragged(int px, int py, long buttons) {
    if (!active) return false;
    return ACable::mouseDragged(px, py, buttons);
}

void ACableInput::parameterChanged(int /*id*/, float value) {
    bypassed = value == kCableBypassed;
    invalidate();
}

}  // namespace ostinar
