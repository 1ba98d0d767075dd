#include "engine/dsp/vca_lanes.h"

#include <array>
#include <cstring>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/one_pole.h"
#include "engine/dsp/saturator.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar {

namespace {

using wide::Floats, wide::kWidth;
constexpr int kLanes = kWidth;
constexpr int kTile = 4;  // samples turned about at once: four 128-bit rows per half of the lanes
using Quad = float __attribute__((vector_size(kTile * sizeof(float))));
using TileRows = Floats[kTile];

constexpr int kPair = 2;

// One or two groups of up to eight voices each, as many lanes as the kernel runs.
struct Group {
    const float* x[kPair * kLanes];
    const float* env[kPair * kLanes];
    const float* am[kPair * kLanes];
    float* out[kPair * kLanes];
};

constexpr std::array<float, kVcaLaneMaxBlock> kUnityRow = [] {
    std::array<float, kVcaLaneMaxBlock> r{};
    for (float& x : r) x = 1.0f;
    return r;
}();
constexpr const float* kUnity = kUnityRow.data();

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

// Samples i..i+3 of the eight voices become one row of eight lanes per sample. Only 128-bit
// shuffles are used, which both builds have as single instructions.
OSTINAR_LANE_BODY void loadTile(const float* const* p, int i, TileRows& rows) {
    Quad q[kLanes];
    for (int l = 0; l < kLanes; ++l) std::memcpy(&q[l], p[l] + i, sizeof(Quad));
    transpose(q[0], q[1], q[2], q[3]);
    transpose(q[4], q[5], q[6], q[7]);
    for (int j = 0; j < kTile; ++j)
        rows[j] = __builtin_shufflevector(q[j], q[kTile + j], 0, 1, 2, 3, 4, 5, 6, 7);
}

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
        for (int l = 0; l < kLanes; ++l) rows[j][l] = p[l][i + j];
}

OSTINAR_LANE_BODY void storeRest(float* const* p, int i, int m, const TileRows& rows) {
    for (int j = 0; j < m; ++j)
        for (int l = 0; l < kLanes; ++l) p[l][i + j] = rows[j][l];
}

// clampFinite lane by lane: beyond the limit (infinities included) the limit, NaN 0.
OSTINAR_LANE_BODY void clampLanes(Floats& v) {
    const Floats hi = Floats{} + kVcaInputLimit;
    const Floats lo = Floats{} - kVcaInputLimit;
    v = v > hi ? hi : v;
    v = v >= lo ? v : (v < lo ? lo : Floats{});
}

// m samples of the voice's loop, a lane per voice, for each set of eight voices in turn: the sets'
// trackers are separate chains, so the processor steps them together.
template <int kSets, bool kAm>
OSTINAR_LANE_BODY void stepRows(const VcaLaneSetup& s, Floats (&dc)[kSets], TileRows (&x)[kSets],
                                TileRows (&env)[kSets], const TileRows (&am)[kSets], int m) {
    for (int j = 0; j < m; ++j)
        for (int k = 0; k < kSets; ++k) {
            Floats xi = x[k][j];
            clampLanes(xi);
            Floats curve = env[k][j];
            clampLanes(curve);
            if constexpr (kAm) curve = am[k][j] * curve;
            Floats d = xi * s.dcGain + dc[k] * s.dcPole;
            d += kTinyGuard;  // flushTiny, lane by lane
            d -= kTinyGuard;
            dc[k] = d;
            x[k][j] = (xi - d) * curve * s.level;
        }
}

// kSets groups of eight voices (kSets * 8 pointers each) over n samples; kAm: some voice of the
// groups has AM gains, the others read a row of ones.
template <int kSets, bool kAm>
OSTINAR_LANE_BODY void groupBody(const VcaLaneSetup& setup, const Group& g, Floats (&tracker)[kSets], int n) {
    const VcaLaneSetup s = setup;  // held apart from the blocks written, so nothing is read again
    Floats dc[kSets];
    for (int k = 0; k < kSets; ++k) dc[k] = tracker[k];
    int i = 0;
    for (; i + kTile <= n; i += kTile) {
        TileRows x[kSets], env[kSets], am[kSets];
        for (int k = 0; k < kSets; ++k) {
            loadTile(g.x + k * kLanes, i, x[k]);
            loadTile(g.env + k * kLanes, i, env[k]);
            if constexpr (kAm) loadTile(g.am + k * kLanes, i, am[k]);
        }
        stepRows<kSets, kAm>(s, dc, x, env, am, kTile);
        for (int k = 0; k < kSets; ++k) storeTile(g.out + k * kLanes, i, x[k]);
    }
    if (i < n) {
        const int m = n - i;
        TileRows x[kSets]{}, env[kSets]{}, am[kSets]{};
        for (int k = 0; k < kSets; ++k) {
            loadRest(g.x + k * kLanes, i, m, x[k]);
            loadRest(g.env + k * kLanes, i, m, env[k]);
            if constexpr (kAm) loadRest(g.am + k * kLanes, i, m, am[k]);
        }
        stepRows<kSets, kAm>(s, dc, x, env, am, m);
        for (int k = 0; k < kSets; ++k) storeRest(g.out + k * kLanes, i, m, x[k]);
    }
    for (int k = 0; k < kSets; ++k) tracker[k] = dc[k];
}

// The voices from `first` on, as many groups as kSets; lanes with no voice read silence and write to
// `scratch`.
template <int kSets>
void runSets(const VcaLaneSetup& setup, VcaLaneRun& run, int first, int n, float* scratch, bool wide) {
    alignas(32) static constexpr float kSilence[kVcaLaneMaxBlock] = {};
    Group g;
    Floats dc[kSets] = {};
    bool am = false;
    const int lanes = run.count - first < kSets * kLanes ? run.count - first : kSets * kLanes;
    for (int l = 0; l < kSets * kLanes; ++l) {
        const bool used = l < lanes;
        g.x[l] = used ? run.x[first + l] : kSilence;
        g.env[l] = used ? run.env[first + l] : kSilence;
        g.am[l] = used && run.am[first + l] ? run.am[first + l] : kUnity;
        g.out[l] = used ? run.out[first + l] : scratch;
        if (used) {
            dc[l / kLanes][l % kLanes] = run.dc[first + l];
            am = am || run.am[first + l];
        }
    }
    if (am)
        runLaneKernel<groupBody<kSets, true>>(wide, setup, g, dc, n);
    else
        runLaneKernel<groupBody<kSets, false>>(wide, setup, g, dc, n);
    for (int l = 0; l < lanes; ++l) run.dc[first + l] = dc[l / kLanes][l % kLanes];
}

}  // namespace

void runVcaLanes(const VcaLaneSetup& setup, VcaLaneRun& run, int n) noexcept {
    if (n > kVcaLaneMaxBlock) n = kVcaLaneMaxBlock;
    alignas(32) float scratch[kVcaLaneMaxBlock];
    const bool wide = wideLanesEnabled();
    // Two groups at a time while more than eight voices are left, so neither waits on its chain.
    int first = 0;
    for (; run.count - first > kLanes; first += kPair * kLanes)
        runSets<kPair>(setup, run, first, n, scratch, wide);
    if (first < run.count) runSets<1>(setup, run, first, n, scratch, wide);
}

void runVcaOneByOne(const VcaLaneSetup& setup, VcaLaneRun& run, int n) noexcept {
    if (n > kVcaLaneMaxBlock) n = kVcaLaneMaxBlock;
    for (int k = 0; k < run.count; ++k) {
        const float* x = run.x[k];
        const float* env = run.env[k];
        const float* am = run.am[k];
        float* out = run.out[k];
        float s = run.dc[k];
        for (int i = 0; i < n; ++i) {
            const float xi = clampFinite(x[i], kVcaInputLimit);
            const float e = clampFinite(env[i], kVcaInputLimit);
            const float curve = am ? am[i] * e : e;
            s = xi * setup.dcGain + s * setup.dcPole;
            s = flushTiny(s);
            out[i] = (xi - s) * curve * setup.level;
        }
        run.dc[k] = s;
    }
}

}  // namespace ostinar
