#include "engine/dsp/mixer_gain.h"

#include <cmath>

#include "engine/dsp/one_pole.h"

namespace ostinar {

namespace {

constexpr float kLimit = MixerGainStage::kInputLimit;

void addInto(float* sum, const float* y, int32_t n) noexcept {
    if (sum)
        for (int32_t i = 0; i < n; ++i) sum[i] += y[i];
}

// Glides g towards a fixed target and snaps onto it once within kSnapDistance.
inline float glideTo(float g, float target, float k, const float* x, float* y, float* sum,
                     int32_t n) noexcept {
    if (!MixerGainStage::holds(g, target)) {
        for (int32_t i = 0; i < n; ++i) {
            g = glideStep(g, target, k);
            y[i] = g * clampFinite(x[i], kLimit);
        }
        addInto(sum, y, n);
        return g;
    }
    // A steady gain is the usual case of every sounding voice of every channel.
    scaleClampedBlock(x, kLimit, target, y, sum, n);
    return target;
}

// The glide through per-sample targets (glideGains) applied to the clamped samples x.
float glideThrough(float g, float keep, float* step, const float* x, float* y, float* sum,
                   int32_t n) noexcept {
    glideGains(g, keep, step, n);
    for (int32_t i = 0; i < n; ++i) y[i] = step[i] * x[i];
    addInto(sum, y, n);
    // A gain gliding to 0 never lingers in the subnormal range.
    return flushTiny(g);
}

}  // namespace

float MixerGainStage::run(float g, const float* x, const float* am, bool amControlRate, float* y, int32_t n,
                          float* sum) const noexcept {
    const float k = coef;
    const float L = level;
    if (!am || amControlRate) return glideTo(g, blockTarget(am), k, x, y, sum, n);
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
    return glideThrough(g, 1.0f - k, step, clampedX, y, sum, n);
}

}  // namespace ostinar
