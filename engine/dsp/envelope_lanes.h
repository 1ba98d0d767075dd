#pragma once
// The envelope's steady segments for many voices at once: a glide toward a level shared by every
// voice (decay, sustain) and the fall of a release, eight voice slots side by side
// (engine/dsp/lane_dispatch.h). Each lane does what one voice's segment does, in its order, so the
// samples equal those of the voice run alone.
#include <cstdint>

#include "engine/engine_constants.h"

namespace ostinar {

// Up to kVoiceSlots voices of one kind of segment: where each writes its block, its value before
// the block, and what the run hands back. Only the first `count` entries mean anything, and the
// arrays are left unset: the envelopes make three runs for every block, most of them empty.
struct EnvelopeLaneRun {
    int count = 0;
    float* out[kVoiceSlots];
    float start[kVoiceSlots];
    float end[kVoiceSlots];   // the value after the block
    bool below[kVoiceSlots];  // glide: under `level` at some sample; release: fell under the floor

    void add(float* block, float value) {
        out[count] = block;
        start[count] = value;
        ++count;
    }
};

// n samples of x <- x + (target - x) coef; `below` tells whether x < level after any of them.
void glideEnvelopeLanes(EnvelopeLaneRun& run, int n, float target, float coef, float level);
// n samples of x <- x - x coef; the first sample under `floor` also snaps a value within 1e-37 of 0
// to 0, and `below` tells that it came.
void releaseEnvelopeLanes(EnvelopeLaneRun& run, int n, float coef, float floor);

// The same one voice after the other: what every lane is held to.
void glideEnvelopeOneByOne(EnvelopeLaneRun& run, int n, float target, float coef, float level);
void releaseEnvelopeOneByOne(EnvelopeLaneRun& run, int n, float coef, float floor);

}  // namespace ostinar
