#pragma once
// One-pole smoothing, the engine's only smoother: y <- y - (y - target) c per
// step. With c = 1 - e^(-steps / T), y covers 63% of a held step in T samples
// whatever the number of samples a step stands for.
//
// Recursions whose state can decay toward zero add and take away a tiny
// constant (flushTiny): the state then becomes exactly 0 instead of running
// through subnormals on hosts that leave denormals on.
#include <cmath>

namespace ostinar {

inline constexpr float kTinyGuard = 1e-25f;

// c for a time constant of `timeConstantSamples`, applied once per `steps` samples.
inline float onePoleCoefficient(double timeConstantSamples, double steps = 1.0) {
    return static_cast<float>(1.0 - std::exp(-steps / timeConstantSamples));
}

inline float flushTiny(float x) {
    x += kTinyGuard;
    x -= kTinyGuard;
    return x;
}

// One smoothing step toward `target`.
inline float glideStep(float value, float target, float coefficient) { return value - (value - target) * coefficient; }

// One smoothing step toward `target`, kept out of the subnormal range.
inline float glideToward(float value, float target, float coefficient) {
    return flushTiny(glideStep(value, target, coefficient));
}

}  // namespace ostinar
