/*
 * Simulates one cable as a chain of nodes and paints it. step turns elapsed time into iterations
 * of forcePass and integrate, which change velocities and then positions in doubles; currentPoints
 * rounds these to pixels. draw and markDrawn store the rounded points, and hasMoved, bounds,
 * hitTest and drawsAbove work from that stored copy rather than from the live nodes. The jacks
 * move the two end nodes through moveStart and moveEnd, since the simulation leaves both ends
 * where they are.
 */
#include "gui/toolkit/rope.h"

#include <algorithm>
#include <cmath>

#include "gui/toolkit/cable_physics.h"

namespace ostinar {

namespace {

// Added and taken away again around every update: a velocity or position
// decaying towards rest lands on an exact value instead of lingering among
// denormal numbers.
constexpr double kTiny = 1e-50;
// Below this a mass counts as none: its inverse becomes 0 and forces no longer accelerate the
// node, which avoids a division by nearly zero.
constexpr double kMinMass = 1e-25;
// A node practically at the pointer has no direction to be pushed in, and the push divides by the
// distance.
constexpr double kMinDistanceSquared = 1e-25;
// Far beyond any panel: a pixel position stays an int whatever a node did.
constexpr double kPixelLimit = 1.0e6;
// drawsAbove compares ropes by straight chords across eight segments, far fewer pairs than segment
// against segment.
constexpr int kDepthStride = 8;
constexpr double kRestTolerancePx = 1e-3;

// The base colours of the five cable colours, red to white.
constexpr CColor kCableColours[] = {{255, 192, 160, 255},
                                    {224, 208, 160, 255},
                                    {192, 224, 192, 255},
                                    {160, 192, 224, 255},
                                    {224, 224, 224, 255}};

int pixel(double v) { return static_cast<int>(std::trunc(std::clamp(v + 0.5, -kPixelLimit, kPixelLimit))); }

int wholeDifference(int to, double from) {
    // The fraction is dropped towards zero: from 7.4 to 10 is 2, and from 10.6 to 8 is -2.
    return static_cast<int>(std::trunc(std::clamp(to - from, -kPixelLimit, kPixelLimit)));
}

CRect boxOf(const CPoint* p, int count) {
    // Starts from the first point, so count must be at least 1.
    CRect box(p[0].x, p[0].y, p[0].x, p[0].y);
    for (int i = 1; i < count; ++i) {
        box.left = std::min(box.left, p[i].x);
        box.top = std::min(box.top, p[i].y);
        box.right = std::max(box.right, p[i].x);
        box.bottom = std::max(box.bottom, p[i].y);
    }
    return box.inset(-Rope::kMarginPx, -Rope::kMarginPx);
}

// Some segment, its box widened by the margin, meets the area.
bool segmentsMeet(const CPoint* p, int count, const CRect& area) {
    // Tested segment by segment: the box of a whole sagging rope also covers the empty space under
    // its chord, and an area there needs no drawing.
    for (int k = 0; k + 1 < count; ++k) {
        if (boxOf(p + k, 2).rectOverlap(area)) return true;
    }
    return false;
}

bool boxesTouch(const CPoint& a1, const CPoint& a2, const CPoint& b1, const CPoint& b2) {
    // Compares bounding boxes, not the lines themselves, and boxes that only share an edge count
    // as touching.
    return std::min(a1.x, a2.x) <= std::max(b1.x, b2.x) && std::min(b1.x, b2.x) <= std::max(a1.x, a2.x) &&
           std::min(a1.y, a2.y) <= std::max(b1.y, b2.y) && std::min(b1.y, b2.y) <= std::max(a1.y, a2.y);
}

bool segmentReaches(const CPoint& a, const CPoint& b, int x, int y) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double reach = Rope::kReachPx;
    // Both ends on one pixel: a square around it stands in for the line, and the divisions below
    // never see a zero length.
    if (dx == 0.0 && dy == 0.0) return std::abs(x - a.x) < reach && std::abs(y - a.y) < reach;
    if (std::abs(dx) > std::abs(dy)) {
        if (x < std::min(a.x, b.x) - reach || x > std::max(a.x, b.x) + reach) return false;
        // The distance is taken straight up or down, not at right angles to the line. From (0, 0)
        // to (10, 5) the line is at y = 2 for x = 4, so (4, 5) is 3 away and hits, while (4, 6) is
        // 4 away and misses.
        return std::abs((x - a.x) / dx * dy + a.y - y) < reach;
    }
    if (y < std::min(a.y, b.y) - reach || y > std::max(a.y, b.y) + reach) return false;
    return std::abs((y - a.y) / dy * dx + a.x - x) < reach;
}

}  // namespace

Rope::Rope(double x1, double y1, double x2, double y2, CablePhysics* p, ACableInput* jack)
    : input(jack), physics(p) {
    constexpr double half = (kNodes - 1) * 0.5;
    // The mass is read once, here; a later change of nodeMass does not reach a rope that already
    // exists.
    const double mass = physics ? physics->nodeMass : 0.01;
    for (int i = 0; i < kNodes; ++i) {
        RopeNode& n = nodes[static_cast<std::size_t>(i)];
        const double t = i * (1.0 / (kNodes - 1));
        n.x = x1 + (x2 - x1) * t;
        n.y = y1 + (y2 - y1) * t;
        // Runs from 1 at the first node to -1 at the last. Node 8 has 11.5 / 19.5 = 0.59, which
        // gives a depth of about 40.4.
        const double l = (half - i) / half;
        // A half circle: nothing at the ends, the most in the middle.
        n.depth = kMaxDepth * std::sqrt(std::max(0.0, 1.0 - l * l));
        n.mass = mass;
        n.inverseMass = mass > kMinMass ? 1.0 / mass : 0.0;
        n.movable = i > 0 && i < kNodes - 1;
    }
    updateEndDistance();
}

bool Rope::matches(int x1, int y1, int x2, int y2) const {
    const RopeNode& a = nodes.front();
    const RopeNode& b = nodes.back();
    // Exact comparison works on these doubles because moveStart and moveEnd store whole numbers
    // and no physics step touches the end nodes.
    return (a.x == x1 && a.y == y1 && b.x == x2 && b.y == y2) ||
           (a.x == x2 && a.y == y2 && b.x == x1 && b.y == y1);
}

void Rope::updateEndDistance() {
    // Kept as a field, so whatever moves an end node must call this afterwards; drawsAbove falls
    // back on it.
    endDistance = std::hypot(nodes.back().x - nodes.front().x, nodes.back().y - nodes.front().y);
}

void Rope::step(int64_t nowMs) {
    const int64_t elapsed = nowMs - lastStepMs;
    lastStepMs = nowMs;
    if (!physics) return;
    // 35 ms gives 3 iterations and the remaining 5 ms are dropped. A clock that stood still or ran
    // backwards still gives 1. As lastStepMs starts at 0, a first step at 1000 ms or later runs
    // the full 100.
    const int64_t iterations = std::clamp<int64_t>(elapsed / kMsPerIteration, 1, kMaxIterations);
    for (int64_t i = 0; i < iterations; ++i) {
        forcePass();
        forcePass();
        integrate();
    }
}

// Changes velocities only. The spring forces depend on positions, which stay put during a pass, so
// the order of the nodes does not matter; the second pass of an iteration differs from the first
// through the damping of the new velocity.
void Rope::forcePass() {
    const CablePhysics& p = *physics;
    const double tension = p.getTension();
    const double gravity = p.gravity;
    const double damping = p.damping;
    const double dt = p.timeStep;
    // The cable being dragged is exempt, or the pointer holding its end would also push it away.
    const bool pushed = p.newton && !dragging;
    const double radius = p.repulsionRadius;
    const double radiusSquared = radius * radius;
    for (int i = 0; i < kNodes; ++i) {
        RopeNode& n = nodes[static_cast<std::size_t>(i)];
        if (!n.movable) continue;
        double fx = n.forceX;
        double fy = n.forceY;
        if (i > 0) {
            fx += (nodes[static_cast<std::size_t>(i - 1)].x - n.x) * tension;
            fy += (nodes[static_cast<std::size_t>(i - 1)].y - n.y) * tension;
        }
        if (i < kNodes - 1) {
            fx += (nodes[static_cast<std::size_t>(i + 1)].x - n.x) * tension;
            fy += (nodes[static_cast<std::size_t>(i + 1)].y - n.y) * tension;
        }
        fx -= damping * n.velocityX;
        fy -= damping * n.velocityY;
        // Screen y grows downwards.
        fy += n.gravityFactor * gravity * n.mass;
        if (pushed) {
            const double reach = n.depth * p.projectionFactor;
            // The deeper a node hangs, the further its apparent position moves away from the
            // projection centre; at the ends the depth is 0 and the position is the plain one.
            const double gx = n.x + (n.x - p.projectionCentreX) * reach - p.mouseX;
            const double gy = n.y + (n.y - p.projectionCentreY) * reach - p.mouseY;
            const double d2 = gx * gx + gy * gy;
            if (d2 < radiusSquared && d2 > kMinDistanceSquared) {
                const double d = std::sqrt(d2);
                // The push fades linearly to nothing at the radius: with a radius of 40, a node 10
                // away gets 0.75 of the strength. Dividing by d turns (gx, gy) into a pure
                // direction. A radius of 0 fails the test above, so it never divides here.
                const double k = (1.0 - d / radius) * p.repulsionStrength / d;
                fx += gx * k;
                fy += gy * k;
            }
        }
        // The grouping matters: cancelling the two kTiny terms against each other would bring the
        // denormal numbers back.
        n.velocityX = ((n.inverseMass * fx * dt + kTiny) + n.velocityX) - kTiny;
        n.velocityY = ((n.inverseMass * fy * dt + kTiny) + n.velocityY) - kTiny;
    }
}

void Rope::integrate() {
    const double dt = physics->timeStep;
    for (RopeNode& n : nodes) {
        // Cleared only now because both force passes read the same added forces; the pinned ends
        // are cleared too, before they are skipped.
        n.forceX = 0.0;
        n.forceY = 0.0;
        if (!n.movable) continue;
        n.x = ((dt * n.velocityX + kTiny) + n.x) - kTiny;
        n.y = ((dt * n.velocityY + kTiny) + n.y) - kTiny;
    }
}

void Rope::moveEnd(int x, int y) {
    RopeNode& last = nodes.back();
    const int dx = wholeDifference(x, last.x);
    const int dy = wholeDifference(y, last.y);
    // Inner nodes follow in proportion, so the rope stretches and then swings.
    for (int i = 1; i < kNodes - 1; ++i) {
        RopeNode& n = nodes[static_cast<std::size_t>(i)];
        // Integer division drops the fraction: for dx = 10 node 20 moves 200 / 39 = 5 pixels and
        // node 3 none. A move of one pixel shifts only the end itself and leaves the rest to the
        // springs.
        n.x += static_cast<int64_t>(i) * dx / (kNodes - 1);
        n.y += static_cast<int64_t>(i) * dy / (kNodes - 1);
    }
    last.x = x;
    last.y = y;
    updateEndDistance();
}

void Rope::moveStart(int x, int y) {
    // Unlike moveEnd this carries no inner nodes along; the springs pull them after it in the next
    // steps.
    nodes.front().x = x;
    nodes.front().y = y;
    updateEndDistance();
}

void Rope::push(double dx, double dy) {
    // An infinity or NaN in one position would spread along the springs to the neighbouring nodes
    // and stay there.
    if (!std::isfinite(dx) || !std::isfinite(dy)) return;
    for (int i = 1; i < kNodes - 1; ++i) {
        // Node 20 has c = 0 and takes the whole push; node 1 has c = -19 / 39.5 and still takes
        // about 0.77 of it.
        const double c = (i - kNodes * 0.5) / (kNodes - 0.5);
        RopeNode& n = nodes[static_cast<std::size_t>(i)];
        n.x += (1.0 - c * c) * dx;
        n.y += (1.0 - c * c) * dy;
    }
}

void Rope::setColour(int c) {
    if (c == colour) return;
    colour = c;
    // Any other number is remembered, but the shading keeps the base colour it had.
    if (c >= 1 && c <= 5) shading.setBaseColour(kCableColours[c - 1]);
}

std::array<CPoint, Rope::kNodes> Rope::currentPoints() const {
    std::array<CPoint, kNodes> now;
    for (int i = 0; i < kNodes; ++i) {
        const RopeNode& n = nodes[static_cast<std::size_t>(i)];
        now[static_cast<std::size_t>(i)] = CPoint(pixel(n.x), pixel(n.y));
    }
    return now;
}

bool Rope::hasMoved() const {
    if (!drawn) return true;
    // A node resting on a half pixel (a sag of 13.5 pixels is one) trembles by
    // rounding noise around it: only a move past the half pixel by more than
    // that noise counts, or a rope at rest would be redrawn at every idle.
    constexpr double reach = 0.5 + kRestTolerancePx;
    for (int i = 0; i < kNodes; ++i) {
        const RopeNode& n = nodes[static_cast<std::size_t>(i)];
        const CPoint& p = points[static_cast<std::size_t>(i)];
        if (std::abs(n.x - p.x) > reach || std::abs(n.y - p.y) > reach) return true;
    }
    return false;
}

CRect Rope::bounds() const { return drawn ? boxOf(points.data(), kNodes) : CRect(); }

CRect Rope::currentBounds() const {
    const std::array<CPoint, kNodes> now = currentPoints();
    return boxOf(now.data(), kNodes);
}

void Rope::markDrawn() {
    points = currentPoints();
    drawn = true;
}

void Rope::draw(CDrawContext* context, const CRect& area) {
    const std::array<CPoint, kNodes> now = currentPoints();
    const bool meets =
        segmentsMeet(now.data(), kNodes, area) || (drawn && segmentsMeet(points.data(), kNodes, area));
    // A rope that is not painted keeps its old points, so hasMoved goes on reporting the move
    // until some drawing covers it.
    if (!meets) return;
    // Stored before painting, so that hit tests answer for exactly what is on the screen.
    points = now;
    drawn = true;
    shading.draw(context, points.data(), kNodes, selected, !physics || physics->shaded);
}

bool Rope::hitTest(int x, int y) const {
    if (!drawn || kNodes <= 3) return false;
    // The segments at the two jacks are left out: a click there reaches the jack.
    for (int k = 1; k + 1 < kNodes - 1; ++k) {
        if (segmentReaches(points[static_cast<std::size_t>(k)], points[static_cast<std::size_t>(k + 1)], x,
                           y))
            return true;
    }
    return false;
}

int Rope::depthAt(int i) const { return static_cast<int>(nodes[static_cast<std::size_t>(i)].depth); }

bool Rope::drawsAbove(const Rope& other) const {
    // The chords are 0-8, 8-16, 16-24 and 24-32, taken at the points last drawn.
    for (int i = 0; i < kNodes - 9; i += kDepthStride) {
        const CPoint& a1 = points[static_cast<std::size_t>(i)];
        const CPoint& a2 = points[static_cast<std::size_t>(i + kDepthStride)];
        for (int j = 0; j < kNodes - 9; j += kDepthStride) {
            const CPoint& b1 = other.points[static_cast<std::size_t>(j)];
            const CPoint& b2 = other.points[static_cast<std::size_t>(j + kDepthStride)];
            if (!boxesTouch(a1, a2, b1, b2)) continue;
            // The rope crossing with its deeper-hanging part lies above.
            return depthAt(i) + depthAt(i + kDepthStride) >=
                   other.depthAt(j) + other.depthAt(j + kDepthStride);
        }
    }
    // Without a touching pair the rope whose ends are further apart goes on top.
    return endDistance / (kNodes - 1) > other.endDistance / (kNodes - 1);
}

}  // namespace ostinar
