/*
 * Turns PNG resources or ready images into ARGB pixels and paints cropped parts of them into a
 * draw context. The public draw methods differ only in the source image and opacity they pass to
 * drawImage, which does the clipping and placing. drawTransparent takes its source from
 * keyedImage, a cached copy that setTransparentColor drops when the colour changes.
 */
#include "platform/widgetkit/bitmap.h"

#include "platform/widgetkit/bitmap_resources.h"
#include "platform/widgetkit/draw_context.h"

namespace ostinar {

namespace {

juce::Image decodeResource(long id) {
    const BitmapResource* resource = findBitmapResource(id);
    if (!resource) return {};
    juce::PNGImageFormat png;
    // The false lets the stream read the resource bytes in place instead of copying them.
    juce::MemoryInputStream stream(resource->png, resource->pngSize, false);
    juce::Image image = png.decodeImage(stream);
    return image.isValid() ? image.convertedToFormat(juce::Image::ARGB) : juce::Image();
}

}  // namespace

CBitmap::CBitmap(long id) : resourceId(id), pixels(decodeResource(id)) {}

CBitmap::CBitmap(juce::Image image)
    : pixels(image.isValid() ? image.convertedToFormat(juce::Image::ARGB) : juce::Image()) {}

void CBitmap::setTransparentColor(const CColor& color) {
    std::lock_guard<std::mutex> guard(keyedLock);
    if (color == transparentColor) return;
    transparentColor = color;
    keyed = juce::Image();
}

void CBitmap::draw(CDrawContext* context, const CRect& dest, const CPoint& offset) {
    drawImage(context, pixels, dest, offset, 1.0f);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& dest, const CPoint& offset) {
    drawImage(context, keyedImage(), dest, offset, 1.0f);
}

void CBitmap::drawAlphaBlend(CDrawContext* context, const CRect& dest, const CPoint& offset, uint8_t alpha) {
    drawImage(context, pixels, dest, offset, alpha / 255.0f);
}

void CBitmap::drawImage(CDrawContext* context, const juce::Image& source, const CRect& dest,
                        const CPoint& offset, float opacity) {
    if (!context || !source.isValid() || dest.isEmpty() || opacity <= 0.0f) return;
    // A source area partly outside the image is cropped and the target shifted to match: with
    // offset.y -5 and height 10, rows 0 to 4 are drawn, 5 pixels below the top of dest.
    juce::Rectangle<int> area(offset.x, offset.y, dest.width(), dest.height());
    area = area.getIntersection(source.getBounds());
    if (area.isEmpty()) return;
    const CRect to = context->toImage(dest);
    juce::Graphics& g = context->graphics();
    g.setOpacity(opacity);
    g.drawImageAt(source.getClippedImage(area), to.left + (area.getX() - offset.x),
                  to.top + (area.getY() - offset.y), false);
    g.setOpacity(1.0f);
}

const juce::Image& CBitmap::keyedImage() {
    std::lock_guard<std::mutex> guard(keyedLock);
    if (keyed.isValid() || !pixels.isValid()) return keyed.isValid() ? keyed : pixels;
    // JUCE images share their pixels when copied, so without a real copy the clearing below would
    // alter the original too.
    keyed = pixels.createCopy();
    // With alpha forced to 255, only fully opaque pixels of the key colour match.
    const juce::Colour key = toJuce(transparentColor).withAlpha(static_cast<uint8_t>(255));
    juce::Image::BitmapData data(keyed, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y) {
        for (int x = 0; x < data.width; ++x) {
            if (data.getPixelColour(x, y) == key) data.setPixelColour(x, y, juce::Colours::transparentBlack);
        }
    }
    return keyed;
}

}  // namespace ostinar
