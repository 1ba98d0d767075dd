#include "engine/dsp/zorm_ladder.h"

#include <cmath>

#include "engine/dsp/one_pole.h"

namespace ostinar {

namespace {

constexpr int32_t kLanes = 8;
constexpr float kCutoffGlide = 0.08f;
constexpr float kFeedbackGlide = 0.1f;
constexpr float kMinHalfCutoffHz = 15.0f;
constexpr float kEaseAboveHz = 5000.0f;
constexpr float kFeedbackScale = 0.52f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kTenThirteenths = 0.7692308f;
constexpr float kThreeThirteenths = 0.23076923f;
constexpr float kSaturationTop = 48.99999f;

// One voice's memories as locals for a group.
struct Lanes {
    float y[4][kLanes];
    float s0[kLanes], sat[kLanes], previous[kLanes], feedback[kLanes], cutoff[kLanes];
    float target[kLanes], twiceQ[kLanes];
};

void load(Lanes& l, const ZormLadderState& s, const ZormLadderVoice* v, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
        const int32_t slot = v[k].slot;
        for (int st = 0; st < 4; ++st) l.y[st][k] = s.stage[st][slot];
        l.s0[k] = s.input[slot];
        l.sat[k] = s.saturated[slot];
        l.previous[k] = s.previousSample[slot];
        l.feedback[k] = s.feedback[slot];
        l.cutoff[k] = s.cutoff[slot];
        l.target[k] = v[k].cutoffHz;
        l.twiceQ[k] = 2.0f * v[k].resonance;
    }
}

void store(const Lanes& l, ZormLadderState& s, const ZormLadderVoice* v, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
        const int32_t slot = v[k].slot;
        for (int st = 0; st < 4; ++st) s.stage[st][slot] = l.y[st][k];
        s.input[slot] = l.s0[k];
        s.saturated[slot] = l.sat[k];
        s.previousSample[slot] = l.previous[k];
        s.feedback[slot] = l.feedback[k];
        s.cutoff[slot] = l.cutoff[k];
    }
}

// One sub-sample of lane k; returns 2 y4.
inline float subSample(Lanes& l, int32_t k, float x, float e, const ZormLadderSetup& setup) {
    l.cutoff[k] += (l.target[k] - l.cutoff[k]) * kCutoffGlide;
    float fc = e * l.cutoff[k] * 0.5f;
    if (fc > setup.halfMaxCutoffHz)
        fc = setup.halfMaxCutoffHz;
    else if (fc < kMinHalfCutoffHz)
        fc = kMinHalfCutoffHz;
    const float ease = fc > kEaseAboveHz ? 1.05f - fc * 1e-5f : 1.0f;
    const float w = fc * kTwoPi * setup.samplePeriod;
    const float g = 0.9892f * w - w * 0.4342f * w + w * 0.1381f * w * w - w * 0.0202f * w * w * w;

    l.feedback[k] = flushTiny(l.feedback[k] + (l.twiceQ[k] - l.feedback[k]) * kFeedbackGlide);
    const float s0 = flushTiny(x - l.feedback[k] * l.sat[k] * ease * kFeedbackScale);
    float before = l.s0[k];
    float u = s0;
    l.s0[k] = s0;
    for (int st = 0; st < 4; ++st) {
        const float blended = u * kTenThirteenths + before * kThreeThirteenths;
        const float y = flushTiny(l.y[st][k] + (blended - l.y[st][k]) * g);
        before = l.y[st][k];
        l.y[st][k] = y;
        u = y;
    }
    const float y4 = u;
    // A non-finite y4 reads the top entry: the index stays inside the table whatever arrives.
    float m = std::fabs(10.0f * y4);
    if (!(m < kSaturationTop)) m = kSaturationTop;
    const auto i = static_cast<int32_t>(m);
    const float f = m - static_cast<float>(i);
    const float t = (1.0f - f) * setup.saturation[i] + f * setup.saturation[i + 1];
    l.sat[k] = y4 < 0.0f ? -t : t;
    return 2.0f * y4;
}

void runGroup(ZormLadderState& state, const ZormLadderVoice* v, int32_t n, int32_t blockSize,
              const ZormLadderSetup& setup) {
    Lanes l;
    load(l, state, v, n);
    float x[kLanes], e[kLanes];
    for (int32_t i = 0; i < blockSize; ++i) {
        for (int32_t k = 0; k < n; ++k) {
            x[k] = v[k].in[i];
            e[k] = setup.exp512(v[k].cv[i]);
        }
        for (int32_t k = 0; k < n; ++k)
            v[k].out[i] = subSample(l, k, (l.previous[k] + x[k]) * 0.5f, e[k], setup);
        for (int32_t k = 0; k < n; ++k) {
            subSample(l, k, x[k], e[k], setup);
            l.previous[k] = x[k];
        }
    }
    store(l, state, v, n);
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
    for (int32_t first = 0; first < count; first += kLanes) {
        const int32_t n = count - first < kLanes ? count - first : kLanes;
        runGroup(state, voices + first, n, blockSize, setup);
    }
}

}  // namespace ostinar
