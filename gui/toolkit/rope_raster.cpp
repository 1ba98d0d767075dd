/*
 * Paints a rope as stacked anti-aliased lines, from the widest at the bottom to one pixel at the
 * top. A first pass records for each nearby pixel the distance to the closest segment and which
 * segment that was; a second turns the distance into the coverage of every layer and blends them.
 * Painting each pixel once keeps the joints, where neighbouring segments overlap, from being
 * blended twice. The passes share a scratch buffer that outlives the call, so drawings must not
 * overlap in time.
 */
#include "gui/toolkit/rope_raster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/widgetkit/draw_context.h"

namespace ostinar {

namespace {

constexpr float kFar = std::numeric_limits<float>::infinity();
// The widest line's half width plus the half pixel of its anti-aliased edge.
constexpr float kReach = RopeLayers::kCount * 0.5f + 0.5f;
// Rounded up past kReach, so a segment's box holds every pixel that the widest layer can touch.
constexpr int kReachPx = static_cast<int>(kReach) + 1;

// Distances of the pixels near the rope being drawn, row by row over its
// bounding box, kFar wherever no segment came near. Every entry a drawing
// touched is kFar again when it ends, so the next rope starts clean.
struct Scratch {
    std::vector<float> distance;
    // Means something only where distance is not kFar; it is never reset.
    std::vector<int> segment;
    void reserve(std::size_t n) {
        // Growing rewrites the whole buffer as kFar. A buffer already large enough is left alone,
        // which relies on the last drawing having put back every entry it touched.
        if (distance.size() >= n) return;
        distance.assign(n, kFar);
        segment.assign(n, 0);
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

struct Box {
    int left, top, right, bottom;  // right and bottom exclusive
    bool empty() const { return left >= right || top >= bottom; }
    Box meet(const Box& o) const {
        return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                std::min(bottom, o.bottom)};
    }
};

Box segmentBox(const CPoint& a, const CPoint& b) {
    // Widened on all sides, with one more at the right and bottom because those are exclusive.
    return {static_cast<int>(std::min(a.x, b.x)) - kReachPx, static_cast<int>(std::min(a.y, b.y)) - kReachPx,
            static_cast<int>(std::max(a.x, b.x)) + kReachPx + 1,
            static_cast<int>(std::max(a.y, b.y)) + kReachPx + 1};
}

// The coverage of a line `width` pixels wide at distance d from its middle.
float coverage(float width, float d) { return std::clamp(width * 0.5f + 0.5f - d, 0.0f, 1.0f); }

// src over dst in premultiplied ARGB, src opaque before its coverage a (0..256).
void blend(juce::PixelARGB& dst, const CColor& c, uint32_t a) {
    // The scale ends at 256, not 255, so that the shift is exact at both ends: 0 leaves dst as it
    // was and 256 gives the colour itself. At 128, red 200 over red 100 gives (25600 + 12800) >> 8
    // = 150.
    const uint32_t keep = 256 - a;
    dst.setARGB(static_cast<uint8_t>((255 * a + dst.getAlpha() * keep) >> 8),
                static_cast<uint8_t>((c.red * a + dst.getRed() * keep) >> 8),
                static_cast<uint8_t>((c.green * a + dst.getGreen() * keep) >> 8),
                static_cast<uint8_t>((c.blue * a + dst.getBlue() * keep) >> 8));
}

// The layers at one pixel, bottom to top.
template <typename Put>
void paintPixel(const RopeLayers& layers, float d, int segment, Put put) {
    for (int j = 0; j < RopeLayers::kCount; ++j) {
        // Layer 0 is kCount pixels wide and each one after it a pixel narrower, so the last has
        // width 1.
        const float a = coverage(static_cast<float>(RopeLayers::kCount - j), d);
        if (a <= 0.0f) continue;
        const bool top = j == RopeLayers::kCount - 1;
        // Only the top layer can vary along the rope; its table is indexed by segment and so needs
        // count - 1 entries.
        const CColor& c = top && layers.topSegmentColours ? layers.topSegmentColours[segment]
                                                          : layers.colours[static_cast<std::size_t>(j)];
        put(c, static_cast<uint32_t>(a * 256.0f + 0.5f));
    }
}

}  // namespace

void rasteriseRope(CDrawContext* context, const CPoint* points, int count, const RopeLayers& layers) {
    if (!context || count < 2) return;
    const CPoint offset = context->getOffset();
    const CRect clip = context->toImage(context->getClipRect());
    const juce::Image& image = context->getImage();
    // The clip is cut to the image as well, since the pixels are written directly and nothing
    // later checks their bounds.
    const Box visible = Box{static_cast<int>(clip.left), static_cast<int>(clip.top),
                            static_cast<int>(clip.right), static_cast<int>(clip.bottom)}
                            .meet({0, 0, image.getWidth(), image.getHeight()});
    if (visible.empty()) return;

    std::vector<CPoint> at(static_cast<std::size_t>(count));
    // Starts inside out, so the first point's box replaces all four sides.
    Box all{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
            std::numeric_limits<int>::min()};
    for (int k = 0; k < count; ++k) {
        at[static_cast<std::size_t>(k)] = CPoint(points[k].x + offset.x, points[k].y + offset.y);
        const Box b = segmentBox(at[static_cast<std::size_t>(k)], at[static_cast<std::size_t>(k)]);
        all = {std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
               std::max(all.bottom, b.bottom)};
    }
    // Only the visible part of the rope gets scratch entries, however long the rope is.
    const Box region = all.meet(visible);
    if (region.empty()) return;
    const int stride = region.right - region.left;
    Scratch& s = scratch();
    s.reserve(static_cast<std::size_t>(stride) * static_cast<std::size_t>(region.bottom - region.top));
    const auto index = [&](int x, int y) {
        // Row by row from the region's corner: with left 100, top 50 and a stride of 30, pixel
        // (105, 52) is entry 2 * 30 + 5 = 65.
        return static_cast<std::size_t>(y - region.top) * static_cast<std::size_t>(stride) +
               static_cast<std::size_t>(x - region.left);
    };

    // Pass 1: each pixel near a segment keeps its least distance.
    const int last = count - 2;
    for (int k = 0; k <= last; ++k) {
        const CPoint& a = at[static_cast<std::size_t>(k)];
        const CPoint& b = at[static_cast<std::size_t>(k + 1)];
        const Box box = segmentBox(a, b).meet(region);
        if (box.empty()) continue;
        const float ax = static_cast<float>(a.x), ay = static_cast<float>(a.y);
        const float dx = static_cast<float>(b.x - a.x), dy = static_cast<float>(b.y - a.y);
        const float length2 = dx * dx + dy * dy;
        // Two points on the same pixel have no direction: with 0 here t is 0 and the distance is
        // measured to the point itself.
        const float inverse = length2 > 0.0f ? 1.0f / length2 : 0.0f;
        for (int y = box.top; y < box.bottom; ++y) {
            const float py = static_cast<float>(y) - ay;
            float* row = &s.distance[index(box.left, y)];
            int* rowSegment = &s.segment[index(box.left, y)];
            for (int x = box.left; x < box.right; ++x) {
                const float px = static_cast<float>(x) - ax;
                // The pixel's place along the segment, 0 at a and 1 at b. For a segment from (0,
                // 0) to (10, 0), pixel (4, 3) has t = 0.4 and a distance of 3.
                const float t = (px * dx + py * dy) * inverse;
                // The rope's ends are cut square.
                if ((k == 0 && t < 0.0f) || (k == last && t > 1.0f)) continue;
                // At inner joints the clamp measures to the shared point, which rounds the bend
                // and leaves no gap on its outer side.
                const float u = std::clamp(t, 0.0f, 1.0f);
                const float ex = px - u * dx, ey = py - u * dy;
                const float d = std::sqrt(ex * ex + ey * ey);
                const int i = x - box.left;
                // Strictly less, so at equal distance the earlier segment keeps the pixel and its
                // colour.
                if (d < row[i]) {
                    row[i] = d;
                    rowSegment[i] = k;
                }
            }
        }
    }

    // Pass 2: paint each pixel once, leaving its scratch entry far again.
    juce::Image target = image;
    juce::Image::BitmapData pixels(target, juce::Image::BitmapData::readWrite);
    const bool argb = target.getFormat() == juce::Image::ARGB;
    for (int k = 0; k <= last; ++k) {
        // Must be the same boxes as in pass 1: they are what guarantees that every entry written
        // there is visited and reset here.
        const Box box =
            segmentBox(at[static_cast<std::size_t>(k)], at[static_cast<std::size_t>(k + 1)]).meet(region);
        if (box.empty()) continue;
        for (int y = box.top; y < box.bottom; ++y) {
            float* row = &s.distance[index(box.left, y)];
            const int* rowSegment = &s.segment[index(box.left, y)];
            for (int x = box.left; x < box.right; ++x) {
                float& d = row[x - box.left];
                // Either no segment came near or an overlapping box has already painted this
                // pixel.
                if (d == kFar) continue;
                // The corners of a box lie further out than any layer reaches; such entries are
                // only reset.
                if (d < kReach) {
                    if (argb) {
                        auto* pixel = reinterpret_cast<juce::PixelARGB*>(pixels.getPixelPointer(x, y));
                        paintPixel(layers, d, rowSegment[x - box.left],
                                   [&](const CColor& c, uint32_t a) { blend(*pixel, c, a); });
                    } else {
                        // In other formats the layers are mixed in a JUCE colour first, and the
                        // pixel is written once at the end.
                        juce::Colour colour = pixels.getPixelColour(x, y);
                        paintPixel(layers, d, rowSegment[x - box.left], [&](const CColor& c, uint32_t a) {
                            colour = colour.interpolatedWith(toJuce(c), static_cast<float>(a) / 256.0f);
                        });
                        pixels.setPixelColour(x, y, colour);
                    }
                }
                // Marks the pixel as done for the boxes still to come and leaves the buffer ready
                // for the next rope.
                d = kFar;
            }
        }
    }
}

}  // namespace ostinar
