#include "engine/dsp/zorm_ladder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/lane_tiles.h"
#include "engine/dsp/non_finite.h"
#include "engine/dsp/one_pole.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar {

namespace {

constexpr float kCutoffGlide = 0.08f;
constexpr float kFeedbackGlide = 0.1f;
constexpr float kMinHalfCutoffHz = 15.0f;
constexpr float kEaseAboveHz = 5000.0f;
constexpr float kFeedbackScale = 0.52f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kTenThirteenths = 0.7692308f;
constexpr float kThreeThirteenths = 0.23076923f;
constexpr float kSaturationTop = 48.99999f;

// ---- One voice at a time: the reference the lanes are held to. ----

struct VoiceMemory {
    float y[4];
    float s0, sat, previous, feedback, cutoff;
};

// Calls f(row, field) for every memory: the state's row over all slots and m's field for it (a
// voice's float, or a group's lanes).
template <typename M, typename F>
void eachMemory(ZormLadderState& s, M& m, F f) {
    for (int st = 0; st < 4; ++st) f(s.stage[st], m.y[st]);
    f(s.input, m.s0);
    f(s.saturated, m.sat);
    f(s.previousSample, m.previous);
    f(s.feedback, m.feedback);
    f(s.cutoff, m.cutoff);
}

VoiceMemory loadVoice(ZormLadderState& s, int32_t slot) {
    VoiceMemory m;
    eachMemory(s, m, [slot](const float* row, float& field) { field = row[slot]; });
    return m;
}

void storeVoice(VoiceMemory& m, ZormLadderState& s, int32_t slot) {
    eachMemory(s, m, [slot](float* row, const float& field) { row[slot] = field; });
}

// One sub-sample; returns 2 y4.
float subSample(VoiceMemory& l, float target, float twiceQ, float x, float e, const ZormLadderSetup& setup) {
    l.cutoff += (target - l.cutoff) * kCutoffGlide;
    float fc = e * l.cutoff * 0.5f;
    if (fc > setup.halfMaxCutoffHz)
        fc = setup.halfMaxCutoffHz;
    else if (fc < kMinHalfCutoffHz)
        fc = kMinHalfCutoffHz;
    const float ease = fc > kEaseAboveHz ? 1.05f - fc * 1e-5f : 1.0f;
    const float w = fc * kTwoPi * setup.samplePeriod;
    const float g = 0.9892f * w - w * 0.4342f * w + w * 0.1381f * w * w - w * 0.0202f * w * w * w;

    l.feedback = flushTiny(l.feedback + (twiceQ - l.feedback) * kFeedbackGlide);
    const float s0 = flushTiny(x - l.feedback * l.sat * ease * kFeedbackScale);
    float before = l.s0;
    float u = s0;
    l.s0 = s0;
    for (int st = 0; st < 4; ++st) {
        const float blended = u * kTenThirteenths + before * kThreeThirteenths;
        const float y = flushTiny(l.y[st] + (blended - l.y[st]) * g);
        before = l.y[st];
        l.y[st] = y;
        u = y;
    }
    const float y4 = u;
    // A non-finite y4 reads the top entry: the index stays inside the table whatever arrives.
    float m = std::fabs(10.0f * y4);
    if (!(m < kSaturationTop)) m = kSaturationTop;
    const auto i = static_cast<int32_t>(m);
    const float f = m - static_cast<float>(i);
    const float t = (1.0f - f) * setup.saturation[i] + f * setup.saturation[i + 1];
    l.sat = y4 < 0.0f ? -t : t;
    return 2.0f * y4;
}

// ---- Voices side by side (see lane_dispatch.h): the same operations, lane by lane. ----
//
// One voice's sub-sample is a long serial chain (four stages, then the saturation feeding the next
// input), so a single group of eight lanes leaves the processor waiting on latency. Up to four
// groups (every voice slot) run statement by statement together, giving it independent chains to
// overlap; only as many groups run as the voices fill, so a small voice count runs no more silent
// lanes than before. The AVX-512 build runs two groups in each 512-bit vector: half the
// instructions, every memory in a register, and the saturation entries chosen by permutes instead
// of read lane by lane, which shortens the chain.

using wide::Floats;
using wide::loadLanes;
using wide::storeLanes;
using Ints = wide::Signed;
constexpr int32_t kLanes = wide::kWidth;
constexpr int32_t kMaxGroups = 4;
// Two groups' lanes side by side.
using PairFloats = float __attribute__((vector_size(2 * kLanes * sizeof(float))));
using PairInts = int32_t __attribute__((vector_size(2 * kLanes * sizeof(int32_t))));

template <int G>
using LaneRows = float[kBlockSize][G][kLanes];

// The rows as one run of floats: the kernels step through all of them, a vector at a time that may
// span two groups, which a pointer into the first row's first group may not reach.
template <int G>
const float* runOf(const LaneRows<G>& rows) {
    return reinterpret_cast<const float*>(&rows);
}
template <int G>
float* runOf(LaneRows<G>& rows) {
    return reinterpret_cast<float*>(&rows);
}

template <typename V>
struct GroupOf {
    V y[4];
    V s0, sat, previous, feedback, cutoff, target, twiceQ;
};
using Group = GroupOf<Floats>;

// The saturation table as eight lanes read it: each lane's two neighbours from memory.
struct SaturationReads {
    using Vector = Floats;
    using Index = Ints;
    const float* table;
    OSTINAR_LANE_BODY void pairs(Floats& low, Floats& high, const Ints& i) const {
        wide::gatherPairs(low, high, table, i);
    }
};

// The saturation table as sixteen lanes read it in the AVX-512 build: entries 0..63 (those past
// the table's end are never read) in four vectors, and the same shifted by one, so entry i and
// i + 1 both come from two-source permutes, one over the first 32 entries and one over the rest.
struct SaturationPermutes {
    using Vector = PairFloats;
    using Index = PairInts;
    static constexpr int32_t kSpan = 2 * kLanes;
    PairFloats at[4], next[4];
    explicit OSTINAR_LANE_BODY SaturationPermutes(const float* table) {
        float entries[4 * kSpan + 1] = {};
        std::memcpy(entries, table, kZormSaturationSize * sizeof(float));
        for (int q = 0; q < 4; ++q) {
            loadLanes(at[q], entries + q * kSpan);
            loadLanes(next[q], entries + q * kSpan + 1);
        }
    }
    OSTINAR_LANE_BODY void pairs(PairFloats& low, PairFloats& high, const PairInts& i) const {
        const auto first = i < 2 * kSpan;
        PairFloats a, b;
        permute(a, at[0], at[1], i);
        permute(b, at[2], at[3], i);
        low = first ? a : b;
        permute(a, next[0], next[1], i);
        permute(b, next[2], next[3], i);
        high = first ? a : b;
    }
    // y = lane i modulo 32 of a and b side by side, lane by lane. GCC makes one two-source permute
    // of its builtin; Clang has no such builtin outside a body built for AVX-512 itself, so there
    // the lanes are picked one by one (the same values, only slower).
    OSTINAR_LANE_BODY static void permute(PairFloats& y, const PairFloats& a, const PairFloats& b,
                                          const PairInts& i) {
#if defined(__clang__)
        for (int k = 0; k < kSpan; ++k) {
            const int32_t j = i[k] & (2 * kSpan - 1);
            y[k] = j < kSpan ? a[j] : b[j - kSpan];
        }
#else
        y = __builtin_shuffle(a, b, i);
#endif
    }
};

template <typename V>
OSTINAR_LANE_BODY void flushTinyLanes(V& x) {
    x += kTinyGuard;
    x -= kTinyGuard;
}

// The flush of the input and of the stages, which lies on the chain from sub-sample to sub-sample.
// Without it (kFlush false) each value is instead watched: `least` keeps the least magnitude met,
// so the block can be known afterwards to have met only values the flush leaves as they are.
template <bool kFlush, typename I, typename V>
OSTINAR_LANE_BODY void flushOrWatch(V& x, V& least) {
    if constexpr (kFlush) {
        flushTinyLanes(x);
    } else {
        const V magnitude = (V)((I)x & 0x7fffffff);
        least = magnitude < least ? magnitude : least;  // NaN leaves it
    }
}

// One sub-sample of every lane of G groups, each statement group after group; `out` gets 2 y4.
template <bool kFlush, typename Table, int G, typename V = typename Table::Vector>
OSTINAR_LANE_BODY void subSampleLanes(GroupOf<V> (&l)[G], const V (&x)[G], const V (&e)[G],
                                      const ZormLadderSetup& setup, const Table& saturation, V (&out)[G],
                                      V (&least)[G]) {
    using I = typename Table::Index;
    V g[G], u[G], before[G];
    for (int k = 0; k < G; ++k) {
        l[k].cutoff += (l[k].target - l[k].cutoff) * kCutoffGlide;
        V fc = e[k] * l[k].cutoff * 0.5f;
        fc = fc > setup.halfMaxCutoffHz ? V{} + setup.halfMaxCutoffHz
                                        : (fc < kMinHalfCutoffHz ? V{} + kMinHalfCutoffHz : fc);
        const V ease = fc > kEaseAboveHz ? 1.05f - fc * 1e-5f : V{} + 1.0f;
        const V w = fc * kTwoPi * setup.samplePeriod;
        g[k] = 0.9892f * w - w * 0.4342f * w + w * 0.1381f * w * w - w * 0.0202f * w * w * w;

        l[k].feedback = l[k].feedback + (l[k].twiceQ - l[k].feedback) * kFeedbackGlide;
        flushTinyLanes(l[k].feedback);
        V s0 = x[k] - l[k].feedback * l[k].sat * ease * kFeedbackScale;
        flushOrWatch<kFlush, I>(s0, least[k]);
        before[k] = l[k].s0;
        u[k] = s0;
        l[k].s0 = s0;
    }
    for (int st = 0; st < 4; ++st)
        for (int k = 0; k < G; ++k) {
            const V blended = u[k] * kTenThirteenths + before[k] * kThreeThirteenths;
            V y = l[k].y[st] + (blended - l[k].y[st]) * g[k];
            flushOrWatch<kFlush, I>(y, least[k]);
            before[k] = l[k].y[st];
            l[k].y[st] = y;
            u[k] = y;
        }
    for (int k = 0; k < G; ++k) {
        const V y4 = u[k];
        V m = (V)((I)(10.0f * y4) & 0x7fffffff);  // |10 y4|, as fabs
        m = m < kSaturationTop ? m : V{} + kSaturationTop;
        const I i = __builtin_convertvector(m, I);
        const V f = m - __builtin_convertvector(i, V);
        V low, high;
        saturation.pairs(low, high, i);
        const V t = (1.0f - f) * low + f * high;
        l[k].sat = y4 < 0.0f ? -t : t;
        out[k] = 2.0f * y4;
    }
}

// The recursion over the block for G vectors of lanes, each `width` lanes wide and its own columns
// of the rows: inputs and cutoff factors per sample and lane in, outputs out.
template <bool kFlush, typename Table, int G, typename V = typename Table::Vector>
OSTINAR_LANE_BODY void stepBlock(GroupOf<V> (&l)[G], const float* x, const float* e, float* out,
                                 int32_t blockSize, const ZormLadderSetup& setup, const Table& saturation,
                                 V (&least)[G]) {
    constexpr int32_t width = sizeof(V) / sizeof(float), row = G * width;
    for (int32_t i = 0; i < blockSize; ++i) {
        V xi[G], ei[G], half[G], y[G], odd[G];
        for (int k = 0; k < G; ++k) {
            loadLanes(xi[k], x + i * row + k * width);
            loadLanes(ei[k], e + i * row + k * width);
            half[k] = (l[k].previous + xi[k]) * 0.5f;
        }
        subSampleLanes<kFlush>(l, half, ei, setup, saturation, y, least);
        for (int k = 0; k < G; ++k) storeLanes(out + i * row + k * width, y[k]);
        subSampleLanes<kFlush>(l, xi, ei, setup, saturation, odd, least);  // the odd sub-sample is not kept
        for (int k = 0; k < G; ++k) l[k].previous = xi[k];
    }
}

template <typename I>
OSTINAR_LANE_BODY bool anyLane(const I& mask) {
    bool any = false;
    for (int32_t j = 0; j < int32_t(sizeof(I) / sizeof(int32_t)); ++j) any |= mask[j] != 0;
    return any;
}

// The block, leaving out the flushes on the chain where they change nothing: unless a memory they
// act on starts small in a lane in use (the first `voices` lanes), the block runs without them, and
// is kept unless a value they would have met turned out small; otherwise it runs again with them
// from the same memories. Either way every value is the one the flushes give.
template <typename Table, int G, typename V = typename Table::Vector>
OSTINAR_LANE_BODY void stepBlockFlushed(GroupOf<V> (&l)[G], const float* x, const float* e, float* out,
                                        int32_t blockSize, const ZormLadderSetup& setup,
                                        const Table& saturation, int32_t voices) {
    using I = typename Table::Index;
    constexpr int32_t width = sizeof(V) / sizeof(float);
    const auto anySmall = [voices](const V(&least)[G]) {
        bool small = false;
        for (int k = 0; k < G; ++k) {
            I lane;
            for (int32_t j = 0; j < width; ++j) lane[j] = k * width + j;
            small = small || anyLane((least[k] < kFlushTinyKeeps) & (lane < voices));
        }
        return small;
    };
    GroupOf<V> from[G];
    V least[G];
    for (int k = 0; k < G; ++k) {
        from[k] = l[k];
        least[k] = V{} + kFlushTinyKeeps;
        for (int st = 0; st < 4; ++st) flushOrWatch<false, I>(from[k].y[st], least[k]);
        flushOrWatch<false, I>(from[k].s0, least[k]);
    }
    if (!anySmall(least)) {
        stepBlock<false>(l, x, e, out, blockSize, setup, saturation, least);
        if (!anySmall(least)) return;
        for (int k = 0; k < G; ++k) l[k] = from[k];
    }
    stepBlock<true>(l, x, e, out, blockSize, setup, saturation, least);
}

template <int G>
OSTINAR_LANE_BODY void groupBody(Group (&memory)[G], const LaneRows<G>& x, const LaneRows<G>& e,
                                 LaneRows<G>& out, int32_t blockSize, const ZormLadderSetup& setup,
                                 int32_t voices) {
    Group l[G];  // a local the output stores cannot alias, so the lanes stay in registers
    for (int k = 0; k < G; ++k) l[k] = memory[k];
    stepBlockFlushed(l, runOf<G>(x), runOf<G>(e), runOf<G>(out), blockSize, setup,
                     SaturationReads{setup.saturation}, voices);
    for (int k = 0; k < G; ++k) memory[k] = l[k];
}

// A group's memories into one half of a paired group's (`in`), or back out of it.
OSTINAR_LANE_BODY void pairLanes(Group& group, GroupOf<PairFloats>& pair, int half, bool in) {
    constexpr int32_t kVectors = sizeof(Group) / sizeof(Floats);
    static_assert(sizeof(GroupOf<PairFloats>) == 2 * sizeof(Group));
    auto* lanes = reinterpret_cast<float*>(&group);
    auto* paired = reinterpret_cast<float*>(&pair) + half * kLanes;
    for (int32_t j = 0; j < kVectors; ++j) {
        float* const one = lanes + j * kLanes;
        float* const two = paired + j * 2 * kLanes;
        std::memcpy(in ? two : one, in ? one : two, sizeof(Floats));
    }
}

// The same for an even number of groups, two to a vector: the AVX-512 build's form.
template <int G>
OSTINAR_LANE_BODY void pairedBody(Group (&memory)[G], const LaneRows<G>& x, const LaneRows<G>& e,
                                  LaneRows<G>& out, int32_t blockSize, const ZormLadderSetup& setup,
                                  int32_t voices) {
    static_assert(G % 2 == 0);
    GroupOf<PairFloats> l[G / 2];
    for (int k = 0; k < G; ++k) pairLanes(memory[k], l[k / 2], k % 2, true);
    stepBlockFlushed(l, runOf<G>(x), runOf<G>(e), runOf<G>(out), blockSize, setup,
                     SaturationPermutes(setup.saturation), voices);
    for (int k = 0; k < G; ++k) pairLanes(memory[k], l[k / 2], k % 2, false);
}

// The recursion of G groups in the given build.
template <int G>
void runBody(LaneBuild build, Group (&l)[G], const LaneRows<G>& x, const LaneRows<G>& e, LaneRows<G>& out,
             int32_t length, const ZormLadderSetup& setup, int32_t voices) {
    if constexpr (G % 2 == 0)
        runLaneKernelOr512<pairedBody<G>, groupBody<G>>(build, l, x, e, out, length, setup, voices);
    else
        runLaneKernel<groupBody<G>>(build, l, x, e, out, length, setup, voices);
}

// Marks in seen[g] the lanes of group g whose outputs met an infinity or a NaN in the block: one
// pass over the lanes, where a scan of each voice's output took a call and a tail of its own.
template <int G>
OSTINAR_LANE_BODY void nonFiniteOutputs(const LaneRows<G>& out, int32_t length, Ints (&seen)[G]) {
    for (int g = 0; g < G; ++g) seen[g] = Ints{};
    for (int32_t i = 0; i < length; ++i)
        for (int g = 0; g < G; ++g) {
            wide::Words bits;
            loadLanes(bits, out[i][g]);
            markNonFinite(seen[g], bits);
        }
}

// The first slot of group g's voices where they fill the group and take consecutive slots (as
// the voices sounding together usually do), so that each memory of theirs is one run of a row;
// otherwise -1.
int32_t consecutiveSlots(const ZormLadderVoice* v, int32_t n, int g) {
    const int32_t first = g * kLanes;
    if (n < first + kLanes) return -1;
    for (int32_t k = 1; k < kLanes; ++k)
        if (v[first + k].slot != v[first].slot + k) return -1;
    return v[first].slot;
}

// Up to G groups of voices over up to kBlockSize samples from `start`: their memories and samples
// gathered into lanes (unused lanes run on silence), the recursion, and the outputs and memories
// put back.
template <int G>
void runGroups(ZormLadderState& state, ZormLadderVoice* v, int32_t n, int32_t start, int32_t length,
               const ZormLadderSetup& setup, LaneBuild build) {
    Group l[G]{};
    int32_t runs[G];
    for (int g = 0; g < G; ++g) {
        runs[g] = consecutiveSlots(v, n, g);
        eachMemory(state, l[g], [&](const float* row, Floats& lanes) {
            if (runs[g] >= 0) return wide::loadLanes(lanes, row + runs[g]);
            for (int32_t k = g * kLanes; k < n && k < (g + 1) * kLanes; ++k)
                lanes[k % kLanes] = row[v[k].slot];
        });
    }
    alignas(32) LaneRows<G> x, e, out;
    // Rows of the voices' inputs, cutoff factors (512^cv) and outputs; the unused lanes read
    // silence and write a spare row. A steady sum (the usual case: control-rate sources) is read
    // once, and a group whose voices all take one goes into its lanes without rows.
    alignas(32) float factors[G][kLanes][kBlockSize];
    alignas(32) float silence[kBlockSize] = {}, spare[kBlockSize];
    const float* inRows[G][kLanes];
    const float* factorRows[G][kLanes];
    float* outRows[G][kLanes];
    Floats steadyFactor[G]{};
    bool steady[G];
    for (int g = 0; g < G; ++g) steady[g] = true;
    for (int32_t k = 0; k < n; ++k) steady[k / kLanes] = steady[k / kLanes] && v[k].steadyCv;
    for (int32_t k = 0; k < G * kLanes; ++k) {
        const int g = k / kLanes, lane = k % kLanes;
        if (k >= n) {
            inRows[g][lane] = factorRows[g][lane] = silence;
            outRows[g][lane] = spare;
            continue;
        }
        l[g].target[lane] = v[k].cutoffHz;
        l[g].twiceQ[lane] = 2.0f * v[k].resonance;
        inRows[g][lane] = v[k].in + start;
        outRows[g][lane] = v[k].out + start;
        factorRows[g][lane] = factors[g][lane];
        if (!v[k].steadyCv) {
            setup.exp512.readBlock(v[k].cv + start, factors[g][lane], length);
            continue;
        }
        steadyFactor[g][lane] = setup.exp512(v[k].cv[0]);
        if (!steady[g])
            for (int32_t i = 0; i < length; ++i) factors[g][lane][i] = steadyFactor[g][lane];
    }
    for (int g = 0; g < G; ++g) {
        runLaneKernel<wide::rowsToLanes>(build, inRows[g], &x[0][g][0], G * kLanes, length);
        if (!steady[g]) {
            runLaneKernel<wide::rowsToLanes>(build, factorRows[g], &e[0][g][0], G * kLanes, length);
            continue;
        }
        for (int32_t i = 0; i < length; ++i) wide::storeLanes(e[i][g], steadyFactor[g]);
    }
    runBody<G>(build, l, x, e, out, length, setup, n);
    for (int g = 0; g < G; ++g)
        runLaneKernel<wide::lanesToRows>(build, &out[0][g][0], G * kLanes, outRows[g], length);
    Ints nonFinite[G];
    runLaneKernel<nonFiniteOutputs<G>>(build, out, length, nonFinite);
    for (int32_t k = 0; k < n; ++k) v[k].nonFinite = v[k].nonFinite || nonFinite[k / kLanes][k % kLanes] != 0;
    for (int g = 0; g < G; ++g)
        eachMemory(state, l[g], [&](float* row, const Floats& lanes) {
            if (runs[g] >= 0) return wide::storeLanes(row + runs[g], lanes);
            for (int32_t k = g * kLanes; k < n && k < (g + 1) * kLanes; ++k)
                row[v[k].slot] = lanes[k % kLanes];
        });
}

}  // namespace

void buildZormSaturation(float (&table)[kZormSaturationSize]) {
    for (int32_t i = 0; i < kZormSaturationSize; ++i)
        table[i] = static_cast<float>(std::round(std::tanh(i / 10.0) * 1e6) / 1e6);
}

void ZormLadderState::clearVoice(int32_t v) {
    for (auto& s : stage) s[v] = 0.0f;
    input[v] = saturated[v] = previousSample[v] = feedback[v] = cutoff[v] = 0.0f;
}

void runZormLadder(ZormLadderState& state, ZormLadderVoice* voices, int32_t count, int32_t blockSize,
                   const ZormLadderSetup& setup) {
    const LaneBuild build = laneBuild();
    for (int32_t k = 0; k < count; ++k) voices[k].nonFinite = false;
    for (int32_t first = 0; first < count;) {
        const int32_t left = count - first;
        const int32_t n = std::min(left, kMaxGroups * kLanes);
        for (int32_t start = 0; start < blockSize; start += kBlockSize) {
            const int32_t length = std::min(blockSize - start, kBlockSize);
            // Three groups run as four in the AVX-512 build, which takes them two to a vector.
            const int32_t groups = (n + kLanes - 1) / kLanes;
            switch (groups == 3 && build == LaneBuild::Avx512 ? 4 : groups) {
                case 1:
                    runGroups<1>(state, voices + first, n, start, length, setup, build);
                    break;
                case 2:
                    runGroups<2>(state, voices + first, n, start, length, setup, build);
                    break;
                case 3:
                    runGroups<3>(state, voices + first, n, start, length, setup, build);
                    break;
                default:
                    runGroups<4>(state, voices + first, n, start, length, setup, build);
                    break;
            }
        }
        first += n;
    }
}

void runZormLadderOneByOne(ZormLadderState& state, ZormLadderVoice* voices, int32_t count, int32_t blockSize,
                           const ZormLadderSetup& setup) {
    for (int32_t k = 0; k < count; ++k) {
        ZormLadderVoice& v = voices[k];
        VoiceMemory m = loadVoice(state, v.slot);
        const float twiceQ = 2.0f * v.resonance;
        for (int32_t i = 0; i < blockSize; ++i) {
            const float x = v.in[i], e = setup.exp512(v.cv[i]);
            v.out[i] = subSample(m, v.cutoffHz, twiceQ, (m.previous + x) * 0.5f, e, setup);
            subSample(m, v.cutoffHz, twiceQ, x, e, setup);
            m.previous = x;
        }
        storeVoice(m, state, v.slot);
        v.nonFinite = anyNonFinite(v.out, blockSize);
    }
}

}  // namespace ostinar
