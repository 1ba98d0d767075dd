#include "engine/dsp/voice_lanes.h"

#include <emmintrin.h>

namespace ostinar {

// Four lanes by four samples at a time through a 4x4 transpose in registers; the samples past the
// last whole group of four go one by one.
void scatterLanes(const LaneBlock& block, float* const (&to)[kVoiceLanes], int32_t start, int n) {
    const int whole = n & ~3;
    for (int l = 0; l < kVoiceLanes; l += 4) {
        if (!to[l] && !to[l + 1] && !to[l + 2] && !to[l + 3]) continue;
        for (int i = 0; i < whole; i += 4) {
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

void gatherLanes(const float* const (&from)[kVoiceLanes], int32_t start, int n, LaneBlock& block) {
    const int whole = n & ~3;
    for (int l = 0; l < kVoiceLanes; l += 4) {
        for (int i = 0; i < whole; i += 4) {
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

}  // namespace ostinar
