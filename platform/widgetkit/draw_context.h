// Drawing of the widget kit: a context paints into a JUCE image with the
// software renderer, so the same code draws a window's back buffer and an
// offscreen image in a test without a display.
//
// Pixel rules: a filled rectangle covers left .. right - 1 and top ..
// bottom - 1; a stroked rectangle draws its outline on the columns left and
// right and the rows top and bottom, so (x, y, x + w - 1, y + h - 1) outlines
// a w x h widget. Ellipses and polygons follow the same rule; lines run
// through pixel centres.
#pragma once

#include <memory>
#include <string>

#include <juce_graphics/juce_graphics.h>

#include "platform/widgetkit/base_object.h"
#include "platform/widgetkit/color.h"
#include "platform/widgetkit/font.h"
#include "platform/widgetkit/geometry.h"

namespace ostinar {

class CFrame;

enum CDrawStyle { kDrawStroked = 0, kDrawFilled, kDrawFilledAndStroked };
enum CLineStyle { kLineSolid = 0, kLineOnOffDash };

class CDrawContext : public CBaseObject {
public:
    explicit CDrawContext(juce::Image target);
    ~CDrawContext() override;

    void setFrameColor(const CColor& c) { frameColor = c; }
    CColor getFrameColor() const { return frameColor; }
    void setFillColor(const CColor& c) { fillColor = c; }
    CColor getFillColor() const { return fillColor; }
    void setFontColor(const CColor& c) { fontColor = c; }
    CColor getFontColor() const { return fontColor; }
    void setLineWidth(int width) { lineWidth = width < 1 ? 1 : width; }
    int getLineWidth() const { return lineWidth; }
    void setLineStyle(CLineStyle style) { lineStyle = style; }
    CLineStyle getLineStyle() const { return lineStyle; }
    // size 0 keeps the description's own size, style -1 its own style.
    void setFont(const CFontDesc* font, int size = 0, int style = -1);

    // Where the caller's (0, 0) lies in the target image; containers move it
    // to their own corner while their children draw. The clip rectangle is
    // given in the caller's coordinates too.
    void setOffset(const CPoint& offset);
    CPoint getOffset() const { return offset; }

    // Drawing is limited to the clip rectangle, itself limited to the target.
    void setClipRect(const CRect& clip);
    CRect getClipRect() const;
    void resetClipRect();

    void moveTo(const CPoint& p) { penLocation = p; }
    void lineTo(const CPoint& p);
    void drawLine(const CPoint& from, const CPoint& to);
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void fillRect(const CRect& rect) { drawRect(rect, kDrawFilled); }
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawPolygon(const CPoint* points, int count, CDrawStyle style = kDrawStroked);
    void drawPoint(const CPoint& p, const CColor& color);
    // One line of text in `rect`, vertically centred; `opaque` fills the
    // rectangle with the fill colour first.
    void drawString(const std::string& text, const CRect& rect, bool opaque = false,
                    CHoriTxtAlign align = kCenterText);
    int getStringWidth(const std::string& text) const;

    CCoord getWidth() const { return imageBounds.width(); }
    CCoord getHeight() const { return imageBounds.height(); }
    const juce::Image& getImage() const { return image; }
    // The JUCE graphics of the target, clipped, in image coordinates:
    // `toImage` turns the caller's coordinates into them.
    juce::Graphics& graphics() { return *g; }
    CRect toImage(CRect r) const { return r.offset(offset.x, offset.y); }

private:
    void applyClip();
    void strokePath(const juce::Path& path);

    juce::Image image;
    std::unique_ptr<juce::Graphics> g;
    CRect imageBounds;
    CPoint offset;
    CRect clipRect;  // in image coordinates
    CColor frameColor = kBlackCColor;
    CColor fillColor = kWhiteCColor;
    CColor fontColor = kBlackCColor;
    int lineWidth = 1;
    CLineStyle lineStyle = kLineSolid;
    std::string fontName = "Arial";
    int fontSize = 11;
    int fontStyle = kNormalFace;
    CPoint penLocation;
};

// A context over an image of its own: a window's back buffer, a panel's
// buffered picture, a test's canvas.
class COffscreenContext : public CDrawContext {
public:
    // `frame` is the frame the image belongs to (may be null).
    COffscreenContext(CFrame* frame, CCoord width, CCoord height, const CColor& background = kBlackCColor);

    // Copies the part of this image at `srcOffset` into `destRect` of `dest`.
    void copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& srcOffset = {});

private:
    static juce::Image makeImage(CCoord width, CCoord height, const CColor& background);
};

juce::Colour toJuce(const CColor& c);
juce::Rectangle<int> toJuce(const CRect& r);

}  // namespace ostinar
