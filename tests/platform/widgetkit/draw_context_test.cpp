// Drawing lands where asked: rectangles by the kit's pixel rules, clipping,
// ellipses, polygons and text, and the container offset that children draw
// through.
#include <gtest/gtest.h>

#include "platform/widgetkit/draw_context.h"
#include "tests/platform/widgetkit/pixels.h"

namespace ostinar {
namespace {

// Draws single shapes on small offscreen canvases and reads the pixels back. Exact counts and ink
// bounds are used where the pixel rules are fixed, limits and sample points where curves or glyphs
// are rendered. Most canvases start white, so inkBounds can treat whatever is not white as drawn.
// Fill and stroke get different colours, which lets one picture show both which part was drawn and
// where. Later tests copy a band from one canvas to another and check the starting colour of a new
// one.
constexpr CColor kRed{255, 0, 0, 255};
constexpr CColor kBlue{0, 0, 255, 255};

struct RectCase {
    const char* name;
    CDrawStyle style;
    int redPixels;   // frame colour
    int bluePixels;  // fill colour
};

TEST(DrawContext, RectanglesFollowThePixelRules) {
    // (2, 3, 12, 8): a filled rectangle covers 10 x 5 pixels; a stroked one
    // outlines columns 2 and 12 and rows 3 and 8, an 11 x 6 ring.
    const RectCase cases[] = {
        {"stroked", kDrawStroked, 2 * 11 + 2 * 4, 0},
        {"filled", kDrawFilled, 0, 50},
        {"filled and stroked", kDrawFilledAndStroked, 2 * 11 + 2 * 4, 9 * 4},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        COffscreenContext canvas(nullptr, 20, 20, kWhiteCColor);
        canvas.setFrameColor(kRed);
        canvas.setFillColor(kBlue);
        canvas.drawRect(CRect(2, 3, 12, 8), c.style);
        const juce::Image& image = canvas.getImage();
        // The two 11-pixel rows include the corners, so the two columns add just the 4 pixels
        // between them: 22 + 8 = 30. With both styles the fill shows only inside the outline, 9 x
        // 4 = 36 pixels.
        EXPECT_EQ(test::countPixels(image, CRect(0, 0, 20, 20), kRed), c.redPixels);
        EXPECT_EQ(test::countPixels(image, CRect(0, 0, 20, 20), kBlue), c.bluePixels);
        const CRect ink = test::inkBounds(image, CRect(0, 0, 20, 20), kWhiteCColor);
        // The stroke lies on column 12 and row 8 themselves, while a rectangle's right and bottom
        // are exclusive, so the bounds of a stroked shape end at 13 and 9.
        EXPECT_EQ(ink, c.style == kDrawFilled ? CRect(2, 3, 12, 8) : CRect(2, 3, 13, 9));
    }
}

TEST(DrawContext, NothingLandsOutsideTheClipRectangle) {
    COffscreenContext canvas(nullptr, 40, 40, kWhiteCColor);
    canvas.setClipRect(CRect(10, 10, 20, 20));
    canvas.setFillColor(kBlue);
    // This fill, the line and the ellipse all reach past the clip on purpose; the ink bounds below
    // would widen if one of them ignored it.
    canvas.fillRect(CRect(0, 0, 40, 40));
    canvas.setFrameColor(kRed);
    canvas.drawLine(CPoint(0, 15), CPoint(39, 15));
    canvas.drawEllipse(CRect(0, 0, 40, 40), kDrawFilled);
    EXPECT_EQ(test::inkBounds(canvas.getImage(), CRect(0, 0, 40, 40), kWhiteCColor), CRect(10, 10, 20, 20));
    EXPECT_EQ(canvas.getClipRect(), CRect(10, 10, 20, 20));

    canvas.resetClipRect();
    // Lies wholly outside the old clip, so these four pixels can appear only if the reset took
    // effect.
    canvas.fillRect(CRect(30, 30, 32, 32));
    EXPECT_EQ(test::countPixels(canvas.getImage(), CRect(30, 30, 32, 32), kBlue), 4);
}

TEST(DrawContext, ClipRectangleIsLimitedToTheImage) {
    COffscreenContext canvas(nullptr, 10, 10);
    canvas.setClipRect(CRect(-5, -5, 50, 50));
    EXPECT_EQ(canvas.getClipRect(), CRect(0, 0, 10, 10));
}

TEST(DrawContext, OffsetMovesDrawingAndClipTogether) {
    COffscreenContext canvas(nullptr, 40, 40, kWhiteCColor);
    canvas.setOffset(CPoint(10, 20));
    canvas.setClipRect(CRect(0, 0, 5, 5));
    canvas.setFillColor(kBlue);
    // Far larger than the clip, so the ink shows the clip alone: (0, 0, 5, 5) moved by (10, 20) is
    // (10, 20, 15, 25).
    canvas.fillRect(CRect(-100, -100, 100, 100));
    EXPECT_EQ(test::inkBounds(canvas.getImage(), CRect(0, 0, 40, 40), kWhiteCColor), CRect(10, 20, 15, 25));
    // The clip is read back in the coordinates it was set in, without the offset.
    EXPECT_EQ(canvas.getClipRect(), CRect(0, 0, 5, 5));
}

TEST(DrawContext, EllipsesStayInsideTheirRectangle) {
    COffscreenContext canvas(nullptr, 40, 40, kWhiteCColor);
    canvas.setFillColor(kBlue);
    canvas.drawEllipse(CRect(5, 10, 25, 20), kDrawFilled);
    const juce::Image& image = canvas.getImage();
    const CRect ink = test::inkBounds(image, CRect(0, 0, 40, 40), kWhiteCColor);
    // Limits and not exact edges, so the test does not depend on how the renderer treats the
    // outermost pixels of the curve.
    EXPECT_GE(ink.left, 5);
    EXPECT_LE(ink.right, 25);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 20);
    EXPECT_EQ(test::pixelAt(image, 15, 15), kBlue);        // centre
    EXPECT_EQ(test::pixelAt(image, 5, 10), kWhiteCColor);  // corner outside the ellipse
}

TEST(DrawContext, FilledPolygonCoversItsInsideOnly) {
    COffscreenContext canvas(nullptr, 40, 40, kWhiteCColor);
    canvas.setFillColor(kBlue);
    canvas.setFrameColor(kRed);
    // The long edge runs along x + y = 40: (12, 12) adds up to 24 and lies inside, (30, 30) to 60
    // and lies beyond it.
    const CPoint triangle[] = {{5, 5}, {35, 5}, {5, 35}};
    canvas.drawPolygon(triangle, 3, kDrawFilled);
    const juce::Image& image = canvas.getImage();
    EXPECT_EQ(test::pixelAt(image, 12, 12), kBlue);                     // inside
    EXPECT_EQ(test::pixelAt(image, 30, 30), kWhiteCColor);              // beyond the long edge
    EXPECT_EQ(test::pixelAt(image, 2, 2), kWhiteCColor);                // beyond the corner
    EXPECT_EQ(test::countPixels(image, CRect(0, 0, 40, 40), kRed), 0);  // no outline asked for

    // Drawn over the filled triangle: the outline must add red on the edge and leave the inside
    // blue as it was.
    canvas.drawPolygon(triangle, 3, kDrawStroked);
    EXPECT_EQ(test::pixelAt(image, 20, 5), kRed);  // on the top edge
    EXPECT_EQ(test::pixelAt(image, 12, 12), kBlue);
}

TEST(DrawContext, TextIsDrawnInsideItsRectangleAtTheAskedAlignment) {
    const CRect box(10, 10, 110, 30);
    CRect inks[3];
    const CHoriTxtAlign aligns[] = {kLeftText, kCenterText, kRightText};
    for (int i = 0; i < 3; ++i) {
        // A new canvas for each alignment, so the measured ink belongs to one string alone.
        COffscreenContext canvas(nullptr, 120, 40, kWhiteCColor);
        canvas.setFont(kNormalFontSmall, 12);
        canvas.setFontColor(kBlackCColor);
        canvas.drawString("Ostinar", box, false, aligns[i]);
        inks[i] = test::inkBounds(canvas.getImage(), CRect(0, 0, 120, 40), kWhiteCColor);
        SCOPED_TRACE(i);
        // Stops the test, since the comparisons of edges below would mean nothing for empty
        // bounds.
        ASSERT_FALSE(inks[i].isEmpty()) << "no text drawn: is a font installed?";
        EXPECT_GE(inks[i].left, box.left);
        EXPECT_LE(inks[i].right, box.right);
        EXPECT_GE(inks[i].top, box.top);
        EXPECT_LE(inks[i].bottom, box.bottom);
    }
    // The same text in the same box, so its left edge must move right from left to centred to
    // right alignment.
    EXPECT_LT(inks[0].left, inks[1].left);
    EXPECT_LT(inks[1].left, inks[2].left);
    // Two pixels of slack leave room for the blank margin a font puts beside its glyphs.
    EXPECT_LE(inks[0].left, box.left + 2);
    EXPECT_GE(inks[2].right, box.right - 2);
    // Centred text is centred within a pixel or two.
    EXPECT_NEAR((inks[1].left + inks[1].right) / 2.0, (box.left + box.right) / 2.0, 2.0);
}

TEST(DrawContext, OpaqueTextFillsItsRectangleFirst) {
    COffscreenContext canvas(nullptr, 60, 30, kWhiteCColor);
    canvas.setFillColor(kBlue);
    canvas.drawString("x", CRect(5, 5, 55, 25), true);
    // One pixel inside the box's corner, away from the letter, so it shows the fill; (4, 4) is one
    // pixel outside.
    EXPECT_EQ(test::pixelAt(canvas.getImage(), 6, 6), kBlue);
    EXPECT_EQ(test::pixelAt(canvas.getImage(), 4, 4), kWhiteCColor);
}

TEST(DrawContext, StringWidthGrowsWithTheText) {
    COffscreenContext canvas(nullptr, 10, 10);
    canvas.setFont(kNormalFontSmall);
    EXPECT_EQ(canvas.getStringWidth(""), 0);
    EXPECT_GT(canvas.getStringWidth("Ostinar Ostinar"), canvas.getStringWidth("Ostinar"));
}

TEST(DrawContext, OffscreenCopyFromCopiesTheAskedBand) {
    COffscreenContext source(nullptr, 10, 100, kWhiteCColor);
    source.setFillColor(kBlue);
    source.fillRect(CRect(0, 40, 10, 50));
    COffscreenContext screen(nullptr, 10, 20, kBlackCColor);
    // The band from y = 35 lands at the top of the screen: blue at rows 5..14.
    source.copyFrom(&screen, CRect(0, 0, 10, 20), CPoint(0, 35));
    // Source rows 40 to 49 less 35 give rows 5 to 14, and 10 x 10 = 100 pixels.
    EXPECT_EQ(test::countPixels(screen.getImage(), CRect(0, 5, 10, 15), kBlue), 100);
    // Source rows 35 to 39 are white and must replace the screen's black: 5 rows of 10 pixels.
    EXPECT_EQ(test::countPixels(screen.getImage(), CRect(0, 0, 10, 5), kWhiteCColor), 50);
}

// Offscreen images are made on memory just freed by others (the allocator
// hands it back as it was): every pixel still starts as the asked colour.
TEST(DrawContext, ANewOffscreenIsItsBackgroundColourEvenOnReusedMemory) {
    constexpr int kWidth = 400;
    constexpr int kHeight = 300;
    const CColor backgrounds[] = {kBlackCColor, kTransparentCColor, kWhiteCColor};
    for (const CColor& background : backgrounds) {
        {
            // The inner scope destroys this canvas before the next one is made at the same size,
            // which makes reuse of its memory likely. Red and blue halves differ from all three
            // backgrounds, so leftovers would be noticed.
            COffscreenContext scribbled(nullptr, kWidth, kHeight, kRed);
            scribbled.setFillColor(kBlue);
            scribbled.fillRect(CRect(0, 0, kWidth / 2, kHeight));
        }
        COffscreenContext fresh(nullptr, kWidth, kHeight, background);
        const juce::Image& image = fresh.getImage();
        // One mapping for the whole image, in place of a separate lookup for each of the 120,000
        // pixels.
        const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
        const juce::Colour expected(background.red, background.green, background.blue, background.alpha);
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (pixels.getPixelColour(x, y) != expected) ++wrong;
        // Wrong pixels are counted and checked once, so a failure gives one message and not
        // thousands.
        EXPECT_EQ(wrong, 0) << expected.toString();
    }
}

}  // namespace
}  // namespace ostinar
