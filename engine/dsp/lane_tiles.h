#pragma once
// Voices' rows of samples turned about into lanes and back, eight voices to a group: four samples
// of each voice become four rows of eight lanes, one row per sample. Only 128-bit shuffles are
// used, which the baseline and the wide build both have as single instructions
// (engine/dsp/lane_dispatch.h), and a block of 44 samples is eleven tiles with nothing left over.
// Kernels either turn tiles about inside their sample loop (loadTile, storeTile) or move whole
// blocks into rows of lanes first (rowsToLanes, lanesToRows). Pointers are to each voice's samples.
#include <cstdint>
#include <cstring>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar::wide {

constexpr int kTile = 4;  // samples turned about at once
using Quad = float __attribute__((vector_size(kTile * sizeof(float))));
using TileRows = Floats[kTile];

// Four rows of four values turned about: value j of row l ends as value l of row j.
OSTINAR_LANE_BODY void transpose(Quad& a, Quad& b, Quad& c, Quad& d) {
    const Quad t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Quad t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Quad t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Quad t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    c = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Samples i..i+3 of the eight voices become one row of eight lanes per sample.
OSTINAR_LANE_BODY void loadTile(const float* const* p, int i, TileRows& rows) {
    Quad q[kWidth];
    for (int l = 0; l < kWidth; ++l) std::memcpy(&q[l], p[l] + i, sizeof(Quad));
    transpose(q[0], q[1], q[2], q[3]);
    transpose(q[4], q[5], q[6], q[7]);
    for (int j = 0; j < kTile; ++j)
        rows[j] = __builtin_shufflevector(q[j], q[kTile + j], 0, 1, 2, 3, 4, 5, 6, 7);
}

// One row of eight lanes per sample back to samples i..i+3 of the eight voices.
OSTINAR_LANE_BODY void storeTile(float* const* p, int i, const TileRows& rows) {
    Quad lo[kTile], hi[kTile];
    for (int j = 0; j < kTile; ++j) {
        lo[j] = __builtin_shufflevector(rows[j], rows[j], 0, 1, 2, 3);
        hi[j] = __builtin_shufflevector(rows[j], rows[j], 4, 5, 6, 7);
    }
    transpose(lo[0], lo[1], lo[2], lo[3]);
    transpose(hi[0], hi[1], hi[2], hi[3]);
    for (int l = 0; l < kTile; ++l) {
        std::memcpy(p[l] + i, &lo[l], sizeof(Quad));
        std::memcpy(p[kTile + l] + i, &hi[l], sizeof(Quad));
    }
}

// The last m < 4 samples one value at a time.
OSTINAR_LANE_BODY void loadRest(const float* const* p, int i, int m, TileRows& rows) {
    for (int j = 0; j < m; ++j)
        for (int l = 0; l < kWidth; ++l) rows[j][l] = p[l][i + j];
}

OSTINAR_LANE_BODY void storeRest(float* const* p, int i, int m, const TileRows& rows) {
    for (int j = 0; j < m; ++j)
        for (int l = 0; l < kWidth; ++l) p[l][i + j] = rows[j][l];
}

// A block of eight voices' rows into lanes: `lanes` holds one row of eight floats a sample, `stride`
// floats apart (several groups may interleave their rows).
OSTINAR_LANE_BODY void rowsToLanes(const float* const (&rows)[kWidth], float* lanes, int32_t stride,
                                   int32_t length) {
    TileRows t;
    int32_t i = 0;
    for (; i + kTile <= length; i += kTile) {
        loadTile(rows, i, t);
        for (int j = 0; j < kTile; ++j) storeLanes(lanes + (i + j) * stride, t[j]);
    }
    loadRest(rows, i, length - i, t);
    for (int j = 0; j < length - i; ++j) storeLanes(lanes + (i + j) * stride, t[j]);
}

OSTINAR_LANE_BODY void lanesToRows(const float* lanes, int32_t stride, float* const (&rows)[kWidth],
                                   int32_t length) {
    TileRows t;
    int32_t i = 0;
    for (; i + kTile <= length; i += kTile) {
        for (int j = 0; j < kTile; ++j) loadLanes(t[j], lanes + (i + j) * stride);
        storeTile(rows, i, t);
    }
    for (int j = 0; j < length - i; ++j) loadLanes(t[j], lanes + (i + j) * stride);
    storeRest(rows, i, length - i, t);
}

}  // namespace ostinar::wide
