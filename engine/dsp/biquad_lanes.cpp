#include "engine/dsp/biquad_lanes.h"

#include <algorithm>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/lane_rows.h"
#include "engine/dsp/wide_kernel.h"
#include "engine/engine_constants.h"

namespace ostinar {

namespace {

using wide::Floats;
using wide::loadLanes;
using wide::storeLanes;
constexpr int32_t kLanes = wide::kWidth;
using LaneRows = float[kBlockSize][kLanes];
// A group's eight lanes of double precision as two halves of four: one register each in the wide
// build, which the compiler keeps apart better than one vector of eight.
constexpr int kHalf = kLanes / 2;
using Half = double __attribute__((vector_size(kHalf * sizeof(double))));
using HalfFloats = float __attribute__((vector_size(kHalf * sizeof(float))));

// Coefficients b0 b1 b2 a1 a2, their targets and the memories of a group, lane by lane.
struct Group {
    Half c[5][2], t[5][2];
    Half x1[2], x2[2], y1[2], y2[2];
    double& at(Half (&h)[2], int lane) { return h[lane / kHalf][lane % kHalf]; }
};

// The voice's loop of runGlidingBiquad, on every lane.
OSTINAR_LANE_BODY void glideBody(Group& memory, const LaneRows& in, LaneRows& out, int32_t length,
                                 double glide) {
    Group l = memory;  // a local the output stores cannot alias
    for (int32_t i = 0; i < length; ++i) {
        for (int k = 0; k < 5; ++k)
            for (int h = 0; h < 2; ++h) l.c[k][h] -= (l.c[k][h] - l.t[k][h]) * glide;
        Floats xf;
        loadLanes(xf, in[i]);
        const Half x[2] = {__builtin_convertvector(__builtin_shufflevector(xf, xf, 0, 1, 2, 3), Half),
                           __builtin_convertvector(__builtin_shufflevector(xf, xf, 4, 5, 6, 7), Half)};
        HalfFloats yf[2];
        for (int h = 0; h < 2; ++h) {
            const Half y = l.c[0][h] * x[h] + l.c[1][h] * l.x1[h] + l.c[2][h] * l.x2[h] -
                           l.c[3][h] * l.y1[h] - l.c[4][h] * l.y2[h];
            l.x2[h] = l.x1[h];
            l.x1[h] = x[h];
            l.y2[h] = l.y1[h];
            l.y1[h] = y;
            yf[h] = __builtin_convertvector(y, HalfFloats);
        }
        const Floats both = __builtin_shufflevector(yf[0], yf[1], 0, 1, 2, 3, 4, 5, 6, 7);
        storeLanes(out[i], both);
    }
    memory = l;
}

// The coefficients of a BiquadCoefficients in order, for walking them as an array.
template <typename C, typename F>
void eachCoefficient(C& c, F f) {
    f(0, c.b0);
    f(1, c.b1);
    f(2, c.b2);
    f(3, c.a1);
    f(4, c.a2);
}

// Up to eight voices over up to kBlockSize samples from `start`: unused lanes run on silence with
// zero coefficients.
void runGroup(const BiquadLaneVoice* v, int32_t n, int32_t start, int32_t length, double glide, bool wide) {
    Group l{};
    alignas(32) LaneRows in, out;
    alignas(32) float silence[kBlockSize] = {}, spare[kBlockSize];
    const float* inRows[kLanes];
    float* outRows[kLanes];
    for (int32_t k = 0; k < kLanes; ++k) {
        if (k >= n) {
            inRows[k] = silence;
            outRows[k] = spare;
            continue;
        }
        eachCoefficient(*v[k].current, [&](int j, double c) { l.at(l.c[j], k) = c; });
        eachCoefficient(*v[k].target, [&](int j, double t) { l.at(l.t[j], k) = t; });
        const BiquadMemory& m = *v[k].memory;
        l.at(l.x1, k) = m.x1;
        l.at(l.x2, k) = m.x2;
        l.at(l.y1, k) = m.y1;
        l.at(l.y2, k) = m.y2;
        inRows[k] = v[k].in + start;
        outRows[k] = v[k].out + start;
    }
    runLaneKernel<wide::rowsToLanes>(wide, inRows, &in[0][0], kLanes, length);
    runLaneKernel<glideBody>(wide, l, in, out, length, glide);
    runLaneKernel<wide::lanesToRows>(wide, &out[0][0], kLanes, outRows, length);
    for (int32_t k = 0; k < n; ++k) {
        eachCoefficient(*v[k].current, [&](int j, double& c) { c = l.at(l.c[j], k); });
        *v[k].memory = BiquadMemory{l.at(l.x1, k), l.at(l.x2, k), l.at(l.y1, k), l.at(l.y2, k)};
    }
}

}  // namespace

void runGlidingBiquads(const BiquadLaneVoice* voices, int32_t count, double glide, int32_t n) {
    const bool wide = wideLanesEnabled();
    for (int32_t first = 0; first < count; first += kLanes) {
        const int32_t group = std::min(count - first, kLanes);
        for (int32_t start = 0; start < n; start += kBlockSize)
            runGroup(voices + first, group, start, std::min(n - start, kBlockSize), glide, wide);
    }
}

}  // namespace ostinar
