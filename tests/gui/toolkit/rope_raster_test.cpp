// The one-pass rope painter measured on its pixels: across a straight rope
// each distance from its middle shows the layers whose width reaches it,
// blended by the anti-aliased coverage of a line of that width; the top line
// takes its segment's colour; the ends are cut square; nothing is painted
// outside the clip rectangle, and the caller's offset moves the rope.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gui/toolkit/rope_raster.h"
#include "platform/widgetkit/draw_context.h"
#include "tests/platform/widgetkit/pixels.h"

namespace ostinar {
namespace {

using test::pixelAt;

constexpr CColor kBackground{20, 30, 40, 255};

RopeLayers distinctLayers() {
    RopeLayers layers;
    layers.colours = {CColor{200, 0, 0, 255}, CColor{0, 200, 0, 255}, CColor{0, 0, 200, 255},
                      CColor{200, 200, 0, 255}, CColor{250, 250, 250, 255}};
    return layers;
}

// What a line `width` pixels wide covers of the pixel whose centre lies d
// from its middle (a pixel-wide ramp at each edge).
float covered(int width, float d) { return std::clamp(width * 0.5f + 0.5f - d, 0.0f, 1.0f); }

CColor expectedAt(const RopeLayers& layers, float d, CColor under) {
    float r = under.red, g = under.green, b = under.blue;
    for (int j = 0; j < RopeLayers::kCount; ++j) {
        const float a = covered(RopeLayers::kCount - j, d);
        const CColor& c = layers.colours[static_cast<std::size_t>(j)];
        r += (c.red - r) * a;
        g += (c.green - g) * a;
        b += (c.blue - b) * a;
    }
    return {static_cast<uint8_t>(std::lround(r)), static_cast<uint8_t>(std::lround(g)),
            static_cast<uint8_t>(std::lround(b)), 255};
}

void expectNear(CColor got, CColor want, const std::string& where) {
    EXPECT_NEAR(got.red, want.red, 2) << where;
    EXPECT_NEAR(got.green, want.green, 2) << where;
    EXPECT_NEAR(got.blue, want.blue, 2) << where;
}

TEST(RopeRaster, EachDistanceFromTheMiddleShowsTheLayersWideEnoughToReachIt) {
    COffscreenContext canvas(nullptr, 200, 100, kBackground);
    const RopeLayers layers = distinctLayers();
    const std::vector<CPoint> rope = {CPoint(20, 50), CPoint(100, 50), CPoint(180, 50)};
    rasteriseRope(&canvas, rope.data(), static_cast<int>(rope.size()), layers);
    for (int dy = -5; dy <= 5; ++dy) {
        const float d = static_cast<float>(std::abs(dy));
        for (int x : {30, 99, 100, 101, 170})
            expectNear(pixelAt(canvas.getImage(), x, 50 + dy), expectedAt(layers, d, kBackground),
                       "x " + std::to_string(x) + " dy " + std::to_string(dy));
    }
    EXPECT_EQ(pixelAt(canvas.getImage(), 100, 50), layers.colours[4])
        << "the middle is the top line's own colour";
    // Square ends: nothing before the first point or after the last.
    for (int y = 44; y <= 56; ++y) {
        EXPECT_EQ(pixelAt(canvas.getImage(), 18, y), kBackground) << y;
        EXPECT_EQ(pixelAt(canvas.getImage(), 182, y), kBackground) << y;
    }
}

TEST(RopeRaster, TheTopLineTakesItsSegmentsColourAndDiagonalsKeepTheirWidth) {
    COffscreenContext canvas(nullptr, 200, 200, kBackground);
    RopeLayers layers = distinctLayers();
    const std::vector<CColor> segmentColours = {CColor{255, 0, 255, 255}, CColor{0, 255, 255, 255}};
    layers.topSegmentColours = segmentColours.data();
    const std::vector<CPoint> rope = {CPoint(20, 20), CPoint(100, 100), CPoint(180, 100)};
    rasteriseRope(&canvas, rope.data(), static_cast<int>(rope.size()), layers);
    EXPECT_EQ(pixelAt(canvas.getImage(), 60, 60), segmentColours[0]);
    EXPECT_EQ(pixelAt(canvas.getImage(), 150, 100), segmentColours[1]);
    // Across the diagonal, (x, y + n) lies n / sqrt(2) from its middle; from
    // two pixels down only the lower layers reach.
    layers.topSegmentColours = nullptr;
    for (int n : {2, 3, 4, 5})
        expectNear(pixelAt(canvas.getImage(), 60, 60 + n),
                   expectedAt(layers, static_cast<float>(n / std::sqrt(2.0)), kBackground),
                   "n " + std::to_string(n));
}

TEST(RopeRaster, NothingIsPaintedOutsideTheClipAndTheOffsetMovesTheRope) {
    COffscreenContext canvas(nullptr, 200, 100, kBackground);
    const RopeLayers layers = distinctLayers();
    const std::vector<CPoint> rope = {CPoint(0, 0), CPoint(160, 0)};
    canvas.setOffset(CPoint(20, 50));
    // Caller's coordinates: the clip keeps x 40..80 of the rope.
    canvas.setClipRect(CRect(40, -10, 80, 10));
    rasteriseRope(&canvas, rope.data(), static_cast<int>(rope.size()), layers);
    canvas.setOffset(CPoint(0, 0));
    canvas.resetClipRect();
    EXPECT_EQ(pixelAt(canvas.getImage(), 80, 50), layers.colours[4]);
    EXPECT_EQ(pixelAt(canvas.getImage(), 60, 50), layers.colours[4]);
    for (int x : {59, 100, 150}) EXPECT_EQ(pixelAt(canvas.getImage(), x, 50), kBackground) << x;
    EXPECT_EQ(pixelAt(canvas.getImage(), 80, 40), kBackground);
}

}  // namespace
}  // namespace ostinar
