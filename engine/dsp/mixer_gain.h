#pragma once
// The gain stage of one mixer channel for one voice over one block.
//
//   y[i] = g[i] * x[i],   g[i] = g[i-1] - (g[i-1] - T[i]) * k      (one-pole glide, k per sample)
//
// with the target T:
//   no AM source              T = L
//   linear AM response        T = (A * m + 1) / 2 * L               (m = -1/A mutes, m = 0 halves)
//   exponential AM response   T = 10^(2 * A * m) * L                (2 * A * m held within +/-8)
// where L is the signed channel level and A the channel's AM amount. A control-rate AM source
// gives one target per block from its first sample, and the glide then snaps onto the target once
// within 1e-4 of it, as it does without AM. An audio-rate source glides towards a new target
// every sample.
//
// 10^e is read from the engine's base-10 table over [-3, 3): 10^e = (10^(e/3))^3, so the whole
// bounded exponent range fits the table without a power per sample.
#include <cmath>
#include <cstdint>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/range_table.h"
#include "engine/dsp/saturator.h"

namespace ostinar {

struct MixerGainStage {
    float level = 1.0f;     // L, signed
    float amAmount = 0.0f;  // A
    float coef = 0.0f;      // k
    bool linear = false;
    ScaledRangeLookup exp10;  // 10^x over [-3, 3)

    // Samples and AM values beyond this (infinities too) are clamped and NaN reads as 0, so every
    // product stays finite.
    static constexpr float kInputLimit = 1.0e6f;
    // 2 * A * m is held within +/-8: a full-scale source (+/-1) at the largest amount (4) passes,
    // nothing overflows a float.
    static constexpr float kMaxAmExponent = 8.0f;
    static constexpr float kSnapDistance = 1e-4f;
    static constexpr int32_t kMaxBlockSize = 64;

    // One block: returns the gain at its end. `am` null: no AM source. Where `sum` is given (a
    // block apart from y), the block is added into it as well, in the same pass where it can be.
    float run(float g, const float* x, const float* am, bool amControlRate, float* y, int32_t n,
              float* sum = nullptr) const noexcept;

    // The target of a block without AM (`am` null) or with a control-rate AM source.
    float blockTarget(const float* am) const noexcept {
        if (!am) return level;
        const float m0 = clampFinite(am[0], kInputLimit);
        return linear ? (amAmount * m0 + 1.0f) * 0.5f * level : exponentialGain(m0) * level;
    }
    // Whether gain g is on `target` for the whole block: it snaps there at once, and the block is the
    // samples clamped and scaled by the target (scaleClampedBlock), the gain after it the target.
    static bool holds(float g, float target) noexcept { return std::fabs(g - target) <= kSnapDistance; }

    // 10^(2 * A * m), the exponent bounded.
    float exponentialGain(float m) const noexcept {
        // 10^e = (10^(e/3))^3, e/3 within +/-8/3.
        const float t = exp10(exponentThird(m));
        return t * t * t;
    }

    // e / 3 for e = 2 * A * m held within +/-kMaxAmExponent.
    float exponentThird(float m) const noexcept {
        return boundedExponent(2.0f * amAmount * clampFinite(m, kInputLimit)) * (1.0f / 3.0f);
    }
    static float boundedExponent(float e) noexcept {
        return e > kMaxAmExponent ? kMaxAmExponent : (e < -kMaxAmExponent ? -kMaxAmExponent : e);
    }
};

// The glide towards a new target every sample, g[i] = g[i-1] (1 - k) + T[i] k: the products
// T[i] k in `steps` become the gains g[i]. Four samples per step: each g of the four is reached
// from the g before the step, so the chain from step to step is one product and one sum instead of
// four of each. T is one voice's float or a vector of voices, each lane by the same operations.
template <typename T>
OSTINAR_LANE_BODY void glideGains(T& g, float keep, T* steps, int32_t n) {
    const float keep2 = keep * keep, keep3 = keep2 * keep, keep4 = keep2 * keep2;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const T c0 = steps[i];
        const T c1 = c0 * keep + steps[i + 1];
        const T c2 = c1 * keep + steps[i + 2];
        const T c3 = c2 * keep + steps[i + 3];
        steps[i] = g * keep + c0;
        steps[i + 1] = g * keep2 + c1;
        steps[i + 2] = g * keep3 + c2;
        g = g * keep4 + c3;
        steps[i + 3] = g;
    }
    for (; i < n; ++i) {
        g = g * keep + steps[i];
        steps[i] = g;
    }
}

}  // namespace ostinar
