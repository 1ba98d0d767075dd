#pragma once
// Voices' rows of samples to and from the lanes of one group of eight, sample by sample, through
// 8 x 8 transposes (engine/dsp/wide_kernel.h); for lane kernels that keep one voice in each lane.
// `lanes` holds one row of eight floats a sample, `stride` floats apart (several groups may
// interleave their rows).
#include <cstdint>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar::wide {

// Eight samples at a time, the rest one by one.
OSTINAR_LANE_BODY void rowsToLanes(const float* const (&rows)[kWidth], float* lanes, int32_t stride,
                                   int32_t length) {
    int32_t i = 0;
    for (; i + kWidth <= length; i += kWidth) {
        Floats r[kWidth];
        for (int j = 0; j < kWidth; ++j) loadLanes(r[j], rows[j] + i);
        transpose(r);
        for (int j = 0; j < kWidth; ++j) storeLanes(lanes + (i + j) * stride, r[j]);
    }
    for (; i < length; ++i)
        for (int j = 0; j < kWidth; ++j) lanes[i * stride + j] = rows[j][i];
}

OSTINAR_LANE_BODY void lanesToRows(const float* lanes, int32_t stride, float* const (&rows)[kWidth],
                                   int32_t length) {
    int32_t i = 0;
    for (; i + kWidth <= length; i += kWidth) {
        Floats r[kWidth];
        for (int j = 0; j < kWidth; ++j) loadLanes(r[j], lanes + (i + j) * stride);
        transpose(r);
        for (int j = 0; j < kWidth; ++j) storeLanes(rows[j] + i, r[j]);
    }
    for (; i < length; ++i)
        for (int j = 0; j < kWidth; ++j) rows[j][i] = lanes[i * stride + j];
}

}  // namespace ostinar::wide
