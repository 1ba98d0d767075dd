/*
 * Draws lines, shapes and text into a JUCE image. Callers give local coordinates; the current
 * offset is added on the way to image coordinates, in which the clip is kept. Colours, font and
 * line settings are held in the context and applied to the JUCE graphics by each drawing call that
 * needs them. The offscreen context supplies its own image and copies parts of it into another
 * context.
 */
#include "platform/widgetkit/draw_context.h"

#include <algorithm>

namespace ostinar {

juce::Colour toJuce(const CColor& c) { return juce::Colour(c.red, c.green, c.blue, c.alpha); }

juce::Rectangle<int> toJuce(const CRect& r) { return {r.left, r.top, r.width(), r.height()}; }

namespace {

// Outlines pass through pixel centres so a one-pixel stroke covers exactly
// the border pixels.
constexpr float kPixelCentre = 0.5f;

}  // namespace

CDrawContext::CDrawContext(juce::Image target)
    : image(std::move(target)),
      g(std::make_unique<juce::Graphics>(image)),
      imageBounds(0, 0, image.getWidth(), image.getHeight()),
      clipRect(imageBounds) {
    // Saves the unclipped state, which the first applyClip needs to restore.
    g->saveState();
}

CDrawContext::~CDrawContext() = default;

// A size of 0 or less, or a negative style, falls back to the font's own; a null font leaves the
// current one in place.
void CDrawContext::setFont(const CFontDesc* font, int size, int style) {
    if (!font) return;
    fontName = font->getName();
    fontSize = size > 0 ? size : font->getSize();
    fontStyle = style >= 0 ? style : font->getStyle();
}

void CDrawContext::setOffset(const CPoint& newOffset) { offset = newOffset; }

// The clip is stored in image coordinates, so a later setOffset does not move it; getClipRect
// converts it back with the offset of that moment. With offset (10, 20), a clip from (0, 0) to
// (50, 50) is stored as (10, 20) to (60, 70).
void CDrawContext::setClipRect(const CRect& clip) {
    clipRect = toImage(clip);
    clipRect.bound(imageBounds);
    applyClip();
}

CRect CDrawContext::getClipRect() const {
    CRect local = clipRect;
    return local.offset(-offset.x, -offset.y);
}

void CDrawContext::resetClipRect() {
    clipRect = imageBounds;
    applyClip();
}

// reduceClipRegion can only shrink the clip, so the unclipped state is restored first, then saved
// again for the next call. Restoring also discards any colour, font or opacity set on the graphics
// since.
void CDrawContext::applyClip() {
    g->restoreState();
    g->saveState();
    g->reduceClipRegion(toJuce(clipRect));
}

void CDrawContext::strokePath(const juce::Path& path) {
    g->setColour(toJuce(frameColor));
    const juce::PathStrokeType stroke(static_cast<float>(lineWidth));
    if (lineStyle == kLineOnOffDash) {
        // Dashes and gaps are each as long as the line is wide: width 2 gives 2 pixels on, 2 off.
        const float dashes[] = {static_cast<float>(lineWidth), static_cast<float>(lineWidth)};
        juce::Path dashed;
        stroke.createDashedStroke(dashed, path, dashes, 2);
        g->fillPath(dashed);
    } else {
        g->strokePath(path, stroke);
    }
}

void CDrawContext::lineTo(const CPoint& p) {
    drawLine(penLocation, p);
    penLocation = p;
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to) {
    juce::Path path;
    path.startNewSubPath(from.x + offset.x + kPixelCentre, from.y + offset.y + kPixelCentre);
    path.lineTo(to.x + offset.x + kPixelCentre, to.y + offset.y + kPixelCentre);
    strokePath(path);
}

void CDrawContext::drawRect(const CRect& local, CDrawStyle style) {
    const CRect rect = toImage(local);
    // The fill comes first so that the outline stays visible on top. An empty rectangle has no
    // fill but still gets its outline.
    if (style != kDrawStroked && !rect.isEmpty()) {
        g->setColour(toJuce(fillColor));
        g->fillRect(toJuce(rect));
    }
    if (style == kDrawFilled) return;
    if (lineWidth == 1 && lineStyle == kLineSolid) {
        // The common case drawn as four bars: exact and quick.
        g->setColour(toJuce(frameColor));
        // The outline includes the right and bottom coordinates, which the fill leaves out: for 0
        // to 10, the fill covers pixels 0 to 9 and the bars 0 to 10, hence the + 1.
        const int w = rect.right - rect.left + 1;
        const int h = rect.bottom - rect.top + 1;
        g->fillRect(rect.left, rect.top, w, 1);
        g->fillRect(rect.left, rect.bottom, w, 1);
        g->fillRect(rect.left, rect.top, 1, h);
        g->fillRect(rect.right, rect.top, 1, h);
        return;
    }
    juce::Path path;
    path.addRectangle(rect.left + kPixelCentre, rect.top + kPixelCentre, static_cast<float>(rect.width()),
                      static_cast<float>(rect.height()));
    strokePath(path);
}

void CDrawContext::drawEllipse(const CRect& local, CDrawStyle style) {
    const CRect rect = toImage(local);
    if (style != kDrawStroked) {
        g->setColour(toJuce(fillColor));
        g->fillEllipse(toJuce(rect).toFloat());
    }
    if (style == kDrawFilled) return;
    juce::Path path;
    path.addEllipse(rect.left + kPixelCentre, rect.top + kPixelCentre, static_cast<float>(rect.width()),
                    static_cast<float>(rect.height()));
    strokePath(path);
}

void CDrawContext::drawPolygon(const CPoint* points, int count, CDrawStyle style) {
    if (!points || count < 2) return;
    juce::Path path;
    const float dx = offset.x + kPixelCentre;
    const float dy = offset.y + kPixelCentre;
    path.startNewSubPath(points[0].x + dx, points[0].y + dy);
    for (int i = 1; i < count; ++i) path.lineTo(points[i].x + dx, points[i].y + dy);
    if (style != kDrawStroked) {
        // Only the copy used for filling is closed. The outline stays open, so a caller who wants
        // the last edge stroked must repeat the first point at the end.
        juce::Path closed = path;
        closed.closeSubPath();
        g->setColour(toJuce(fillColor));
        g->fillPath(closed);
    }
    if (style != kDrawFilled) strokePath(path);
}

void CDrawContext::drawPoint(const CPoint& p, const CColor& color) {
    g->setColour(toJuce(color));
    g->fillRect(p.x + offset.x, p.y + offset.y, 1, 1);
}

void CDrawContext::drawString(const std::string& text, const CRect& local, bool opaque, CHoriTxtAlign align) {
    const CRect rect = toImage(local);
    if (opaque) {
        g->setColour(toJuce(fillColor));
        g->fillRect(toJuce(rect));
    }
    g->setColour(toJuce(fontColor));
    g->setFont(CFontDesc::toJuce(fontName, fontSize, fontStyle));
    const auto justification = align == kLeftText    ? juce::Justification::centredLeft
                               : align == kRightText ? juce::Justification::centredRight
                                                     : juce::Justification::centred;
    // The final false stops JUCE from ending text that is too long with an ellipsis.
    g->drawText(juce::String::fromUTF8(text.c_str()), toJuce(rect), justification, false);
}

// Builds the font from the same settings as drawString, so the measured width matches what would
// be drawn with the current font.
int CDrawContext::getStringWidth(const std::string& text) const {
    return CFontDesc::toJuce(fontName, fontSize, fontStyle)
        .getStringWidth(juce::String::fromUTF8(text.c_str()));
}

COffscreenContext::COffscreenContext(CFrame* /*frame*/, CCoord width, CCoord height, const CColor& background)
    : CDrawContext(makeImage(width, height, background)) {}

juce::Image COffscreenContext::makeImage(CCoord width, CCoord height, const CColor& background) {
    // Each pixel is written once: a transparent image comes cleared from the
    // allocator, any other colour fills memory the allocator left as it was.
    // The frame's and the patch panel's images are megabytes each.
    const juce::Colour colour = toJuce(background);
    // Only a colour with all four bytes 0 counts here; white with alpha 0 still goes through the
    // explicit clear.
    const bool transparent = colour.getARGB() == 0;
    // Sizes below 1 are raised to 1, so a zero or negative size still gives a valid image to draw
    // into.
    juce::Image image(juce::Image::ARGB, std::max(width, 1), std::max(height, 1), transparent,
                      juce::SoftwareImageType());
    if (!transparent) image.clear(image.getBounds(), colour);
    return image;
}

void COffscreenContext::copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& srcOffset) {
    if (!dest || destRect.isEmpty()) return;
    // The part outside the buffer is cropped and the target shifted by the same amount. For a
    // buffer 100 wide, srcOffset.x 90 and a destRect 20 wide, columns 90 to 99 are copied and the
    // right half of destRect is left as it was.
    juce::Rectangle<int> source(srcOffset.x, srcOffset.y, destRect.width(), destRect.height());
    source = source.getIntersection(getImage().getBounds());
    if (source.isEmpty()) return;
    const CRect to = dest->toImage(destRect);
    // The buffer's pixels replace what was there (the buffer is opaque).
    dest->graphics().drawImageAt(getImage().getClippedImage(source), to.left + (source.getX() - srcOffset.x),
                                 to.top + (source.getY() - srcOffset.y), false);
}

}  // namespace ostinar
