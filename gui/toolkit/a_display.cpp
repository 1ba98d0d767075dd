#include "gui/toolkit/a_display.h"

#include "gui/toolkit/a_panel.h"
#include "gui/toolkit/styles.h"
#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"
#include "platform/widgetkit/font.h"

namespace ostinar {

ADisplay::ADisplay(ADisplayStyle* s, const std::string& t, bool assign)
    : AAssignableComponent(assign), style(s) {
    if (style) {
        width = style->width;
        height = style->height;
    }
    text = t.substr(0, kMaxTextBytes);
}

void ADisplay::setText(const std::string& t) {
    text = t.substr(0, kMaxTextBytes);
    invalidate();
}

void ADisplay::setStyle(ADisplayStyle* s) {
    style = s;
    invalidate();
}

void ADisplay::draw(CDrawContext* context, int dx, int dy) {
    if (!shown || !style) return;
    const CRect rect(dx, dy, dx + width, dy + height);
    if (style->background) {
        style->background->draw(context, rect, CPoint(0, 0));
    } else if (parent) {
        parent->drawBackground(context, rect, CPoint(x, y), 255);
    }
    context->setFontColor(style->textColour);
    context->setFont(kNormalFontSmall, style->fontSize, style->fontStyle);
    const auto align = style->alignment == kLeftText    ? kLeftText
                       : style->alignment == kRightText ? kRightText
                                                        : kCenterText;
    context->drawString(text, rect, false, align);
}

bool AHitZone::mouseDown(int /*px*/, int /*py*/, long /*buttons*/) {
    if (listener) listener->hitZoneClicked(zoneId);
    return true;
}

bool AHighlightCadre::mouseMoved(int /*px*/, int /*py*/) {
    if (!highlighted) {
        highlighted = true;
        invalidate();
    }
    return true;
}

bool AHighlightCadre::mouseExited() {
    if (highlighted) {
        highlighted = false;
        if (parent) parent->invalidate();
    }
    return true;
}

void AHighlightCadre::draw(CDrawContext* context, int dx, int dy) {
    if (!highlighted) return;
    context->setFrameColor(kWhiteCColor);
    context->setLineWidth(1);
    context->drawRect(CRect(dx, dy, dx + width - 1, dy + height - 1), kDrawStroked);
}

}  // namespace ostinar
