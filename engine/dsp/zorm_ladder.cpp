#include "engine/dsp/zorm_ladder.h"

#include <cmath>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/wide_kernel.h"
#include "engine/dsp/one_pole.h"

namespace ostinar {

namespace {

constexpr int32_t kLanes = wide::kWidth;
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

// ---- Eight voices side by side (see lane_dispatch.h): the same operations, lane by lane. ----

using wide::Floats;
using wide::loadLanes;
using wide::storeLanes;
using Ints = wide::Signed;
using LaneRows = float[kBlockSize][kLanes];

struct Group {
    Floats y[4];
    Floats s0, sat, previous, feedback, cutoff, target, twiceQ;
};

OSTINAR_LANE_BODY void flushTinyLanes(Floats& x) {
    x += kTinyGuard;
    x -= kTinyGuard;
}

// One sub-sample of every lane; `out` gets 2 y4.
OSTINAR_LANE_BODY void subSampleLanes(Group& l, const Floats& x, const Floats& e,
                                      const ZormLadderSetup& setup, Floats& out) {
    l.cutoff += (l.target - l.cutoff) * kCutoffGlide;
    Floats fc = e * l.cutoff * 0.5f;
    fc = fc > setup.halfMaxCutoffHz ? Floats{} + setup.halfMaxCutoffHz
                                    : (fc < kMinHalfCutoffHz ? Floats{} + kMinHalfCutoffHz : fc);
    const Floats ease = fc > kEaseAboveHz ? 1.05f - fc * 1e-5f : Floats{} + 1.0f;
    const Floats w = fc * kTwoPi * setup.samplePeriod;
    const Floats g = 0.9892f * w - w * 0.4342f * w + w * 0.1381f * w * w - w * 0.0202f * w * w * w;

    l.feedback = l.feedback + (l.twiceQ - l.feedback) * kFeedbackGlide;
    flushTinyLanes(l.feedback);
    Floats s0 = x - l.feedback * l.sat * ease * kFeedbackScale;
    flushTinyLanes(s0);
    Floats before = l.s0;
    Floats u = s0;
    l.s0 = s0;
    for (int st = 0; st < 4; ++st) {
        const Floats blended = u * kTenThirteenths + before * kThreeThirteenths;
        Floats y = l.y[st] + (blended - l.y[st]) * g;
        flushTinyLanes(y);
        before = l.y[st];
        l.y[st] = y;
        u = y;
    }
    const Floats y4 = u;
    Floats m = (Floats)((Ints)(10.0f * y4) & 0x7fffffff);  // |10 y4|, as fabs
    m = m < kSaturationTop ? m : Floats{} + kSaturationTop;
    const Ints i = __builtin_convertvector(m, Ints);
    const Floats f = m - __builtin_convertvector(i, Floats);
    Floats low, high;
    for (int k = 0; k < kLanes; ++k) {
        low[k] = setup.saturation[i[k]];
        high[k] = setup.saturation[i[k] + 1];
    }
    const Floats t = (1.0f - f) * low + f * high;
    l.sat = y4 < 0.0f ? -t : t;
    out = 2.0f * y4;
}

// The recursion over the block for eight lanes: inputs and cutoff factors per sample and lane in,
// outputs out.
OSTINAR_LANE_BODY void groupBody(Group& memory, const LaneRows& x, const LaneRows& e, LaneRows& out,
                                 int32_t blockSize, const ZormLadderSetup& setup) {
    Group l = memory;  // a local the output stores cannot alias, so the lanes stay in registers
    for (int32_t i = 0; i < blockSize; ++i) {
        Floats xi, ei, y, odd;
        loadLanes(xi, x[i]);
        loadLanes(ei, e[i]);
        subSampleLanes(l, (l.previous + xi) * 0.5f, ei, setup, y);
        storeLanes(out[i], y);
        subSampleLanes(l, xi, ei, setup, odd);  // the odd sub-sample is not kept
        l.previous = xi;
    }
    memory = l;
}

// Up to eight voices over up to kBlockSize samples from `start`: their memories and samples
// gathered into lanes (unused lanes run on silence), the recursion, and the outputs and memories
// put back.
void runGroup(ZormLadderState& state, const ZormLadderVoice* v, int32_t n, int32_t start, int32_t length,
              const ZormLadderSetup& setup, bool wide) {
    Group l{};
    eachMemory(state, l, [&](const float* row, Floats& lanes) {
        for (int32_t k = 0; k < n; ++k) lanes[k] = row[v[k].slot];
    });
    alignas(32) LaneRows x{}, e{}, out;
    for (int32_t k = 0; k < n; ++k) {
        l.target[k] = v[k].cutoffHz;
        l.twiceQ[k] = 2.0f * v[k].resonance;
        for (int32_t i = 0; i < length; ++i) {
            x[i][k] = v[k].in[start + i];
            e[i][k] = setup.exp512(v[k].cv[start + i]);
        }
    }
    runLaneKernel<groupBody>(wide, l, x, e, out, length, setup);
    eachMemory(state, l, [&](float* row, const Floats& lanes) {
        for (int32_t k = 0; k < n; ++k) row[v[k].slot] = lanes[k];
    });
    for (int32_t k = 0; k < n; ++k)
        for (int32_t i = 0; i < length; ++i) v[k].out[start + i] = out[i][k];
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

void runZormLadder(ZormLadderState& state, const ZormLadderVoice* voices, int32_t count, int32_t blockSize,
                   const ZormLadderSetup& setup) {
    const bool wide = wideLanesEnabled();
    for (int32_t first = 0; first < count; first += kLanes) {
        const int32_t n = count - first < kLanes ? count - first : kLanes;
        for (int32_t start = 0; start < blockSize; start += kBlockSize) {
            const int32_t length = blockSize - start < kBlockSize ? blockSize - start : kBlockSize;
            runGroup(state, voices + first, n, start, length, setup, wide);
        }
    }
}

void runZormLadderOneByOne(ZormLadderState& state, const ZormLadderVoice* voices, int32_t count,
                           int32_t blockSize, const ZormLadderSetup& setup) {
    for (int32_t k = 0; k < count; ++k) {
        const ZormLadderVoice& v = voices[k];
        VoiceMemory m = loadVoice(state, v.slot);
        const float twiceQ = 2.0f * v.resonance;
        for (int32_t i = 0; i < blockSize; ++i) {
            const float x = v.in[i], e = setup.exp512(v.cv[i]);
            v.out[i] = subSample(m, v.cutoffHz, twiceQ, (m.previous + x) * 0.5f, e, setup);
            subSample(m, v.cutoffHz, twiceQ, x, e, setup);
            m.previous = x;
        }
        storeVoice(m, state, v.slot);
    }
}

}  // namespace ostinar
