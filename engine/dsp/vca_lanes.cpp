#include "engine/dsp/vca_lanes.h"

#include <array>

#include "engine/dsp/clamp_lanes.h"
#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/lane_tiles.h"
#include "engine/dsp/one_pole.h"
#include "engine/dsp/saturator.h"

namespace ostinar {

namespace {

using wide::Floats, wide::kTile, wide::TileRows, wide::loadTile, wide::storeTile, wide::loadRest,
    wide::storeRest;
constexpr int kLanes = wide::kWidth;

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

// m samples of the voice's loop, a lane per voice, for each set of eight voices in turn: the sets'
// trackers are separate chains, so the processor steps them together.
template <int kSets, bool kAm>
OSTINAR_LANE_BODY void stepRows(const VcaLaneSetup& s, Floats (&dc)[kSets], TileRows (&x)[kSets],
                                TileRows (&env)[kSets], const TileRows (&am)[kSets], int m) {
    for (int j = 0; j < m; ++j)
        for (int k = 0; k < kSets; ++k) {
            Floats xi = x[k][j];
            clampFiniteLanes(xi, kVcaInputLimit);
            Floats curve = env[k][j];
            clampFiniteLanes(curve, kVcaInputLimit);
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
void runSets(const VcaLaneSetup& setup, VcaLaneRun& run, int first, int n, float* scratch, LaneBuild build) {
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
        runLaneKernel<groupBody<kSets, true>>(build, setup, g, dc, n);
    else
        runLaneKernel<groupBody<kSets, false>>(build, setup, g, dc, n);
    for (int l = 0; l < lanes; ++l) run.dc[first + l] = dc[l / kLanes][l % kLanes];
}

}  // namespace

void runVcaLanes(const VcaLaneSetup& setup, VcaLaneRun& run, int n) noexcept {
    if (n > kVcaLaneMaxBlock) n = kVcaLaneMaxBlock;
    alignas(32) float scratch[kVcaLaneMaxBlock];
    const LaneBuild build = laneBuild();
    // Two groups at a time while more than eight voices are left, so neither waits on its chain.
    int first = 0;
    for (; run.count - first > kLanes; first += kPair * kLanes)
        runSets<kPair>(setup, run, first, n, scratch, build);
    if (first < run.count) runSets<1>(setup, run, first, n, scratch, build);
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
