#include "engine/dsp/voice_lanes.h"

#include <immintrin.h>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar {

namespace {

// Four lanes by four samples at a time through a 4x4 transpose in registers, from sample `from`
// on; the samples past the last whole group of four go one by one.
void scatterFourByFour(const LaneBlock& block, float* const (&to)[kVoiceLanes], int32_t start, int from,
                       int n) {
    const int whole = from + ((n - from) & ~3);
    for (int l = 0; l < kVoiceLanes; l += 4) {
        if (!to[l] && !to[l + 1] && !to[l + 2] && !to[l + 3]) continue;
        for (int i = from; i < whole; i += 4) {
            __m128 r0 = _mm_load_ps(&block[i][l]), r1 = _mm_load_ps(&block[i + 1][l]);
            __m128 r2 = _mm_load_ps(&block[i + 2][l]), r3 = _mm_load_ps(&block[i + 3][l]);
            _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
            const __m128 columns[4] = {r0, r1, r2, r3};
            for (int k = 0; k < 4; ++k)
                if (float* d = to[l + k]) _mm_storeu_ps(d + start + i, columns[k]);
        }
        for (int k = 0; k < 4; ++k)
            if (float* d = to[l + k])
                for (int i = whole; i < n; ++i) d[start + i] = block[i][l + k];
    }
}

void gatherFourByFour(const float* const (&from)[kVoiceLanes], int32_t start, int first, int n,
                      LaneBlock& block) {
    const int whole = first + ((n - first) & ~3);
    for (int l = 0; l < kVoiceLanes; l += 4) {
        for (int i = first; i < whole; i += 4) {
            __m128 r[4];
            for (int k = 0; k < 4; ++k)
                r[k] = from[l + k] ? _mm_loadu_ps(from[l + k] + start + i) : _mm_setzero_ps();
            _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]);
            for (int j = 0; j < 4; ++j) _mm_store_ps(&block[i + j][l], r[j]);
        }
        for (int k = 0; k < 4; ++k)
            for (int i = whole; i < n; ++i) block[i][l + k] = from[l + k] ? from[l + k][start + i] : 0.0f;
    }
}

// The wide build moves eight lanes by eight samples at a time through an 8x8 transpose, and leaves
// the rest of the chunk to the four-by-four path. Pure data movement: the same samples land in the
// same places either way.
OSTINAR_WIDE_TARGET inline void transpose8(__m256 (&r)[8]) {
    __m256 t[8], u[8];
    for (int k = 0; k < 8; k += 2) {
        t[k] = _mm256_unpacklo_ps(r[k], r[k + 1]);
        t[k + 1] = _mm256_unpackhi_ps(r[k], r[k + 1]);
    }
    for (int k = 0; k < 8; k += 4) {
        u[k] = _mm256_shuffle_ps(t[k], t[k + 2], _MM_SHUFFLE(1, 0, 1, 0));
        u[k + 1] = _mm256_shuffle_ps(t[k], t[k + 2], _MM_SHUFFLE(3, 2, 3, 2));
        u[k + 2] = _mm256_shuffle_ps(t[k + 1], t[k + 3], _MM_SHUFFLE(1, 0, 1, 0));
        u[k + 3] = _mm256_shuffle_ps(t[k + 1], t[k + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
    for (int k = 0; k < 4; ++k) {
        r[k] = _mm256_permute2f128_ps(u[k], u[k + 4], 0x20);
        r[k + 4] = _mm256_permute2f128_ps(u[k], u[k + 4], 0x31);
    }
}

// The samples before the returned one are moved.
OSTINAR_WIDE_TARGET int scatterEightByEight(const LaneBlock& block, float* const (&to)[kVoiceLanes],
                                            int32_t start, int n) {
    const int whole = n & ~7;
    for (int l = 0; l < kVoiceLanes; l += 8) {
        bool any = false;
        for (int k = 0; k < 8; ++k) any |= to[l + k] != nullptr;
        if (!any) continue;
        for (int i = 0; i < whole; i += 8) {
            __m256 r[8];
            for (int k = 0; k < 8; ++k) r[k] = _mm256_loadu_ps(&block[i + k][l]);
            transpose8(r);
            for (int k = 0; k < 8; ++k)
                if (float* d = to[l + k]) _mm256_storeu_ps(d + start + i, r[k]);
        }
    }
    return whole;
}

OSTINAR_WIDE_TARGET int gatherEightByEight(const float* const (&from)[kVoiceLanes], int32_t start, int n,
                                           LaneBlock& block) {
    const int whole = n & ~7;
    for (int l = 0; l < kVoiceLanes; l += 8) {
        for (int i = 0; i < whole; i += 8) {
            __m256 r[8];
            for (int k = 0; k < 8; ++k)
                r[k] = from[l + k] ? _mm256_loadu_ps(from[l + k] + start + i) : _mm256_setzero_ps();
            transpose8(r);
            for (int k = 0; k < 8; ++k) _mm256_storeu_ps(&block[i + k][l], r[k]);
        }
    }
    return whole;
}

OSTINAR_LANE_BODY void fillBody(const float (&values)[kVoiceLanes], float* const (&blocks)[kVoiceLanes],
                                int32_t history, int32_t n) {
    using wide::Floats, wide::kWidth, wide::storeLanes;
    for (int l = 0; l < kVoiceLanes; ++l) {
        float* b = blocks[l];
        if (!b) continue;
        for (int32_t i = 0; i < history; ++i) b[i - history] = b[n - history + i];
        const float x = values[l];
        const Floats wide = Floats{} + x;
        int32_t i = 0;
        for (; i + kWidth <= n; i += kWidth) storeLanes(b + i, wide);
        for (; i < n; ++i) b[i] = x;
    }
}

}  // namespace

void scatterLanes(const LaneBlock& block, float* const (&to)[kVoiceLanes], int32_t start, int n) {
    const int done = wideLanesEnabled() ? scatterEightByEight(block, to, start, n) : 0;
    scatterFourByFour(block, to, start, done, n);
}

void gatherLanes(const float* const (&from)[kVoiceLanes], int32_t start, int n, LaneBlock& block) {
    const int done = wideLanesEnabled() ? gatherEightByEight(from, start, n, block) : 0;
    gatherFourByFour(from, start, done, n, block);
}

void fillLaneBlocks(const float (&values)[kVoiceLanes], float* const (&blocks)[kVoiceLanes], int32_t history,
                    int32_t n) {
    runLaneKernel<fillBody>(values, blocks, history, n);
}

}  // namespace ostinar
