#pragma once
// The VCA's per-sample loop for many voices at once, eight voice slots side by side
// (engine/dsp/lane_dispatch.h). One voice at a time the DC tracker is a chain from sample to
// sample; across voices it is not, so each step of the chain is one vector operation. Each lane
// does the voice's arithmetic in its order, so the samples and trackers equal those of the voices
// run one after the other.
//
// Per voice and sample (x, env clamped to +/-kInputLimit, NaN read as 0):
//   s   = x * dcGain + s * dcPole, kept out of the subnormal range
//   out = (x - s) * (am * env) * level
// where `am` is the voice's AM gain for that sample; without AM the curve is env alone.
#include <cstdint>

#include "engine/engine_constants.h"

namespace ostinar {

// What every voice of one block shares.
struct VcaLaneSetup {
    float dcPole = 0.0f;
    float dcGain = 0.0f;
    float level = 0.0f;
};

// Up to kVoiceSlots voices of one block: their samples, envelopes, AM gains (null: no AM) and
// blocks out (n samples each), and the DC tracker before the block, which the run replaces with the one after
// it. Only the first `count` entries mean anything.
struct VcaLaneRun {
    int count = 0;
    const float* x[kVoiceSlots];
    const float* env[kVoiceSlots];
    const float* am[kVoiceSlots];
    float* out[kVoiceSlots];
    float dc[kVoiceSlots];

    void add(const float* in, const float* envelope, const float* amGain, float* block, float tracker) {
        x[count] = in;
        env[count] = envelope;
        am[count] = amGain;
        out[count] = block;
        dc[count] = tracker;
        ++count;
    }
};

// The longest block a run takes.
inline constexpr int kVcaLaneMaxBlock = 64;
// Samples and envelope values beyond this (and infinities) are clamped, NaN read as 0, so the DC
// tracker and the outputs stay finite.
inline constexpr float kVcaInputLimit = 1.0e6f;

using VcaLaneKernel = void (*)(const VcaLaneSetup&, VcaLaneRun&, int);

// Every voice of the run, eight side by side, n samples (at most kVcaLaneMaxBlock).
void runVcaLanes(const VcaLaneSetup& setup, VcaLaneRun& run, int n) noexcept;
// The same one voice after the other: what every lane is held to.
void runVcaOneByOne(const VcaLaneSetup& setup, VcaLaneRun& run, int n) noexcept;

}  // namespace ostinar
