// One drawn patch cable: a chain of 40 point masses joined by springs of zero
// rest length, its two end nodes pinned to the jack centres, hanging under
// gravity and pushed away by the pointer. Integrated in real time: one
// semi-implicit Euler iteration (two velocity passes, then positions) per
// 10 ms of wall time, at least one and at most 100 per step, so a stalled
// editor does not freeze while it catches up.
//
// A node hanging in the middle of the cable counts as closer to the viewer
// (its depth, 0 at the ends, 50 in the middle); the pointer's push acts on
// the node's position projected by that depth. Depths also decide which of
// two crossing cables lies above.
//
// Drawing and hit testing use the whole-pixel points of the last drawing.
#pragma once

#include <array>
#include <cstdint>

#include "gui/toolkit/rope_shading.h"
#include "platform/widgetkit/geometry.h"

namespace ostinar {

class ACableInput;
class CablePhysics;
class CDrawContext;

struct RopeNode {
    double forceX = 0.0;  // forces added between passes; cleared at every integration
    double forceY = 0.0;
    double gravityFactor = 1.0;
    double x = 0.0;
    double y = 0.0;
    double depth = 0.0;
    double velocityX = 0.0;
    double velocityY = 0.0;
    double mass = 0.0;
    double inverseMass = 0.0;
    bool movable = true;
};

class Rope {
public:
    static constexpr int kNodes = 40;
    static constexpr double kMaxDepth = 50.0;
    static constexpr int64_t kMsPerIteration = 10;
    static constexpr int64_t kMaxIterations = 100;
    // Bounds and hit tests reach this far beyond the points.
    static constexpr int kMarginPx = 5;
    static constexpr int kReachPx = 4;

    // From (x1, y1), the first end, to (x2, y2), the far end.
    Rope(double x1, double y1, double x2, double y2, CablePhysics* physics, ACableInput* input);

    // Its ends lie exactly at the two points, in either order.
    bool matches(int x1, int y1, int x2, int y2) const;
    void step(int64_t nowMs);
    void moveEnd(int x, int y);
    void moveStart(int x, int y);
    void push(double dx, double dy);
    void setColour(int colour);
    int getColour() const { return colour; }
    void setDragging(bool state) { dragging = state; }
    bool isDragging() const { return dragging; }
    void setSelected(bool state) { selected = state; }
    bool isSelected() const { return selected; }
    void setInUse(bool state) { inUse = state; }
    bool isInUse() const { return inUse; }
    ACableInput* getInput() const { return input; }
    void setInput(ACableInput* jack) { input = jack; }

    // Some node has left the pixel it was last drawn at.
    bool hasMoved() const;
    // The last drawing's points, and the nodes' positions now, each widened
    // by kMarginPx; the first is empty before the first drawing.
    CRect bounds() const;
    CRect currentBounds() const;
    bool hitTest(int x, int y) const;
    // Draws the rope when the area meets it where it was or where it is now,
    // and takes its present place as the last drawing.
    void draw(CDrawContext* context, const CRect& area);
    // Takes the present place as drawn without painting (a hidden rope).
    void markDrawn();
    // Which of two crossing ropes is drawn on top.
    bool drawsAbove(const Rope& other) const;

    const RopeNode& node(int i) const { return nodes[static_cast<std::size_t>(i)]; }
    const CPoint& point(int i) const { return points[static_cast<std::size_t>(i)]; }
    double getEndDistance() const { return endDistance; }

private:
    void forcePass();
    void integrate();
    void updateEndDistance();
    std::array<CPoint, kNodes> currentPoints() const;
    int depthAt(int i) const;

    ACableInput* input;
    int64_t lastStepMs = 0;
    bool inUse = true;
    std::array<RopeNode, kNodes> nodes;
    std::array<CPoint, kNodes> points{};
    bool drawn = false;
    RopeShading shading;
    CablePhysics* physics;
    bool dragging = false;
    double endDistance = 0.0;
    int colour = 0;
    bool selected = false;
};

}  // namespace ostinar
