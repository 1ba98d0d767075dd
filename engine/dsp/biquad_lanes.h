#pragma once
// Gliding biquads of several voices side by side (engine/dsp/lane_dispatch.h): eight voices in the
// lanes of one group, each lane doing what runGlidingBiquad (engine/dsp/biquad.h) does for its voice,
// in the same order and the same double precision, so the outputs and memories are the same to the
// bit.
#include <cstdint>

#include "engine/dsp/biquad.h"

namespace ostinar {

// One voice's block: its coefficients (glided in place toward the target), its memories, and its
// samples (in and out may be the same buffer).
struct BiquadLaneVoice {
    BiquadCoefficients* current = nullptr;
    const BiquadCoefficients* target = nullptr;
    BiquadMemory* memory = nullptr;
    const float* in = nullptr;
    float* out = nullptr;
    // Set by the run: some output sample of the block is infinite or NaN.
    bool nonFinite = false;
};

// n samples of each of count voices, every coefficient gliding by `glide` a sample. The voices'
// blocks lie apart, except that a voice's in and out may be the same.
void runGlidingBiquads(BiquadLaneVoice* voices, int32_t count, double glide, int32_t n);

}  // namespace ostinar
