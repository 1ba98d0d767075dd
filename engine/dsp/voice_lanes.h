#pragma once
// Voice slots side by side: state is one lane per slot and scratch blocks are sample-major
// ([sample][lane]), so every step of a recursion is a loop over independent lanes that the
// compiler turns into vector code, while the recursion itself stays serial in time. The scatter and
// gather move lanes to and from the voices' own sample buffers.
#include <cstdint>

#include "engine/engine_constants.h"

namespace ostinar {

inline constexpr int kVoiceLanes = kVoiceSlots;
inline constexpr int kLaneChunk = 16;  // samples per scratch block
using LaneBlock = float[kLaneChunk][kVoiceLanes];

// Lane l of a block to and from voice l's buffer at [start, start + n); a null buffer is skipped
// on the way out and reads as silence on the way in.
void scatterLanes(const LaneBlock& block, float* const (&to)[kVoiceLanes], int32_t start, int n);
void gatherLanes(const float* const (&from)[kVoiceLanes], int32_t start, int n, LaneBlock& block);

// A value per lane held over a whole block: voice l's buffer, which points at the block with
// `history` samples of the block before it in front, first keeps the last `history` samples of the
// block there, then takes n copies of values[l]; null buffers are skipped.
void fillLaneBlocks(const float (&values)[kVoiceLanes], float* const (&blocks)[kVoiceLanes], int32_t history,
                    int32_t n);

// Puts back the lanes that were not meant to move since `before` was taken.
template <typename T, int kRows>
void keepStillLanes(T (&state)[kRows][kVoiceLanes], const T (&before)[kRows][kVoiceLanes],
                    const bool (&moving)[kVoiceLanes]) {
    for (int r = 0; r < kRows; ++r)
        for (int l = 0; l < kVoiceLanes; ++l)
            if (!moving[l]) state[r][l] = before[r][l];
}

}  // namespace ostinar
