// Voices of one oscillator core rendered eight side by side. Each lane does its voice's arithmetic
// of the general step in the voice's own order (the controls, the period worked out afresh at each
// frequency change, the ramp and its threshold, the sine), so the rings come out equal to the last
// bit. What is rare stays with the voice path: a lane whose edge falls due at a sample leaves the
// vectors, inserts the edge, rewinds and renders on its own until it stands at the next sample
// again, then rejoins. Voices that start, sync, give cycle positions or play the lowest range take
// the voice path for the whole block.
//
// Counts of ticks (whole numbers far below 2^53) ride in double lanes, where they stay exact.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/oscillator_core.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar {

namespace {

constexpr int kLanes = wide::kWidth;
using wide::Doubles;
using wide::Floats;
using wide::Longs;
using Ints = wide::Signed;

constexpr float kWidthGlideThreshold = 0.001f;
constexpr float kLinearFmHzPerUnit = 10000.0f;
constexpr float kSnapBelow = 1e-37f;

// x = m ? y : x lane by lane, for masks of all ones or all zeros, done on the bits (the
// compiler's own lane choice goes one lane at a time for vectors wider than the machine's).
template <typename V, typename M>
OSTINAR_LANE_BODY void keepWhere(V& x, const M& m, const V& y) {
    x = (V)(((M)x & ~m) | ((M)y & m));
}

// Truncation of values from 0 up, as a conversion to a 64-bit integer does: from 2^23 up every
// float is whole already.
OSTINAR_LANE_BODY void truncate(Floats& x) {
    keepWhere(x, x < 8388608.0f, __builtin_convertvector(__builtin_convertvector(x, Ints), Floats));
}

// m = a >= b lane by lane, compared in the machine's own width (four doubles) and narrowed.
using Doubles4 = double __attribute__((vector_size(4 * sizeof(double))));
using Longs4 = int64_t __attribute__((vector_size(4 * sizeof(int64_t))));
using Ints4 = int32_t __attribute__((vector_size(4 * sizeof(int32_t))));
OSTINAR_LANE_BODY void atLeast(Ints& m, const Doubles& a, const Doubles& b) {
    Doubles4 a0, a1, b0, b1;
    std::memcpy(&a0, &a, sizeof a0);
    std::memcpy(&a1, reinterpret_cast<const char*>(&a) + sizeof a0, sizeof a1);
    std::memcpy(&b0, &b, sizeof b0);
    std::memcpy(&b1, reinterpret_cast<const char*>(&b) + sizeof b0, sizeof b1);
    const Ints4 m0 = __builtin_convertvector(a0 >= b0, Ints4), m1 = __builtin_convertvector(a1 >= b1, Ints4);
    std::memcpy(&m, &m0, sizeof m0);
    std::memcpy(reinterpret_cast<char*>(&m) + sizeof m0, &m1, sizeof m1);
}

}  // namespace

// Up to eight voices: what the voice path keeps per render (setup, block controls, cursor), and
// the voice state the general step touches, one lane per voice.
struct OscillatorCore::Lanes {
    int count = 0;
    int voice[kLanes] = {};
    RenderSetup r[kLanes];
    BlockControls block[kLanes];
    Cursor at[kLanes];
    int again[kLanes] = {};
    double jitter[kLanes] = {};
    // Each lane's frequency at each sample of the block before its bounds: modulated at audio
    // rate, or the block's.
    float frequencyRows[kBlockSize][kLanes] = {};
    // The ring index of the sample at hand, the same for every lane (they start their block at
    // one position and stand at the same sample whenever the vectors step), and the taken rings.
    int p = 0;
    int mask = 0;
    float* rampRings[kLanes] = {};
    float* pulseRings[kLanes] = {};
    float* sineRings[kLanes] = {};

    Doubles ramp{}, slope{}, slopeTick{}, lowThreshold{}, highThreshold{}, highJump{}, cycleTicks{},
        highTicks{};
    Floats frequency{}, period{}, width{}, smoothed{}, pulse{}, sinePhase{}, sineIncrement{},
        triangleLowPass{}, shapingWidth{}, shapingFrequency{};
    Ints half{}, edgeState{}, edgeCount{}, gliding{}, frequencyPending{}, widthPending{}, shapingDirty{},
        latched{}, glideStep{};
    // Per block: width target and glide start, control-rate frequency; masks of the lanes in use,
    // with control-rate modulation, and taking the ramp, pulse, triangle and sine.
    Floats target{}, glideFrom{};
    Ints used{}, controlRate{}, wantTriangle{}, wantSine{}, renderSine{};
    // Lanes that take the voice path at the next sample: an edge's samples are still being rendered
    // again.
    Ints pinned{};

    void load(int l, const OscillatorVoice& s) {
        ramp[l] = s.ramp;
        slope[l] = s.slope;
        slopeTick[l] = s.slopeTick;
        lowThreshold[l] = s.lowThreshold;
        highThreshold[l] = s.highThreshold;
        highJump[l] = s.highJump;
        cycleTicks[l] = double(s.cycleTicks);
        highTicks[l] = double(s.highTicks);
        frequency[l] = s.frequency;
        period[l] = s.period;
        width[l] = s.width;
        smoothed[l] = s.smoothedWidth;
        pulse[l] = s.pulse;
        sinePhase[l] = s.sinePhase;
        sineIncrement[l] = s.sineIncrement;
        triangleLowPass[l] = s.triangleLowPass;
        shapingWidth[l] = s.shapingWidth;
        shapingFrequency[l] = s.shapingFrequency;
        half[l] = s.half;
        edgeState[l] = s.edgeState;
        edgeCount[l] = s.edgeCount;
        frequencyPending[l] = s.frequencyPending;
        widthPending[l] = s.widthPending;
        shapingDirty[l] = s.shapingDirty;
        latched[l] = 0;
        pinned[l] = s.lastEdge >= 0 ? -1 : 0;
        gliding[l] = again[l] ? -1 : 0;
        glideStep[l] = block[l].glideStep;
    }

    void store(int l, OscillatorVoice& s) {
        s.ramp = ramp[l];
        s.slope = slope[l];
        s.slopeTick = slopeTick[l];
        s.lowThreshold = lowThreshold[l];
        s.highThreshold = highThreshold[l];
        s.highJump = highJump[l];
        s.cycleTicks = int64_t(cycleTicks[l]);
        s.highTicks = int64_t(highTicks[l]);
        s.frequency = frequency[l];
        s.period = period[l];
        s.width = width[l];
        s.smoothedWidth = smoothed[l];
        s.pulse = pulse[l];
        s.sinePhase = sinePhase[l];
        s.sineIncrement = sineIncrement[l];
        s.triangleLowPass = triangleLowPass[l];
        s.shapingWidth = shapingWidth[l];
        s.shapingFrequency = shapingFrequency[l];
        s.half = int(half[l]);
        s.edgeState = int(edgeState[l]);
        s.edgeCount = int(edgeCount[l]);
        s.frequencyPending = int(frequencyPending[l]);
        s.widthPending = int(widthPending[l]);
        s.shapingDirty = int(shapingDirty[l]);
        if (latched[l]) s.syncMode = s.syncModeSetting;
        again[l] = gliding[l] ? 1 : 0;
        block[l].glideStep = int(glideStep[l]);
    }
};

// What one sample of the lanes needs of the core.
struct OscillatorCore::LaneKernel {
    const float* glidePowers;
    int glideSteps;
    const float* sine;
    float tickRate;
    double oversampling;
    float samplePeriod;
    float sineScale;  // table entries per Hz and sample
    float sineSize;
    float sineLast;
    float minFrequency;
    float maxFrequency;
};

// The lane kernels; a friend of the core for its lane and render types.
struct OscillatorLaneSteps {
    using Lanes = OscillatorCore::Lanes;
    using Kernel = OscillatorCore::LaneKernel;

    // A new period for the lanes of `update` (the voice path's updatePeriod for a running voice).
    // The counts of ticks come from floats, whose truncations are floats again.
    static OSTINAR_LANE_BODY void updatePeriods(Lanes& g, const Kernel& k, const Ints& update) {
        const Longs update64 = __builtin_convertvector(update, Longs);
        const Floats period = 1.0f / g.frequency;
        keepWhere(g.period, update, period);
        Floats ticks = period * k.tickRate + 0.5f;
        truncate(ticks);
        Floats split = ticks * g.width + 0.5f;
        truncate(split);
        Floats halves = ticks * 0.5f;
        truncate(halves);
        const Longs equal = __builtin_convertvector(g.width == 0.5f, Longs);
        const Doubles ticks64 = __builtin_convertvector(ticks, Doubles);
        const Doubles split64 = __builtin_convertvector(split, Doubles);
        const Doubles halves64 = __builtin_convertvector(halves, Doubles);
        Doubles high = split64, cycle = ticks64, span = ticks64 - split64;
        keepWhere(high, equal, halves64);
        keepWhere(cycle, equal, halves64 * 2.0);
        keepWhere(span, equal, halves64);
        const Doubles slopeTick = 1.0 / span;
        const Doubles slope = k.oversampling * slopeTick;
        Doubles jump = high * slopeTick;
        keepWhere(jump, equal, Doubles{} + 1.0);
        const Doubles low = slope * 0.5 - 0.5;
        Doubles upper = (0.5 - jump) + slope * 0.5;
        keepWhere(upper, equal, low);
        keepWhere(g.cycleTicks, update64, cycle);
        keepWhere(g.highTicks, update64, high);
        keepWhere(g.slopeTick, update64, slopeTick);
        keepWhere(g.slope, update64, slope);
        keepWhere(g.highJump, update64, jump);
        keepWhere(g.lowThreshold, update64, low);
        keepWhere(g.highThreshold, update64, upper);
        const Doubles q = __builtin_convertvector(g.frequency * 2.0f * k.samplePeriod * 0.25f, Doubles) - 1.0;
        keepWhere(g.triangleLowPass, update & g.wantTriangle, __builtin_convertvector(q * q, Floats));
        keepWhere(g.sineIncrement, update & g.wantSine, k.sineScale * g.frequency);
    }

    static OSTINAR_LANE_BODY bool any(const Ints& m) {
        return (m[0] | m[1] | m[2] | m[3] | m[4] | m[5] | m[6] | m[7]) != 0;
    }

    // The controls of the gliding lanes at sample n (the voice path's updateControls).
    static OSTINAR_LANE_BODY void updateControls(Lanes& g, const Kernel& k, const Ints& on, int n) {
        const Ints step = g.glideStep + 1;
        const Ints inTable = step < k.glideSteps;
        float powers[kLanes];
        for (int l = 0; l < kLanes; ++l) powers[l] = inTable[l] ? k.glidePowers[step[l]] : 0.0f;
        Floats power;
        wide::loadLanes(power, powers);
        Floats smoothed = g.target;
        keepWhere(smoothed, inTable, g.target + g.glideFrom * power);
        keepWhere(smoothed, (Floats)((Ints)smoothed & 0x7fffffff) < kSnapBelow, Floats{});
        const Ints stillGliding = (Floats)((Ints)(smoothed - g.target) & 0x7fffffff) > kWidthGlideThreshold;
        keepWhere(smoothed, ~stillGliding, g.target);
        const Ints again = stillGliding | ~g.controlRate;

        Floats f;
        wide::loadLanes(f, g.frequencyRows[n]);
        keepWhere(f, ~(f >= k.minFrequency), Floats{} + k.minFrequency);
        keepWhere(f, f > k.maxFrequency, Floats{} + k.maxFrequency);
        const Ints changed = on & (f != g.frequency);
        keepWhere(g.frequency, changed, f);
        g.frequencyPending |= changed & 1;

        const Ints latch = on & (g.edgeState == 0);
        const Ints differs = latch & (smoothed != g.width);
        g.latched |= latch;
        keepWhere(g.widthPending, latch, differs & 1);
        g.shapingDirty |= differs & 1;
        keepWhere(g.shapingWidth, differs, smoothed);
        keepWhere(g.shapingFrequency, differs, g.frequency);
        const Ints update = latch & changed;
        g.frequencyPending &= ~update;
        if (any(update)) updatePeriods(g, k, update);

        keepWhere(g.smoothed, on, smoothed);
        keepWhere(g.gliding, on, again);
        keepWhere(g.glideStep, on, step);
    }

    // The sine of the lanes of `sine` one sample on, wrapped into the table, and its table value.
    static OSTINAR_LANE_BODY void sineStep(Lanes& g, const Kernel& k, const Ints& sine32, Floats& value) {
        Floats phase = g.sinePhase + g.sineIncrement;
        for (;;) {
            const Ints wrap = sine32 & (phase > k.sineLast);
            if (!any(wrap)) break;
            keepWhere(phase, wrap, phase - k.sineSize);
        }
        keepWhere(g.sinePhase, sine32, phase);
        const Ints index = sine32 & __builtin_convertvector(phase, Ints);
        const Floats fraction = phase - __builtin_convertvector(index, Floats);
        float below[kLanes], above[kLanes];
        for (int l = 0; l < kLanes; ++l) {
            below[l] = k.sine[index[l]];
            above[l] = k.sine[index[l] + 1];
        }
        Floats a, b;
        wide::loadLanes(a, below);
        wide::loadLanes(b, above);
        value = (1.0f - fraction) * a + fraction * b;
    }

    // One sample of the lanes of `on`, none of which has an edge falling due (the voice path's
    // general step without its rare branches).
    static OSTINAR_LANE_BODY void stepLanes(Lanes& g, const Kernel& k, const Ints& on, int n) {
        const Ints gliding = on & g.gliding;
        if (any(gliding)) updateControls(g, k, gliding, n);

        keepWhere(g.ramp, __builtin_convertvector(on, Longs), g.ramp - g.slope);
        Doubles threshold = g.lowThreshold;
        keepWhere(threshold, __builtin_convertvector(g.half != 0, Longs), g.highThreshold);
        Ints crossed;
        atLeast(crossed, threshold, g.ramp);
        crossed &= on;
        g.edgeState |= crossed & 1;
        g.edgeCount -= crossed;

        float ramp[kLanes], pulse[kLanes], sine[kLanes];
        wide::storeLanes(ramp, __builtin_convertvector(g.ramp, Floats));
        wide::storeLanes(pulse, g.pulse);
        const Ints sineOn = on & g.renderSine;
        if (any(sineOn)) {
            Floats value;
            sineStep(g, k, sineOn, value);
            wide::storeLanes(sine, value);
        }

        const int p = g.p;
        for (int l = 0; l < g.count; ++l) {
            if (!on[l]) continue;
            if (g.rampRings[l]) g.rampRings[l][p] += ramp[l];
            if (g.pulseRings[l]) g.pulseRings[l][p] += pulse[l];
            if (g.sineRings[l]) g.sineRings[l][p] = sine[l];
        }
        g.p = (p + 1) & g.mask;
    }

    // The samples of one block for every lane; `alone` takes a lane through one sample on its own.
    template <typename Alone>
    static OSTINAR_LANE_BODY void runBlock(Lanes& g, const Kernel& k, int rewindSamples, Alone alone) {
        for (int n = 0; n < kBlockSize; ++n) {
            const Ints due = g.used & (((g.edgeState == 1) & (g.edgeCount >= rewindSamples)) | g.pinned);
            for (int l = 0; l < g.count; ++l)
                if (due[l]) {
                    g.at[l] = OscillatorCore::Cursor{g.p, (g.p - 1) & g.mask, n, n};
                    alone(l, n + 1);
                }
            stepLanes(g, k, g.used & ~due, n);
        }
    }

    static OSTINAR_WIDE_TARGET void runBlockWide(Lanes& g, const Kernel& k, int rewindSamples,
                                                 void (*alone)(void*, int, int), void* context) {
        runBlock(g, k, rewindSamples, [&](int l, int n) { alone(context, l, n); });
    }
    static void runBlockBaseline(Lanes& g, const Kernel& k, int rewindSamples, void (*alone)(void*, int, int),
                                 void* context) {
        runBlock(g, k, rewindSamples, [&](int l, int n) { alone(context, l, n); });
    }
};

bool OscillatorCore::laneFits(const OscillatorVoice& s, const OscillatorCoreInputs& in,
                              OscillatorCoreOutputs out) const {
    const int ahead = (s.ringPosition - blockStart_) & ringMask_;
    // Voices with only the ramp and pulse taken and the pitch steady for the block run the fast
    // stretch of the voice path, which costs less than a lane.
    const bool generalSteps = !in.fmControlRate || out.sine || out.triangle;
    return generalSteps && s.startFlag != 1 && ahead == lookahead_ - kBlockSize && out.edges &&
           !out.positions && in.sync == nullptr && !loRange_ && s.edgeState != 2 && s.lastEdge < 0 &&
           table_->rewind > 0;
}

void OscillatorCore::renderVoices(const int* voices, int count, const OscillatorCoreInputs* inputs,
                                  const OscillatorCoreOutputs* outputs) {
    Lanes lanes;
    for (int i = 0; i < count; ++i) {
        const int v = voices[i];
        OscillatorVoice& s = voices_[v];
        if (!laneFits(s, inputs[i], outputs[i])) {
            renderVoice(v, inputs[i], outputs[i]);
            continue;
        }
        // The chaos steps in the order of the voices, as one render after the other takes them.
        stepChaos();
        s.baseFrequency *= 1.0f + drift_ * driftAmount_;
        const int l = lanes.count++;
        lanes.voice[l] = v;
        lanes.jitter[l] = jitterChaos_;
        lanes.again[l] = 1;
        beginLaneBlock(v, inputs[i], outputs[i], lanes.r[l], lanes.block[l], lanes.at[l]);
        if (lanes.count == kLanes) {
            renderLanes(lanes);
            lanes.count = 0;
        }
    }
    if (lanes.count > 0) renderLanes(lanes);
}

void OscillatorCore::renderLanes(Lanes& g) {
    const double jitterNow = jitterChaos_;
    g.used = Ints{};
    g.p = g.at[0].p;
    g.mask = ringMask_;
    for (int l = 0; l < g.count; ++l) {
        const OscillatorVoice& s = voices_[g.voice[l]];
        const BlockControls& block = g.block[l];
        const OscillatorCoreOutputs& out = g.r[l].out;
        g.load(l, s);
        g.used[l] = -1;
        g.rampRings[l] = out.ramp ? g.r[l].rampRing : nullptr;
        g.pulseRings[l] = out.pulse ? g.r[l].pulseRing : nullptr;
        g.sineRings[l] = g.r[l].sineWanted ? g.r[l].sineRing : nullptr;
        g.controlRate[l] = block.controlRate ? -1 : 0;
        g.wantTriangle[l] = out.triangle ? -1 : 0;
        g.wantSine[l] = out.sine ? -1 : 0;
        g.renderSine[l] = g.r[l].sineWanted ? -1 : 0;
        g.target[l] = block.widthTarget;
        g.glideFrom[l] = block.glideFrom;
        for (int n = 0; n < kBlockSize; ++n)
            g.frequencyRows[n][l] = block.controlRate ? block.frequency
                                                      : exp16_(block.expFm[n]) * s.baseFrequency +
                                                            block.linFm[n] * kLinearFmHzPerUnit;
    }
    for (int l = g.count; l < kLanes; ++l) {
        g.used[l] = 0;
        g.controlRate[l] = -1;
        g.wantTriangle[l] = g.wantSine[l] = g.renderSine[l] = 0;
        g.frequency[l] = 1.0f;
        for (int n = 0; n < kBlockSize; ++n) g.frequencyRows[n][l] = 1.0f;
        g.at[l] = Cursor{0, 0, 0, 0};
    }

    const LaneKernel kernel{glidePowers_,
                            kGlideSteps,
                            sine_.data,
                            tickRate_,
                            double(table_->oversampling),
                            samplePeriod_,
                            float(sine_.size) * samplePeriod_,
                            float(sine_.size),
                            float(sine_.size - 1),
                            kMinFrequencyHz,
                            maxFrequency_};
    struct Context {
        OscillatorCore* core;
        Lanes* lanes;
    } context{this, &g};
    const auto alone = [](void* c, int l, int n) {
        Context& x = *static_cast<Context*>(c);
        Lanes& g = *x.lanes;
        OscillatorVoice& s = x.core->voices_[g.voice[l]];
        g.store(l, s);
        x.core->stepVoiceTo(s, g.block[l], g.r[l], g.at[l], g.again[l], n, g.jitter[l]);
        g.load(l, s);
    };
    if (wideLanesEnabled())
        OscillatorLaneSteps::runBlockWide(g, kernel, table_->rewind, alone, &context);
    else
        OscillatorLaneSteps::runBlockBaseline(g, kernel, table_->rewind, alone, &context);

    for (int l = 0; l < g.count; ++l) {
        OscillatorVoice& s = voices_[g.voice[l]];
        g.store(l, s);
        s.ringPosition = g.p;
        if (g.r[l].out.triangle) applyShaping(s);
    }
    jitterChaos_ = jitterNow;
}

}  // namespace ostinar
