#pragma once
// The noise module's kernels, run side by side over every voice slot (see voice_lanes.h). Single
// precision: the pink sections' poles and the one-poles' coefficients keep
// their responses well inside float's resolution at audio rates.
#include <cstdint>

#include "engine/dsp/voice_lanes.h"

namespace ostinar {

inline constexpr int kPinkSections = 7;
using WhiteLaneState = uint32_t[1][kVoiceLanes];
using PinkLaneState = float[kPinkSections][kVoiceLanes];
using LowPassLaneState = float[1][kVoiceLanes];
using HighPassLaneState = float[2][kVoiceLanes];  // output, previous input

// A generator state per lane, distinct for every (stream, lane) and never 0.
void seedWhiteLanes(WhiteLaneState& state, uint32_t stream);

// n <= kLaneChunk samples per lane of sin(pi/2 u), u uniform in [-1, 1) from a xorshift
// generator: the arcsine density of a phase taken uniformly, so mean 0, RMS 1/sqrt(2) and no
// correlation from one sample to the next or between lanes.
void runWhiteLanes(WhiteLaneState& state, LaneBlock& out, int n);

// -3 dB per octave from white: six one-pole sections plus a one-sample delay and the direct
// path, summed and scaled by 1/4.
void runPinkLanes(PinkLaneState& state, const LaneBlock& white, LaneBlock& out, int n);

// y <- x - (x - y) c
void runLowPassLanes(LowPassLaneState& state, float c, const LaneBlock& in, LaneBlock& out, int n);

// y <- (y + x - xPrevious) c
void runHighPassLanes(HighPassLaneState& state, float c, const LaneBlock& in, LaneBlock& out, int n);

}  // namespace ostinar
