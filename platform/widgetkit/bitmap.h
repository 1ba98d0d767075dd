// Bitmaps of the widget kit. A bitmap made from a resource id decodes that
// resource of the plug-in library; a missing resource gives an empty bitmap
// that draws nothing. Film strips stack their frames vertically; callers
// pick a frame with the source offset.
#pragma once

#include <mutex>

#include <juce_graphics/juce_graphics.h>

#include "platform/widgetkit/base_object.h"
#include "platform/widgetkit/color.h"
#include "platform/widgetkit/geometry.h"

namespace ostinar {

class CDrawContext;

class CBitmap : public CBaseObject {
public:
    explicit CBitmap(long resourceId);
    explicit CBitmap(juce::Image image);

    CCoord getWidth() const { return pixels.getWidth(); }
    CCoord getHeight() const { return pixels.getHeight(); }
    bool isLoaded() const { return pixels.isValid(); }
    long getResourceId() const { return resourceId; }
    const juce::Image& image() const { return pixels; }

    // The colour that drawTransparent leaves out (bright green unless set).
    void setTransparentColor(const CColor& color);
    CColor getTransparentColor() const { return transparentColor; }

    // Copies the pixels at `offset` into `dest`, every pixel as it is.
    void draw(CDrawContext* context, const CRect& dest, const CPoint& offset = {});
    // As draw, leaving out the pixels of the transparent colour.
    void drawTransparent(CDrawContext* context, const CRect& dest, const CPoint& offset = {});
    // As draw, blended over what is there with opacity alpha / 255.
    void drawAlphaBlend(CDrawContext* context, const CRect& dest, const CPoint& offset, uint8_t alpha);

private:
    void drawImage(CDrawContext* context, const juce::Image& source, const CRect& dest, const CPoint& offset,
                   float opacity);
    const juce::Image& keyedImage();

    long resourceId = -1;
    juce::Image pixels;
    CColor transparentColor = kKeyGreenCColor;
    std::mutex keyedLock;
    juce::Image keyed;  // pixels with the transparent colour cleared, made on first use
};

}  // namespace ostinar
