// The settings every rope of a cable view shares: the spring-and-mass model,
// the pointer's push, the projection the push works through and the drawing
// quality. Plain values with their setters; the ropes read them at every step.
#pragma once

#include <cmath>

namespace ostinar {

class CablePhysics {
public:
    static constexpr double kDefaultTension = 10.0;
    // The two velocity passes per step make the springs unstable past
    // node mass / (2 step^2) (50 with the values below); the toolbar offers
    // 2.5 .. 20, and a tension from anywhere else is held below the limit.
    static constexpr double kMaxTension = 40.0;

    double gravity = 100.0;
    double damping = 0.02;
    double timeStep = 0.01;
    double nodeMass = 0.01;
    bool newton = true;
    double mouseX = -40.0;
    double mouseY = -40.0;
    double repulsionStrength = 30.0;
    double repulsionRadius = 50.0;
    double projectionFactor = 0.0;
    double projectionCentreX = 0.0;
    double projectionCentreY = 0.0;
    bool shaded = true;

    double getTension() const { return tension; }
    // A tension that is not finite or not positive is refused: it would leave
    // the ropes without a restoring force, or with an undefined one.
    void setTension(double t) {
        if (!std::isfinite(t) || t <= 0.0) return;
        tension = t < kMaxTension ? t : kMaxTension;
    }
    void setNewtonMode(bool on) { newton = on; }
    void setMouse(int x, int y) {
        mouseX = x;
        mouseY = y;
    }
    void setProjection(int centreX, int centreY, double factor) {
        projectionCentreX = centreX;
        projectionCentreY = centreY;
        projectionFactor = std::isfinite(factor) ? factor : 0.0;
    }

private:
    double tension = kDefaultTension;
};

}  // namespace ostinar
