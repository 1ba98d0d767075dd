#include "gui/toolkit/a_cable.h"

#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/cable_connection_manager.h"
#include "gui/toolkit/instrument_interface.h"
#include "gui/toolkit/styles.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"

namespace ostinar {

namespace {

constexpr CColor kHighlightColour{224, 192, 0, 255};

}  // namespace

ACable::ACable(JackStyle* s, InstrumentInterface* i, int jackId, const std::string& jackName, int f,
               bool assign)
    : AAssignableComponent(assign),
      instrument(i),
      manager(i ? i->getConnectionManager() : nullptr),
      style(s),
      id(jackId),
      name(jackName),
      families(f) {
    if (style) {
        width = style->width;
        height = style->height;
    }
}

void ACable::setHighlighted(bool state) {
    highlighted = state;
    invalidate();
}

CPoint ACable::centre() { return CPoint(absoluteX(false) + width / 2, absoluteY(false) + height / 2); }

bool ACable::mouseDragged(int px, int py, long /*buttons*/) {
    if (manager) {
        const CPoint at = toRoot(px, py);
        manager->dragTo(at.x, at.y);
    }
    return true;
}

bool ACable::mouseUp(int px, int py, long /*buttons*/) {
    if (manager) {
        const CPoint at = toRoot(px, py);
        manager->drop(at.x, at.y);
    }
    return true;
}

CPoint ACable::toRoot(int localX, int localY) {
    return CPoint(absoluteX(false) + localX, absoluteY(false) + localY);
}

void ACable::drawBackgroundUnder(CDrawContext* context, int dx, int dy) {
    if (parent) parent->drawBackground(context, CRect(dx, dy, dx + width, dy + height), CPoint(x, y), 255);
}

void ACable::drawImage(CDrawContext* context, CBitmap* image, int dx, int dy, const CPoint& source) {
    if (!image) return;
    const CRect rect(dx, dy, dx + width, dy + height);
    if (style && style->transparent) {
        image->drawTransparent(context, rect, source);
    } else {
        image->draw(context, rect, source);
    }
}

void ACable::drawHighlight(CDrawContext* context, int dx, int dy, int grow) {
    if (!highlighted) return;
    context->setFrameColor(kHighlightColour);
    context->setLineWidth(1);
    context->drawEllipse(CRect(dx, dy, dx + width - 1 + grow, dy + height - 1 + grow), kDrawStroked);
}

}  // namespace ostinar
