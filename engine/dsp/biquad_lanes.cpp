#include "engine/dsp/biquad_lanes.h"

#include <algorithm>
#include <cfloat>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/lane_tiles.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar {

namespace {

using wide::Floats, wide::kTile, wide::TileRows, wide::loadTile, wide::storeTile, wide::loadRest,
    wide::storeRest;
using Ints = wide::Signed;
constexpr int32_t kLanes = wide::kWidth;
// A group's eight lanes of double precision as two halves of four: one register each in the wide
// build, which the compiler keeps apart better than one vector of eight. The AVX-512 build holds
// all eight in one register, half the instructions for the same chain.
template <int H>
struct Parts;
template <>
struct Parts<2> {
    using D = double __attribute__((vector_size(kLanes / 2 * sizeof(double))));
    using F = float __attribute__((vector_size(kLanes / 2 * sizeof(float))));
    OSTINAR_LANE_BODY static void split(const Floats& xf, D (&x)[2]) {
        x[0] = __builtin_convertvector(__builtin_shufflevector(xf, xf, 0, 1, 2, 3), D);
        x[1] = __builtin_convertvector(__builtin_shufflevector(xf, xf, 4, 5, 6, 7), D);
    }
    OSTINAR_LANE_BODY static void join(const F (&y)[2], Floats& yf) {
        yf = __builtin_shufflevector(y[0], y[1], 0, 1, 2, 3, 4, 5, 6, 7);
    }
};
template <>
struct Parts<1> {
    using D = wide::Doubles;
    using F = Floats;
    OSTINAR_LANE_BODY static void split(const Floats& xf, D (&x)[1]) {
        x[0] = __builtin_convertvector(xf, D);
    }
    OSTINAR_LANE_BODY static void join(const F (&y)[1], Floats& yf) { yf = y[0]; }
};

// Coefficients b0 b1 b2 a1 a2, their targets and the memories of a group, lane by lane, in H parts.
template <int H>
struct Group {
    using D = typename Parts<H>::D;
    static constexpr int kWidth = kLanes / H;
    D c[5][H], t[5][H];
    D x1[H], x2[H], y1[H], y2[H];
    // A lane's value, read and written by value: a vector's element is no object a reference may
    // bind to (GCC allows it, Clang does not).
    static double get(const D (&h)[H], int lane) { return h[lane / kWidth][lane % kWidth]; }
    static void set(D (&h)[H], int lane, double x) { h[lane / kWidth][lane % kWidth] = x; }
};

// Where a group's eight lanes read and write their samples.
struct Rows {
    const float* in[kLanes];
    float* out[kLanes];
};

// One sample of the voice's loop of runGlidingBiquad on every lane: the inputs in, the outputs out
// (as floats); lanes whose output is not finite are marked in `bad`.
template <int H>
OSTINAR_LANE_BODY void glideStep(Group<H>& l, Floats& samples, Ints& bad, double glide) {
    using D = typename Parts<H>::D;
    using F = typename Parts<H>::F;
    for (int k = 0; k < 5; ++k)
        for (int h = 0; h < H; ++h) l.c[k][h] -= (l.c[k][h] - l.t[k][h]) * glide;
    D x[H];
    Parts<H>::split(samples, x);
    F yf[H];
    for (int h = 0; h < H; ++h) {
        const D y = l.c[0][h] * x[h] + l.c[1][h] * l.x1[h] + l.c[2][h] * l.x2[h] - l.c[3][h] * l.y1[h] -
                    l.c[4][h] * l.y2[h];
        l.x2[h] = l.x1[h];
        l.x1[h] = x[h];
        l.y2[h] = l.y1[h];
        l.y1[h] = y;
        yf[h] = __builtin_convertvector(y, F);
    }
    Parts<H>::join(yf, samples);
    const Floats magnitude = (Floats)((Ints)samples & 0x7fffffff);
    bad |= !(magnitude <= FLT_MAX);  // infinities, and NaN, which no comparison holds for
}

// n samples of one group, four samples of every voice turned into lanes at a time.
template <int H>
OSTINAR_LANE_BODY void glideBody(Group<H>& memory, const Rows& rows, Ints& bad, int32_t n, double glide) {
    Group<H> l = memory;  // a local the output stores cannot alias
    Ints b = bad;
    int32_t i = 0;
    for (; i + kTile <= n; i += kTile) {
        TileRows x;
        loadTile(rows.in, i, x);
        for (int j = 0; j < kTile; ++j) glideStep(l, x[j], b, glide);
        storeTile(rows.out, i, x);
    }
    if (i < n) {
        TileRows x{};
        loadRest(rows.in, i, n - i, x);
        for (int j = 0; j < n - i; ++j) glideStep(l, x[j], b, glide);
        storeRest(rows.out, i, n - i, x);
    }
    memory = l;
    bad = b;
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

// Up to eight voices over n samples, the group held in H parts. Lanes with no voice repeat the
// first voice: the same arithmetic on the same values writes the same samples to its block again,
// so any block length runs without rows of its own.
template <int H>
void runGroup(BiquadLaneVoice* v, int32_t count, int32_t n, double glide, LaneBuild build) {
    Group<H> l;
    Rows rows;
    for (int32_t k = 0; k < kLanes; ++k) {
        const BiquadLaneVoice& u = v[k < count ? k : 0];
        eachCoefficient(*u.current, [&](int j, double c) { l.set(l.c[j], k, c); });
        eachCoefficient(*u.target, [&](int j, double t) { l.set(l.t[j], k, t); });
        const BiquadMemory& m = *u.memory;
        l.set(l.x1, k, m.x1);
        l.set(l.x2, k, m.x2);
        l.set(l.y1, k, m.y1);
        l.set(l.y2, k, m.y2);
        rows.in[k] = u.in;
        rows.out[k] = u.out;
    }
    Ints bad{};
    if constexpr (H == 1)
        lanes::avx512Build<glideBody<1>>(l, rows, bad, n, glide);
    else
        runLaneKernel<glideBody<H>>(build, l, rows, bad, n, glide);
    for (int32_t k = 0; k < count; ++k) {
        eachCoefficient(*v[k].current, [&](int j, double& c) { c = l.get(l.c[j], k); });
        *v[k].memory = BiquadMemory{l.get(l.x1, k), l.get(l.x2, k), l.get(l.y1, k), l.get(l.y2, k)};
        v[k].nonFinite = bad[k] != 0;
    }
}

}  // namespace

void runGlidingBiquads(BiquadLaneVoice* voices, int32_t count, double glide, int32_t n) {
    const LaneBuild build = laneBuild();
    for (int32_t first = 0; first < count; first += kLanes) {
        const int32_t m = std::min(count - first, kLanes);
        if (build == LaneBuild::Avx512)
            runGroup<1>(voices + first, m, n, glide, build);
        else
            runGroup<2>(voices + first, m, n, glide, build);
    }
}

}  // namespace ostinar
