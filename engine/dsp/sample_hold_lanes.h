#pragma once
// The sample-and-hold's per-sample work, run side by side over every voice slot (see
// voice_lanes.h). Per sample and lane: a clocked lane counts its phase and, when the count reaches
// the period, takes its input and wraps the phase (to 0 when the period is under one sample); every
// lane glides its output towards the held value, y <- y - (y - held) c.
#include <cstdint>

#include "engine/dsp/voice_lanes.h"

namespace ostinar {

struct SampleHoldLanes {
    float held[kVoiceLanes];
    float current[kVoiceLanes];
    float phase[kVoiceLanes];
    float period[kVoiceLanes];
    int32_t clocked[kVoiceLanes];  // 0: the lane's phase stands and its input is not read
};

// n <= kLaneChunk samples of every lane into `out`; `taken` holds the inputs and may be null when no
// lane is clocked.
void runSampleHoldLanes(SampleHoldLanes& lanes, float c, const LaneBlock* taken, LaneBlock& out, int n);

}  // namespace ostinar
