#include "engine/dsp/noise_lanes.h"

#include <numbers>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/wide_kernel.h"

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

// Each kernel walks the lanes eight at a time and, for those eight, every sample of the block: the
// recursion's state then stays in registers for the whole block (see lane_dispatch.h for the two
// builds). The pink sections' loop is unrolled so that its seven states are registers rather than
// an array in memory.
namespace {
using wide::Floats, wide::Words, wide::Signed, wide::kWidth, wide::loadLanes, wide::storeLanes;
static_assert(kVoiceLanes % kWidth == 0);

OSTINAR_LANE_BODY void whiteBody(WhiteLaneState& state, LaneBlock& out, int n) {
    const Floats one = Floats{} + 1.0f, minusOne = Floats{} - 1.0f;
    for (int l = 0; l < kVoiceLanes; l += kWidth) {
        Words x;
        loadLanes(x, &state[0][l]);
        for (int i = 0; i < n; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const Floats u = __builtin_convertvector((Signed)x, Floats) * kSignedToUnit;
            const Floats u2 = u * u;
            Floats y = u * (kSin1 + u2 * (kSin3 + u2 * (kSin5 + u2 * (kSin7 + u2 * (kSin9 + u2 * kSin11)))));
            // Rounding may put the series an ulp past the sine's peaks.
            y = y < one ? y : one;
            y = y > minusOne ? y : minusOne;
            storeLanes(&out[i][l], y);
        }
        storeLanes(&state[0][l], x);
    }
}

OSTINAR_LANE_BODY void pinkBody(PinkLaneState& state, const LaneBlock& white, LaneBlock& out, int n) {
    for (int l = 0; l < kVoiceLanes; l += kWidth) {
        Floats b[kPinkSections];
        for (int k = 0; k < kPinkSections; ++k) loadLanes(b[k], &state[k][l]);
        for (int i = 0; i < n; ++i) {
            Floats w;
            loadLanes(w, &white[i][l]);
            Floats sum = b[6] + kPinkDirectGain * w;
#pragma GCC unroll 6
            for (int k = 0; k < 6; ++k) {
                b[k] = kPinkPole[k] * b[k] + kPinkGain[k] * w;
                sum += b[k];
            }
            storeLanes(&out[i][l], sum * kPinkScale);
            b[6] = kPinkDelayedGain * w;
        }
        for (int k = 0; k < kPinkSections; ++k) storeLanes(&state[k][l], b[k]);
    }
}

OSTINAR_LANE_BODY void lowPassBody(LowPassLaneState& state, float c, const LaneBlock& in, LaneBlock& out,
                                   int n) {
    for (int l = 0; l < kVoiceLanes; l += kWidth) {
        Floats y;
        loadLanes(y, &state[0][l]);
        for (int i = 0; i < n; ++i) {
            Floats x;
            loadLanes(x, &in[i][l]);
            y = x - (x - y) * c;
            storeLanes(&out[i][l], y);
        }
        storeLanes(&state[0][l], y);
    }
}

OSTINAR_LANE_BODY void highPassBody(HighPassLaneState& state, float c, const LaneBlock& in, LaneBlock& out,
                                    int n) {
    for (int l = 0; l < kVoiceLanes; l += kWidth) {
        Floats y, previous;
        loadLanes(y, &state[0][l]);
        loadLanes(previous, &state[1][l]);
        for (int i = 0; i < n; ++i) {
            Floats x;
            loadLanes(x, &in[i][l]);
            y = (y + x - previous) * c;
            previous = x;
            storeLanes(&out[i][l], y);
        }
        storeLanes(&state[0][l], y);
        storeLanes(&state[1][l], previous);
    }
}
}  // namespace

void runWhiteLanes(WhiteLaneState& state, LaneBlock& out, int n) { runLaneKernel<whiteBody>(state, out, n); }

void runPinkLanes(PinkLaneState& state, const LaneBlock& white, LaneBlock& out, int n) {
    runLaneKernel<pinkBody>(state, white, out, n);
}

void runLowPassLanes(LowPassLaneState& state, float c, const LaneBlock& in, LaneBlock& out, int n) {
    runLaneKernel<lowPassBody>(state, c, in, out, n);
}

void runHighPassLanes(HighPassLaneState& state, float c, const LaneBlock& in, LaneBlock& out, int n) {
    runLaneKernel<highPassBody>(state, c, in, out, n);
}

}  // namespace ostinar
