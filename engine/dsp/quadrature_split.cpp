#include "engine/dsp/quadrature_split.h"

#include <cmath>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar {

namespace {

constexpr double kTiny = 1e-38;

// b0..b8 and a1..a8 of the elliptic-like low-pass.
constexpr double kB[9] = {0.12585454542618, 0.96438553867531, 3.27376253816944,
                          6.42909361229117, 7.98772505773017, 6.42909361229206,
                          3.27376253817034, 0.96438553867572, 0.12585454542625};
constexpr double kA[8] = {3.73624766712143, 6.95177686799015, 7.87430358996077, 5.90571152388477,
                          2.94899084252242, 0.96072046450491, 0.18299484906156, 0.01657674088905};

// Stage coefficients of chain I and chain Q.
constexpr double kChain[2][QuadratureSplit::kStages] = {
    {0.99817381160891, 0.98333711008047, 0.91392681893966, 0.61566869469273, -0.15356607944091},
    {-0.67135003610339, 0.28765342430573, 0.81266412430605, 0.96167174674846, 0.99320251668884},
};

inline double flushed(double v) { return std::fabs(v) < kTiny ? 0.0 : v; }

}  // namespace

float QuadratureSplit::lowPass(float x) noexcept {
    const double in = x;
    double y = kB[0] * in;
    for (int k = 0; k < kLowPassOrder; ++k) y += kB[k + 1] * lowPassIn[k] - kA[k] * lowPassOut[k];
    y = flushed(y);
    for (int k = kLowPassOrder - 1; k > 0; --k) {
        lowPassIn[k] = lowPassIn[k - 1];
        lowPassOut[k] = lowPassOut[k - 1];
    }
    lowPassIn[0] = in;
    lowPassOut[0] = y;
    return static_cast<float>(y);
}

void QuadratureSplit::split(float p, float& i, float& q) noexcept {
    double out[2];
    for (int c = 0; c < 2; ++c) {
        double s = p;
        for (int k = 0; k < kStages; ++k) {
            const double r = (s + chainOut[c][k]) * kChain[c][k] - chainIn[c][k];
            chainIn[c][k] = s;
            chainOut[c][k] = r;
            s = r;
        }
        s = flushed(s);
        chainOut[c][kStages - 1] = s;
        out[c] = s;
    }
    i = static_cast<float>(out[0]);
    q = static_cast<float>(out[1]);
}

void QuadratureSplitLanes::reset(int lane) noexcept {
    for (int k = 0; k < kLowPassOrder; ++k) lowPassIn[k][lane] = lowPassOut[k][lane] = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < kStages; ++k) chainIn[c][k][lane] = chainOut[c][k][lane] = 0.0;
}

namespace {

// Four lanes of doubles; the kernel runs them a group at a time with the whole state of the group
// in locals, every sample of the chunk.
constexpr int kGroup = 4;
using Doubles = double __attribute__((vector_size(kGroup * sizeof(double))));
using Longs = int64_t __attribute__((vector_size(kGroup * sizeof(int64_t))));
using Floats4 = float __attribute__((vector_size(kGroup * sizeof(float))));
static_assert(kVoiceLanes % kGroup == 0);

// Vectors go by reference, never by value, so no call carries a 256-bit value whatever the build.
OSTINAR_LANE_BODY void flushLanes(Doubles& v) {
    const Doubles magnitude = v < 0.0 ? -v : v;
    v = magnitude < kTiny ? Doubles{} : v;
}

OSTINAR_LANE_BODY void runSplitGroup(QuadratureSplitLanes& s, int l, const LaneBlock& in, LaneBlock& iOut,
                                     LaneBlock& qOut, int n) {
    using wide::loadLanes, wide::storeLanes;
    constexpr int kOrder = QuadratureSplit::kLowPassOrder, kStages = QuadratureSplit::kStages;
    Doubles x[kOrder], y[kOrder], ci[2][kStages], co[2][kStages];
    for (int k = 0; k < kOrder; ++k) {
        loadLanes(x[k], &s.lowPassIn[k][l]);
        loadLanes(y[k], &s.lowPassOut[k][l]);
    }
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < kStages; ++k) {
            loadLanes(ci[c][k], &s.chainIn[c][k][l]);
            loadLanes(co[c][k], &s.chainOut[c][k][l]);
        }
    for (int i = 0; i < n; ++i) {
        Floats4 sample;
        loadLanes(sample, &in[i][l]);
        const Doubles xin = __builtin_convertvector(sample, Doubles);
        Doubles acc = kB[0] * xin;
#pragma GCC unroll 8
        for (int k = 0; k < kOrder; ++k) acc += kB[k + 1] * x[k] - kA[k] * y[k];
        flushLanes(acc);
#pragma GCC unroll 8
        for (int k = kOrder - 1; k > 0; --k) {
            x[k] = x[k - 1];
            y[k] = y[k - 1];
        }
        x[0] = xin;
        y[0] = acc;
        // The chains take the low-passed sample as the float the single-voice split receives.
        const Doubles p = __builtin_convertvector(__builtin_convertvector(acc, Floats4), Doubles);
        Floats4 out[2];
#pragma GCC unroll 2
        for (int c = 0; c < 2; ++c) {
            Doubles v = p;
#pragma GCC unroll 5
            for (int k = 0; k < kStages; ++k) {
                const Doubles r = (v + co[c][k]) * kChain[c][k] - ci[c][k];
                ci[c][k] = v;
                co[c][k] = r;
                v = r;
            }
            flushLanes(v);
            co[c][kStages - 1] = v;
            out[c] = __builtin_convertvector(v, Floats4);
        }
        storeLanes(&iOut[i][l], out[0]);
        storeLanes(&qOut[i][l], out[1]);
    }
    for (int k = 0; k < kOrder; ++k) {
        storeLanes(&s.lowPassIn[k][l], x[k]);
        storeLanes(&s.lowPassOut[k][l], y[k]);
    }
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < kStages; ++k) {
            storeLanes(&s.chainIn[c][k][l], ci[c][k]);
            storeLanes(&s.chainOut[c][k][l], co[c][k]);
        }
}

}  // namespace

void QuadratureSplitLanes::run(const bool (&run)[kVoiceLanes], const LaneBlock& in, LaneBlock& i,
                               LaneBlock& q, int n) noexcept {
    const LaneBuild build = laneBuild();
    for (int l = 0; l < kVoiceLanes; l += kGroup) {
        bool any = false, all = true;
        for (int k = 0; k < kGroup; ++k) any |= run[l + k], all &= run[l + k];
        if (!any) continue;
        if (all) {
            runLaneKernel<runSplitGroup>(build, *this, l, in, i, q, n);
            continue;
        }
        QuadratureSplitLanes* self = this;
        double kept[2 * kLowPassOrder + 4 * kStages][kGroup];
        auto each = [&](auto&& visit) {
            int row = 0;
            for (int k = 0; k < kLowPassOrder; ++k)
                visit(self->lowPassIn[k], row++), visit(self->lowPassOut[k], row++);
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < kStages; ++k)
                    visit(self->chainIn[c][k], row++), visit(self->chainOut[c][k], row++);
        };
        each([&](double(&lanes)[kVoiceLanes], int row) {
            for (int k = 0; k < kGroup; ++k) kept[row][k] = lanes[l + k];
        });
        runLaneKernel<runSplitGroup>(build, *this, l, in, i, q, n);
        each([&](double(&lanes)[kVoiceLanes], int row) {
            for (int k = 0; k < kGroup; ++k)
                if (!run[l + k]) lanes[l + k] = kept[row][k];
        });
    }
}

}  // namespace ostinar
