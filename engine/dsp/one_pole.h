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

// The same for a time constant in milliseconds, as the panel gives it; 1 (the value jumps at
// once) when the time is 0, negative or not a number, so no setting can stall or blow up a glide.
inline float onePoleCoefficientMs(float timeMs, double samplesPerMs, double steps = 1.0) {
    const double samples = static_cast<double>(timeMs) * samplesPerMs;
    return samples > 0.0 ? onePoleCoefficient(samples, steps) : 1.0f;
}

// flushTiny leaves every value of at least this magnitude as it is: kTinyGuard is below a quarter
// of the spacing of floats there. A smaller value may change (zero's sign included).
inline constexpr float kFlushTinyKeeps = 0x1p-58f;

inline float flushTiny(float x) {
    x += kTinyGuard;
    x -= kTinyGuard;
    return x;
}

// One smoothing step toward `target`.
inline float glideStep(float value, float target, float coefficient) {
    return value - (value - target) * coefficient;
}

// One smoothing step toward `target`, kept out of the subnormal range.
inline float glideToward(float value, float target, float coefficient) {
    return flushTiny(glideStep(value, target, coefficient));
}

}  // namespace ostinar
