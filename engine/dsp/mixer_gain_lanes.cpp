#include "engine/dsp/mixer_gain_lanes.h"

#include <immintrin.h>

#include <cstring>

#include "engine/dsp/clamp_lanes.h"
#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/one_pole.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar {

namespace {

using wide::Floats, wide::Signed, wide::kWidth, wide::loadLanes, wide::storeLanes, wide::transpose;
constexpr int kLanes = kWidth;
using Tile = Floats[kLanes];

// What every lane of one channel's block shares.
struct LaneSetup {
    const float* table;
    int32_t last;  // the table's last index, at least 1
    float lo, hi, scale, offset;
    float first, end;  // the first and the last entry
    float twiceAmount, amount, scaled, keep;
};

// The first m of eight values to and from memory (0 < m <= 8), the rest of the lanes 0; fixed-size
// copies only, so no library call for a short tail.
OSTINAR_LANE_BODY void copyPart(float* to, const float* from, int m) {
    int i = 0;
    if (m & 4) std::memcpy(to, from, 4 * sizeof(float)), i = 4;
    if (m & 2) std::memcpy(to + i, from + i, 2 * sizeof(float)), i += 2;
    if (m & 1) to[i] = from[i];
}

OSTINAR_LANE_BODY void loadPart(Floats& v, const float* p, int m) {
    if (m == kLanes) return loadLanes(v, p);
    alignas(32) float part[kLanes] = {};
    copyPart(part, p, m);
    loadLanes(v, part);
}

OSTINAR_LANE_BODY void storePart(float* p, const Floats& v, int m) {
    if (m == kLanes) return storeLanes(p, v);
    alignas(32) float part[kLanes];
    storeLanes(part, v);
    copyPart(p, part, m);
}

// a < b ? a : b and a > b ? a : b lane by lane, which is what the processor's minimum and maximum
// give (the second operand where either is NaN); the compiler keeps such selects as compares and
// blends.
OSTINAR_LANE_BODY OSTINAR_WIDE_TARGET Floats lesser(const Floats& a, const Floats& b) {
    return (Floats)_mm256_min_ps((__m256)a, (__m256)b);
}
OSTINAR_LANE_BODY OSTINAR_WIDE_TARGET Floats greater(const Floats& a, const Floats& b) {
    return (Floats)_mm256_max_ps((__m256)a, (__m256)b);
}

// ScaledRangeLookup's value lane by lane. Entries i and i + 1 come as one pair; at the last index
// the pair before it is read and both weights take its upper entry, as the single read clamps.
// The pairs of lanes 0, 1, 4, 5 and of lanes 2, 3, 6, 7 fill one vector each, so that one shuffle
// within the 128-bit halves puts the lower entries, and one the upper, back in lane order.
// kInside: every value lies where the index needs no clamp and no end is chosen (see
// boundedWithinTable), so those steps, which would change nothing, are left out.
template <bool kInside>
OSTINAR_LANE_BODY OSTINAR_WIDE_TARGET void lookupLanes(const LaneSetup& s, const Floats& v, Floats& r) {
    const Floats scaled = v * s.scale + s.offset;
    Signed i = __builtin_convertvector(scaled, Signed);
    const Floats fr = scaled - __builtin_convertvector(i, Floats);
    const Signed last = Signed{} + s.last;
    Signed at = i;
    if constexpr (!kInside) {
        i = i < last ? i : last;
        i = i > Signed{} ? i : Signed{};
        at = i < last - 1 ? i : last - 1;
    }
    // Two gathers of four pairs each: lanes 0, 1, 4, 5 and lanes 2, 3, 6, 7.
    const __m256i index = (__m256i)at;
    const __m128i low = _mm256_castsi256_si128(index), high = _mm256_extracti128_si256(index, 1);
    const auto* t = reinterpret_cast<const long long*>(s.table);
    const Floats o = (Floats)_mm256_i32gather_epi64(t, _mm_unpacklo_epi64(low, high), 4);
    const Floats n = (Floats)_mm256_i32gather_epi64(t, _mm_unpackhi_epi64(low, high), 4);
    Floats a = __builtin_shufflevector(o, n, 0, 2, 8, 10, 4, 6, 12, 14);
    const Floats b = __builtin_shufflevector(o, n, 1, 3, 9, 11, 5, 7, 13, 15);
    if constexpr (!kInside) a = i == last ? b : a;
    r = (1.0f - fr) * a + fr * b;
    if constexpr (!kInside) {
        r = v > s.lo ? r : Floats{} + s.first;
        r = v >= s.hi ? Floats{} + s.end : r;
    }
}

enum class StepKind { Linear, Exponential, ExponentialInside };

// A row of AM values becomes the glide's steps T k.
template <StepKind kKind>
OSTINAR_LANE_BODY OSTINAR_WIDE_TARGET void stepLanes(const LaneSetup& s, Floats& row) {
    clampFiniteLanes(row, MixerGainStage::kInputLimit);
    if constexpr (kKind == StepKind::Linear) {
        row = (row * s.amount + 1.0f) * s.scaled;
    } else {
        constexpr float kBound = MixerGainStage::kMaxAmExponent;
        const Floats e = s.twiceAmount * row;
        // boundedExponent; e is finite here (the value is clamped, the amount bounded), where a
        // minimum and a maximum give the same.
        const Floats bounded = greater(lesser(e, Floats{} + kBound), Floats{} - kBound);
        Floats t;
        lookupLanes<kKind == StepKind::ExponentialInside>(s, bounded * (1.0f / 3.0f), t);
        row = t * t * t * s.scaled;
    }
}

// One group of voices over n samples, eight at a time. The steps and gains run a lane per voice;
// the samples are clamped and scaled in the voices' own rows, so only the AM values and the gains
// are turned about.
template <StepKind kKind>
OSTINAR_LANE_BODY OSTINAR_WIDE_TARGET void groupBody(const LaneSetup& setup, const float* const* x,
                                                     const float* const* am, float* const* y, int lanes,
                                                     Floats& gain, int n) {
    const LaneSetup s = setup;  // held apart from the blocks written, so nothing is read again
    Floats g = gain;
    for (int start = 0; start < n; start += kLanes) {
        const int m = n - start < kLanes ? n - start : kLanes;
        Tile rows;
        for (int l = 0; l < kLanes; ++l) {
            rows[l] = Floats{};
            if (l < lanes) loadPart(rows[l], am[l] + start, m);
        }
        transpose(rows);
        for (int j = 0; j < m; ++j) stepLanes<kKind>(s, rows[j]);
        // The steps T k become the gains by which each sample is scaled; a tile starts at a
        // multiple of eight, so its groups of four are the block's.
        glideGains(g, s.keep, rows, m);
        transpose(rows);
        for (int l = 0; l < lanes; ++l) {
            Floats v;
            loadPart(v, x[l] + start, m);
            clampFiniteLanes(v, MixerGainStage::kInputLimit);
            storePart(y[l] + start, rows[l] * v, m);
        }
    }
    g += kTinyGuard;  // flushTiny, lane by lane
    g -= kTinyGuard;
    gain = g;
}

// Every group of the run, eight voices at a time. The groups run only in the AVX2 build: built for
// SSE2 alone, the selects and shuffles of eight lanes fall apart into single values and lose to the
// voices run one by one.
template <StepKind kKind>
void runGroups(const LaneSetup& s, MixerGainLaneRun& run, int n) {
    for (int first = 0; first < run.count; first += kLanes) {
        const int lanes = run.count - first < kLanes ? run.count - first : kLanes;
        Floats gain{};
        for (int l = 0; l < lanes; ++l) gain[l] = run.gain[first + l];
        lanes::wideBuild<groupBody<kKind>>(s, run.x + first, run.am + first, run.y + first, lanes, gain, n);
        for (int l = 0; l < lanes; ++l) run.gain[first + l] = gain[l];
    }
}

// Whether every bounded exponent reads between two entries of the table, index and index + 1
// both inside it: the clamps of the index and the choices at the table's ends then change
// nothing. x scale + offset never decreases as x grows, so the two extremes tell.
bool boundedWithinTable(const ScaledRangeLookup& lookup) {
    const RangeTable& t = lookup.table();
    const float third = MixerGainStage::kMaxAmExponent * (1.0f / 3.0f);
    if (!(t.lo < -third && third < t.hi && lookup.scale() > 0.0f)) return false;
    const float low = -third * lookup.scale() + lookup.offset();
    const float high = third * lookup.scale() + lookup.offset();
    return low >= 0.0f && high < float(t.size - 1);
}

}  // namespace

void runMixerGainLanes(const MixerGainStage& stage, MixerGainLaneRun& run, int32_t n) noexcept {
    if (n > MixerGainStage::kMaxBlockSize) n = MixerGainStage::kMaxBlockSize;
    const RangeTable& table = stage.exp10.table();
    if (!wideLanesEnabled() || (!stage.linear && (!table.data || table.size < 2))) {
        // No AVX2, or too small a table for the paired reads: the voices one by one.
        for (int k = 0; k < run.count; ++k)
            run.gain[k] = stage.run(run.gain[k], run.x[k], run.am[k], false, run.y[k], n);
        return;
    }
    const float k = stage.coef;
    const LaneSetup s{table.data,
                      table.size - 1,
                      table.lo,
                      table.hi,
                      stage.exp10.scale(),
                      stage.exp10.offset(),
                      table.data ? table.data[0] : 0.0f,
                      table.data ? table.data[table.size - 1] : 0.0f,
                      2.0f * stage.amAmount,
                      stage.amAmount,
                      stage.linear ? 0.5f * stage.level * k : stage.level * k,
                      1.0f - k};
    if (stage.linear)
        runGroups<StepKind::Linear>(s, run, n);
    else if (boundedWithinTable(stage.exp10))
        runGroups<StepKind::ExponentialInside>(s, run, n);
    else
        runGroups<StepKind::Exponential>(s, run, n);
}

}  // namespace ostinar
