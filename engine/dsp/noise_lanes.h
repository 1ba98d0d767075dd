#pragma once
// The noise module's kernels, run side by side over every voice slot. State is one lane per slot
// and scratch blocks are sample-major ([sample][lane]), so every step of a recursion is a loop
// over independent lanes that the compiler turns into vector code; the recursions themselves stay
// serial in time. Single precision: the pink sections' poles and the one-poles' coefficients keep
// their responses well inside float's resolution at audio rates.
#include <cstdint>

#include "engine/engine_constants.h"

namespace ostinar {

inline constexpr int kNoiseLanes = kVoiceSlots;
inline constexpr int kNoiseChunk = 16;  // samples per scratch block
using NoiseLaneBlock = float[kNoiseChunk][kNoiseLanes];

inline constexpr int kPinkSections = 7;
using WhiteLaneState = uint32_t[1][kNoiseLanes];
using PinkLaneState = float[kPinkSections][kNoiseLanes];
using LowPassLaneState = float[1][kNoiseLanes];
using HighPassLaneState = float[2][kNoiseLanes];  // output, previous input

// A generator state per lane, distinct for every (stream, lane) and never 0.
void seedWhiteLanes(WhiteLaneState& state, uint32_t stream);

// n <= kNoiseChunk samples per lane of sin(pi/2 u), u uniform in [-1, 1) from a xorshift
// generator: the arcsine density of a phase taken uniformly, so mean 0, RMS 1/sqrt(2) and no
// correlation from one sample to the next or between lanes.
void runWhiteLanes(WhiteLaneState& state, NoiseLaneBlock& out, int n);

// -3 dB per octave from white: six one-pole sections plus a one-sample delay and the direct
// path, summed and scaled by 1/4.
void runPinkLanes(PinkLaneState& state, const NoiseLaneBlock& white, NoiseLaneBlock& out, int n);

// y <- x - (x - y) c
void runLowPassLanes(LowPassLaneState& state, float c, const NoiseLaneBlock& in, NoiseLaneBlock& out, int n);

// y <- (y + x - xPrevious) c
void runHighPassLanes(HighPassLaneState& state, float c, const NoiseLaneBlock& in, NoiseLaneBlock& out,
                      int n);

// Lane l of a block to and from voice l's buffer at [start, start + n); a null buffer is skipped
// on the way out and reads as silence on the way in.
void scatterLanes(const NoiseLaneBlock& block, float* const (&to)[kNoiseLanes], int32_t start, int n);
void gatherLanes(const float* const (&from)[kNoiseLanes], int32_t start, int n, NoiseLaneBlock& block);

// Puts back the lanes that were not meant to move since `before` was taken.
template <typename T, int kRows>
void keepStillLanes(T (&state)[kRows][kNoiseLanes], const T (&before)[kRows][kNoiseLanes],
                    const bool (&moving)[kNoiseLanes]) {
    for (int r = 0; r < kRows; ++r)
        for (int l = 0; l < kNoiseLanes; ++l)
            if (!moving[l]) state[r][l] = before[r][l];
}

}  // namespace ostinar
