#include "engine/dsp/noise_lanes.h"

#include <algorithm>
#include <emmintrin.h>
#include <numbers>

namespace ostinar {

namespace {
// Taylor series of sin(pi/2 u) up to u^11: on [-1, 1] it is within 3e-8 of the sine, below float
// resolution near the peaks.
constexpr double kHalfPi = std::numbers::pi / 2.0;
constexpr double taylorTerm(int k) {
    double t = 1.0;
    for (int j = 1; j <= k; ++j) t *= kHalfPi / j;
    return (k / 2) % 2 == 0 ? t : -t;
}
constexpr float kSin1 = float(taylorTerm(1)), kSin3 = float(taylorTerm(3)), kSin5 = float(taylorTerm(5)),
                kSin7 = float(taylorTerm(7)), kSin9 = float(taylorTerm(9)), kSin11 = float(taylorTerm(11));
constexpr float kSignedToUnit = 1.0f / 2147483648.0f;

// Pink filter (Kellet's refined form): b_k <- pole_k b_k + gain_k w for the first six sections;
// the seventh is the previous input times its gain; out = (sum b_k + direct w) / 4.
constexpr float kPinkPole[6] = {0.99886f, 0.99332f, 0.969f, 0.8665f, 0.55f, -0.7616f};
constexpr float kPinkGain[6] = {0.0555179f, 0.0750759f, 0.153852f, 0.3104856f, 0.5329522f, -0.016898f};
constexpr float kPinkDelayedGain = 0.115926f, kPinkDirectGain = 0.5362f, kPinkScale = 0.25f;

// Scrambles a small integer into a well-spread 32-bit seed.
uint32_t spreadSeed(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
}  // namespace

void seedWhiteLanes(WhiteLaneState& state, uint32_t stream) {
    for (int l = 0; l < kVoiceLanes; ++l) {
        const uint32_t s = spreadSeed(stream * uint32_t(kVoiceLanes) + uint32_t(l) + 1U);
        state[0][l] = s != 0 ? s : 1U;
    }
}

// Each kernel walks the lanes four at a time and, for those four, every sample of the block: the
// recursion's state then stays in registers for the whole block. The 128-bit vectors are part of
// every x86-64, and the operators on them are the compiler's vector extensions. The pink sections'
// loop is unrolled so that its seven states are registers rather than an array in memory.
void runWhiteLanes(WhiteLaneState& state, LaneBlock& out, int n) {
    const __m128 one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f);
    for (int l = 0; l < kVoiceLanes; l += 4) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0][l]));
        for (int i = 0; i < n; ++i) {
            x = _mm_xor_si128(x, _mm_slli_epi32(x, 13));
            x = _mm_xor_si128(x, _mm_srli_epi32(x, 17));
            x = _mm_xor_si128(x, _mm_slli_epi32(x, 5));
            const __m128 u = _mm_cvtepi32_ps(x) * kSignedToUnit;
            const __m128 u2 = u * u;
            const __m128 y =
                u * (kSin1 + u2 * (kSin3 + u2 * (kSin5 + u2 * (kSin7 + u2 * (kSin9 + u2 * kSin11)))));
            // Rounding may put the series an ulp past the sine's peaks.
            _mm_store_ps(&out[i][l], _mm_max_ps(_mm_min_ps(y, one), minusOne));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0][l]), x);
    }
}

void runPinkLanes(PinkLaneState& state, const LaneBlock& white, LaneBlock& out, int n) {
    for (int l = 0; l < kVoiceLanes; l += 4) {
        __m128 b[kPinkSections];
        for (int k = 0; k < kPinkSections; ++k) b[k] = _mm_loadu_ps(&state[k][l]);
        for (int i = 0; i < n; ++i) {
            const __m128 w = _mm_load_ps(&white[i][l]);
            __m128 sum = b[6] + kPinkDirectGain * w;
#pragma GCC unroll 6
            for (int k = 0; k < 6; ++k) {
                b[k] = kPinkPole[k] * b[k] + kPinkGain[k] * w;
                sum += b[k];
            }
            _mm_store_ps(&out[i][l], sum * kPinkScale);
            b[6] = kPinkDelayedGain * w;
        }
        for (int k = 0; k < kPinkSections; ++k) _mm_storeu_ps(&state[k][l], b[k]);
    }
}

void runLowPassLanes(LowPassLaneState& state, float c, const LaneBlock& in, LaneBlock& out, int n) {
    for (int l = 0; l < kVoiceLanes; l += 4) {
        __m128 y = _mm_loadu_ps(&state[0][l]);
        for (int i = 0; i < n; ++i) {
            const __m128 x = _mm_load_ps(&in[i][l]);
            y = x - (x - y) * c;
            _mm_store_ps(&out[i][l], y);
        }
        _mm_storeu_ps(&state[0][l], y);
    }
}

void runHighPassLanes(HighPassLaneState& state, float c, const LaneBlock& in, LaneBlock& out, int n) {
    for (int l = 0; l < kVoiceLanes; l += 4) {
        __m128 y = _mm_loadu_ps(&state[0][l]), previous = _mm_loadu_ps(&state[1][l]);
        for (int i = 0; i < n; ++i) {
            const __m128 x = _mm_load_ps(&in[i][l]);
            y = (y + x - previous) * c;
            previous = x;
            _mm_store_ps(&out[i][l], y);
        }
        _mm_storeu_ps(&state[0][l], y);
        _mm_storeu_ps(&state[1][l], previous);
    }
}

}  // namespace ostinar
