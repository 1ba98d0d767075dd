#include "engine/dsp/mixer_gain.h"

#include <cmath>

#include "engine/dsp/one_pole.h"

namespace ostinar {

namespace {

// Glides g towards a fixed target and snaps onto it once within kSnapDistance.
inline float glideTo(float g, float target, float k, const float* x, float* y, int32_t n) noexcept {
    constexpr float kLimit = MixerGainStage::kInputLimit;
    if (std::fabs(g - target) > MixerGainStage::kSnapDistance) {
        for (int32_t i = 0; i < n; ++i) {
            g = glideStep(g, target, k);
            y[i] = g * clampFinite(x[i], kLimit);
        }
        return g;
    }
    for (int32_t i = 0; i < n; ++i) y[i] = target * clampFinite(x[i], kLimit);
    return target;
}

// The glide towards a new target every sample, g[i] = g[i-1] (1 - k) + T[i] k, given the products
// T[i] k. Four samples per step: each g of the four is reached from the g before the step, so the
// chain from step to step is one product and one sum instead of four of each.
// The samples x come clamped.
float glideThrough(float g, float keep, const float* step, const float* x, float* y, int32_t n) noexcept {
    const float keep2 = keep * keep, keep3 = keep2 * keep, keep4 = keep2 * keep2;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const float c0 = step[i];
        const float c1 = c0 * keep + step[i + 1];
        const float c2 = c1 * keep + step[i + 2];
        const float c3 = c2 * keep + step[i + 3];
        y[i] = (g * keep + c0) * x[i];
        y[i + 1] = (g * keep2 + c1) * x[i + 1];
        y[i + 2] = (g * keep3 + c2) * x[i + 2];
        g = g * keep4 + c3;
        y[i + 3] = g * x[i + 3];
    }
    for (; i < n; ++i) {
        g = g * keep + step[i];
        y[i] = g * x[i];
    }
    // A gain gliding to 0 never lingers in the subnormal range.
    return flushTiny(g);
}

}  // namespace

float MixerGainStage::run(float g, const float* x, const float* am, bool amControlRate, float* y,
                          int32_t n) const noexcept {
    const float k = coef;
    const float L = level;
    if (!am) return glideTo(g, L, k, x, y, n);
    if (amControlRate) {
        const float m0 = clampFinite(am[0], kInputLimit);
        const float target = linear ? (amAmount * m0 + 1.0f) * 0.5f * L : exponentialGain(m0) * L;
        return glideTo(g, target, k, x, y, n);
    }
    // Samples and AM values clamped, targets and exponentials a block at a time, each value by
    // the same operations as one at a time.
    if (n > kMaxBlockSize) n = kMaxBlockSize;
    float step[kMaxBlockSize], clampedX[kMaxBlockSize], clampedAm[kMaxBlockSize];
    clampFiniteBlock(x, kInputLimit, clampedX, n);
    clampFiniteBlock(am, kInputLimit, clampedAm, n);
    if (linear) {
        const float A = amAmount, scaled = 0.5f * L * k;
        for (int32_t i = 0; i < n; ++i) step[i] = (clampedAm[i] * A + 1.0f) * scaled;
    } else {
        const float scaled = L * k, twiceAmount = 2.0f * amAmount;
        float third[kMaxBlockSize];
        for (int32_t i = 0; i < n; ++i)
            third[i] = boundedExponent(twiceAmount * clampedAm[i]) * (1.0f / 3.0f);
        exp10.readBlock(third, step, n);
        for (int32_t i = 0; i < n; ++i) step[i] = step[i] * step[i] * step[i] * scaled;
    }
    return glideThrough(g, 1.0f - k, step, clampedX, y, n);
}

}  // namespace ostinar
