#pragma once
// The frequency of eight oscillator lanes at every sample of a block, as rows of eight
// (rows[n][l]): for a lane modulated at audio rate its base frequency times 16^x of the exponential
// FM plus the linear FM in 10 kHz units, sample by sample; for any other lane its block frequency.
#include "engine/dsp/range_table.h"
#include "engine/engine_constants.h"

namespace ostinar {

struct FmRowsLane {
    const float* expFm = nullptr;  // null: the lane holds its block frequency
    const float* linFm = nullptr;
    float baseFrequency = 1.0f;
    float blockFrequency = 1.0f;
};

inline constexpr int kFmRowsLanes = 8;
inline constexpr float kLinearFmHzPerUnit = 10000.0f;

// The lanes' rows for samples 0 to kBlockSize - 1; exp16 is the 16^x table's lookup (two entries
// or more).
void fillFrequencyRows(const ScaledRangeLookup& exp16, const FmRowsLane (&lanes)[kFmRowsLanes],
                       float (*rows)[kFmRowsLanes]);

}  // namespace ostinar
