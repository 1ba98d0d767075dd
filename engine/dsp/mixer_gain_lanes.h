#pragma once
// The gain stage of one mixer channel for the voices whose AM source runs at audio rate, eight
// voices side by side (engine/dsp/lane_dispatch.h). One voice at a time the glide is a chain from
// sample to sample; across voices it is not, so each step of the chain is one vector operation.
// Each lane does the voice's arithmetic of MixerGainStage::run in its order, so the samples and
// the gains equal those of the voices run one after the other. Without AVX2 (or with the wide
// build turned off) the voices do run one after the other.
#include <cstdint>

#include "engine/dsp/mixer_gain.h"
#include "engine/engine_constants.h"

namespace ostinar {

// Up to kVoiceSlots voices of one channel: their samples, audio-rate AM values and blocks out
// (n samples each), and the gain before the block, which the run replaces with the gain after it.
// Only the first `count` entries are ever read, so the rest are left as they are: the mixer sets up
// a run for every channel at every block.
struct MixerGainLaneRun {
    int count = 0;
    const float* x[kVoiceSlots];
    const float* am[kVoiceSlots];
    float* y[kVoiceSlots];
    float gain[kVoiceSlots];

    void add(const float* in, const float* mod, float* out, float g) {
        x[count] = in;
        am[count] = mod;
        y[count] = out;
        gain[count] = g;
        ++count;
    }
};

// For every voice of the run: gain = stage.run(gain, x, am, false, y, n).
void runMixerGainLanes(const MixerGainStage& stage, MixerGainLaneRun& run, int32_t n) noexcept;

}  // namespace ostinar
