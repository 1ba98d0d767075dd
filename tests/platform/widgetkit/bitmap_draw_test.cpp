// Bitmap drawing: a plain draw copies every pixel, a transparent draw keeps
// what lies under the key green, an alpha-blended draw mixes, and the source
// offset picks a frame of a strip.
#include <gtest/gtest.h>

#include "platform/widgetkit/bitmap.h"
#include "platform/widgetkit/draw_context.h"
#include "tests/platform/widgetkit/pixels.h"

namespace ostinar {
namespace {

constexpr CColor kRed{255, 0, 0, 255};
constexpr CColor kBackground{10, 20, 30, 255};

// Two 4 x 4 frames: the first all key green but a red centre, the second blue.
CBitmap* makeStrip() {
    juce::Image image(juce::Image::RGB, 4, 8, false);
    image.clear({0, 0, 4, 4}, juce::Colour(0, 255, 0));
    image.clear({1, 1, 2, 2}, juce::Colour(255, 0, 0));
    image.clear({0, 4, 4, 4}, juce::Colour(0, 0, 255));
    return new CBitmap(image);
}

TEST(BitmapDraw, TransparentDrawKeepsTheBackgroundUnderKeyGreen) {
    CBitmap* strip = makeStrip();
    COffscreenContext canvas(nullptr, 8, 8, kBackground);
    strip->drawTransparent(&canvas, CRect(2, 2, 6, 6));
    const juce::Image& image = canvas.getImage();
    EXPECT_EQ(test::countPixels(image, CRect(0, 0, 8, 8), kRed), 4);
    EXPECT_EQ(test::countPixels(image, CRect(0, 0, 8, 8), kKeyGreenCColor), 0);
    EXPECT_EQ(test::countPixels(image, CRect(0, 0, 8, 8), kBackground), 60);
    strip->forget();
}

TEST(BitmapDraw, PlainDrawCopiesKeyGreenToo) {
    CBitmap* strip = makeStrip();
    COffscreenContext canvas(nullptr, 8, 8, kBackground);
    strip->draw(&canvas, CRect(2, 2, 6, 6));
    EXPECT_EQ(test::countPixels(canvas.getImage(), CRect(2, 2, 6, 6), kKeyGreenCColor), 12);
    strip->forget();
}

TEST(BitmapDraw, SourceOffsetPicksTheFrameAndTheDestinationLimitsIt) {
    CBitmap* strip = makeStrip();
    COffscreenContext canvas(nullptr, 8, 8, kBackground);
    // Frame 1 into a 2 x 2 rectangle: only four blue pixels.
    strip->draw(&canvas, CRect(0, 0, 2, 2), CPoint(0, 4));
    EXPECT_EQ(test::countPixels(canvas.getImage(), CRect(0, 0, 8, 8), CColor{0, 0, 255, 255}), 4);
    // A source offset beyond the strip draws nothing.
    strip->draw(&canvas, CRect(4, 4, 8, 8), CPoint(0, 8));
    EXPECT_EQ(test::countPixels(canvas.getImage(), CRect(4, 4, 8, 8), kBackground), 16);
    strip->forget();
}

TEST(BitmapDraw, AlphaBlendMixesWithWhatIsThere) {
    CBitmap* strip = makeStrip();
    COffscreenContext canvas(nullptr, 4, 4, kBlackCColor);
    strip->drawAlphaBlend(&canvas, CRect(0, 0, 4, 4), CPoint(0, 4), 128);
    const CColor mixed = test::pixelAt(canvas.getImage(), 0, 0);
    EXPECT_NEAR(mixed.blue, 128, 2);
    EXPECT_EQ(mixed.red, 0);
    strip->drawAlphaBlend(&canvas, CRect(0, 0, 4, 4), CPoint(0, 4), 0);
    EXPECT_EQ(test::pixelAt(canvas.getImage(), 0, 0), mixed);
    strip->forget();
}

TEST(BitmapDraw, ChangedTransparentColourIsLeftOutInstead) {
    CBitmap* strip = makeStrip();
    strip->setTransparentColor(kRed);
    COffscreenContext canvas(nullptr, 4, 4, kBackground);
    strip->drawTransparent(&canvas, CRect(0, 0, 4, 4));
    EXPECT_EQ(test::countPixels(canvas.getImage(), CRect(0, 0, 4, 4), kKeyGreenCColor), 12);
    EXPECT_EQ(test::countPixels(canvas.getImage(), CRect(0, 0, 4, 4), kBackground), 4);
    strip->forget();
}

}  // namespace
}  // namespace ostinar
