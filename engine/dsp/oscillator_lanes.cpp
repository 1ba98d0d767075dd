// Voices of one oscillator core rendered eight side by side. Each lane does its voice's arithmetic
// of the general step in the voice's own order (the controls, the period worked out afresh at each
// frequency change, the ramp and its threshold, the sine), so the rings come out equal to the last
// bit. What is rare stays with the voice path: a lane whose edge falls due at a sample leaves the
// vectors, inserts the edge, rewinds and renders on its own until it stands at a sample where no
// edge falls due, then rejoins. Voices that start, sync, give cycle positions or play the lowest
// range take the voice path for the whole block.
//
// Counts of ticks (whole numbers far below 2^53) ride in double lanes, where they stay exact.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/oscillator_core.h"
#include "engine/dsp/oscillator_fm_rows.h"
#include "engine/dsp/oscillator_lane_periods.h"
#include "engine/dsp/oscillator_lane_vectors.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar {

using namespace oscillator_lanes;

namespace {

constexpr float kWidthGlideThreshold = 0.001f;
constexpr float kSnapBelow = 1e-37f;

// Lane l of eight doubles, found by its place in memory: which half of the vector holds it would be
// a branch, taken this way and that as lanes of either half take the voice path in turn.
static_assert(sizeof(Doubles8) == kLanes * sizeof(double));
double laneOf(const Doubles8& v, int l) {
    double x;
    std::memcpy(&x, reinterpret_cast<const unsigned char*>(&v) + size_t(l) * sizeof x, sizeof x);
    return x;
}
void setLane(Doubles8& v, int l, double x) {
    std::memcpy(reinterpret_cast<unsigned char*>(&v) + size_t(l) * sizeof x, &x, sizeof x);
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
    // rate, or the block's. With no lane at audio rate the rows are not filled and every sample
    // reads the block's frequencies. (Filled whole before they are read: not cleared.)
    float frequencyRows[kBlockSize][kLanes];
    bool audioRateRows = false;
    Floats blockFrequency{};
    // The ring index of the block's first sample and, once the block is rendered, of the sample
    // after its last, the same for every lane (they start their block at one position and stand
    // at the same sample whenever the vectors step), and the taken rings.
    int start = 0;
    int p = 0;
    int mask = 0;
    float* rampRings[kLanes] = {};
    float* pulseRings[kLanes] = {};
    float* sineRings[kLanes] = {};
    // The ramp and sine of each sample the vectors stepped, added to (the sine: written into) the
    // rings lane by lane from the lane's first sample not yet there: before the lane takes the
    // voice path, which works on its rings, and at the block's end. Each ring entry still sees
    // its additions in the voice path's order. The pulse holds between edges, so it needs no row.
    // (Whole tiles of eight rows, and of sixteen: the block's end turns them eight or sixteen at a
    // time.)
    static constexpr int kRows = (kBlockSize + 2 * kLanes - 1) / (2 * kLanes) * (2 * kLanes);
    alignas(sizeof(Floats)) float rampRows[kRows][kLanes] = {};
    alignas(sizeof(Floats)) float sineRows[kRows][kLanes] = {};
    int pendingFrom[kLanes] = {};

    Doubles8 ramp{}, slope{}, slopeTick{}, lowThreshold{}, highThreshold{}, highJump{}, cycleTicks{},
        highTicks{};
    Floats frequency{}, period{}, width{}, smoothed{}, pulse{}, sinePhase{}, sineIncrement{},
        triangleLowPass{}, shapingWidth{}, shapingFrequency{};
    Ints half{}, edgeState{}, edgeCount{}, gliding{}, frequencyPending{}, widthPending{}, shapingDirty{},
        latched{}, glideStep{};
    // Per block: width target and glide start, control-rate frequency; masks of the lanes in use,
    // with control-rate modulation, and taking the ramp, pulse, triangle and sine (and whether any lane
    // takes the triangle or the sine).
    Floats target{}, glideFrom{};
    Ints used{}, controlRate{}, wantTriangle{}, wantSine{}, renderSine{};
    bool anyTriangle = false, anySine = false;
    // Lanes that take the voice path at the next sample: an edge's samples are still being rendered
    // again.
    Ints pinned{};
    // The sample each lane rejoins the vectors at: a lane whose edges fall due at sample after
    // sample stays on the voice path for them, and the vectors pass it by until then.
    Ints rejoinAt{};
    int lastRejoin = 0;

    void load(int l, const OscillatorVoice& s) {
        setLane(ramp, l, s.ramp);
        setLane(slope, l, s.slope);
        setLane(slopeTick, l, s.slopeTick);
        setLane(lowThreshold, l, s.lowThreshold);
        setLane(highThreshold, l, s.highThreshold);
        setLane(highJump, l, s.highJump);
        setLane(cycleTicks, l, double(s.cycleTicks));
        setLane(highTicks, l, double(s.highTicks));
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
        s.ramp = laneOf(ramp, l);
        s.slope = laneOf(slope, l);
        s.slopeTick = laneOf(slopeTick, l);
        s.lowThreshold = laneOf(lowThreshold, l);
        s.highThreshold = laneOf(highThreshold, l);
        s.highJump = laneOf(highJump, l);
        s.cycleTicks = int64_t(laneOf(cycleTicks, l));
        s.highTicks = int64_t(laneOf(highTicks, l));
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

    // What holds from one sample to the next while no lane takes the voice path: the lanes that
    // step, and that mask widened to the double lanes; the lanes in their high half, widened, and
    // each lane's threshold for its half; the lanes whose width is the one their period rows were
    // worked out for. The lanes that took a new slope and thresholds from the rows and still owe
    // the rest of their period, with the frequency it belongs to. Per block: the lanes whose width
    // glides, and whether any lane renders the sine. And the lanes' state that changes at every
    // sample (ramp, slope, edge state and count, sine phase), held here while the vectors step so
    // that no sample waits for the last one's stores, and handed back (giveBack) before the voice
    // path or the block's end reads it.
    template <typename D>
    struct Stretch {
        Ints on;
        MaskOf<D> on64, high;
        D threshold;
        Ints rowsFit;
        Ints owing;
        Floats owedFrequency;
        Ints widthGlides;
        bool sine;
        D ramp, slope;
        Ints edgeState, edgeCount;
        Floats sinePhase;
    };

    // The state that changes at every sample, each field of the lanes with its copy in the
    // stretch, from the lanes (take) and back to them (giveBack).
    template <typename G, typename R, typename Move>
    static OSTINAR_LANE_BODY void eachCarried(G& g, R& run, Move move) {
        move(g.ramp, run.ramp);
        move(g.slope, run.slope);
        move(g.edgeState, run.edgeState);
        move(g.edgeCount, run.edgeCount);
        move(g.sinePhase, run.sinePhase);
    }
    template <typename D>
    static OSTINAR_LANE_BODY void take(const Lanes& g, Stretch<D>& run) {
        eachCarried(g, run, [](const auto& kept, auto& held) {
            if constexpr (std::is_same_v<std::decay_t<decltype(kept)>, Doubles8>)
                loadDoubles(held, kept);
            else
                held = kept;
        });
    }
    template <typename D>
    static OSTINAR_LANE_BODY void giveBack(Lanes& g, const Stretch<D>& run) {
        eachCarried(g, run, [](auto& kept, const auto& held) {
            if constexpr (std::is_same_v<std::decay_t<decltype(kept)>, Doubles8>)
                storeDoubles(kept, held);
            else
                kept = held;
        });
    }

    // Each sample's slope and thresholds at the lanes' frequencies of that sample (modulated at
    // audio rate) and the widths of the block's start: worked out for the whole block before the
    // lanes step, where no division waits for the ramps, and taken by lanes whose width is still
    // the one the rows were worked out for.
    // The AVX-512 build keeps the frequencies they were worked out at, within the core's range,
    // for the lanes' steps (in the others, whose doubles are two halves, reading them back cost
    // more than working them out again).
    template <typename D>
    struct PeriodRows {
        bool filled;
        Floats width;
        D slope[kBlockSize], low[kBlockSize], upper[kBlockSize];
        Floats frequency[kBlockSize];
    };

    // The slope of the lanes of `update` as they step, and the threshold of each one's half.
    template <typename D>
    static OSTINAR_LANE_BODY void putStepSlope(Stretch<D>& run, const MaskOf<D>& update64, const D& slope,
                                               const D& low, const D& upper) {
        keepWhere(run.slope, update64, slope);
        D threshold = low;
        keepWhere(threshold, run.high, upper);
        keepWhere(run.threshold, update64, threshold);
    }
    // The slope and thresholds of the lanes of `update`, and the threshold of each one's half.
    template <typename D>
    static OSTINAR_LANE_BODY void putSlope(Lanes& g, Stretch<D>& run, const MaskOf<D>& update64,
                                           const D& slope, const D& low, const D& upper) {
        keepWhere(g.lowThreshold, update64, low);
        keepWhere(g.highThreshold, update64, upper);
        putStepSlope(run, update64, slope, low, upper);
    }

    // A new period at `frequency` for the lanes of `update` (the voice path's updatePeriod).
    template <typename D>
    static OSTINAR_LANE_BODY void updatePeriods(Lanes& g, const Kernel& k, const Ints& update,
                                                Stretch<D>& run, const Floats& frequency) {
        Period<D> p;
        withHalves<D>(update, g.width, [&](auto equal) {
            workOutPeriod<decltype(equal)::value>(k.tickRate, k.oversampling, frequency, g.width, p);
        });
        MaskOf<D> update64;
        widen(update64, update);
        keepWhere(g.period, update, p.period);
        keepWhere(g.cycleTicks, update64, p.cycle);
        keepWhere(g.highTicks, update64, p.high);
        keepWhere(g.slopeTick, update64, p.slopeTick);
        keepWhere(g.highJump, update64, p.jump);
        putSlope(g, run, update64, p.slope, p.low, p.upper);
        if (g.anyTriangle) {
            D q;
            toDoubles(q, frequency * 2.0f * k.samplePeriod * 0.25f);
            q = q - 1.0;
            Floats squared;
            toFloats(squared, q * q);
            keepWhere(g.triangleLowPass, update & g.wantTriangle, squared);
        }
        if (g.anySine) keepWhere(g.sineIncrement, update & g.wantSine, k.sineScale * frequency);
    }

    // The lanes of `update` take the slope they step with and their half's threshold from the rows
    // of sample n; the rest of their period, the thresholds kept in the lanes included, waits
    // until somebody reads it (payOwedPeriods, which works the same out again).
    template <typename D>
    static OSTINAR_LANE_BODY void takePeriodRows(Lanes& g, const Kernel& k, const Ints& update,
                                                 Stretch<D>& run, const PeriodRows<D>& rows, int n) {
        MaskOf<D> update64;
        widen(update64, update);
        putStepSlope(run, update64, rows.slope[n], rows.low[n], rows.upper[n]);
        run.owing |= update;
        keepWhere(run.owedFrequency, update, g.frequency);
        if (g.anySine) keepWhere(g.sineIncrement, update & g.wantSine, k.sineScale * g.frequency);
    }

    // The whole period of the lanes that took theirs from the rows, before the voice path or the
    // block's end reads it.
    template <typename D>
    static OSTINAR_LANE_BODY void payOwedPeriods(Lanes& g, const Kernel& k, Stretch<D>& run) {
        if (!any<D>(run.owing)) return;
        updatePeriods(g, k, run.owing, run, run.owedFrequency);
        run.owing = Ints{};
    }

    // A new period for the lanes of `update` at sample n: from the rows where they fit every such
    // lane, worked out afresh where not.
    template <typename D>
    static OSTINAR_LANE_BODY void newPeriods(Lanes& g, const Kernel& k, const Ints& update, Stretch<D>& run,
                                             const PeriodRows<D>& rows, int n) {
        if (rows.filled && !any<D>(update & ~run.rowsFit)) {
            takePeriodRows(g, k, update, run, rows, n);
        } else {
            updatePeriods(g, k, update, run, g.frequency);
            run.owing &= ~update;
        }
    }

    // Lane frequencies at sample n, within the core's range.
    static OSTINAR_LANE_BODY void frequencyAt(const Lanes& g, const Kernel& k, int n, Floats& f) {
        f = g.blockFrequency;
        if (g.audioRateRows) wide::loadLanes(f, g.frequencyRows[n]);
        keepWhere(f, ~(f >= k.minFrequency), Floats{} + k.minFrequency);
        keepWhere(f, f > k.maxFrequency, Floats{} + k.maxFrequency);
    }

    // The period rows of a block whose frequencies move at audio rate.
    template <typename D>
    static OSTINAR_LANE_BODY void fillPeriodRows(const Lanes& g, const Kernel& k, PeriodRows<D>& rows) {
        rows.filled = g.audioRateRows;
        rows.width = g.width;
        if (!rows.filled) return;
        const auto put = [&rows](int n, const Period<D>& p) {
            rows.slope[n] = p.slope;
            rows.low[n] = p.low;
            rows.upper[n] = p.upper;
        };
        withHalves<D>(g.used, g.width, [&](auto equal) {
            constexpr Halves kind = decltype(equal)::value;
            if constexpr (std::is_same_v<D, Doubles512>) {
                // Two passes, each with one division a row: the ticks of every row's halves first
                // (the low half's left in the row of the low threshold, the high half's in the
                // upper's), then the slopes and thresholds. A row's chain of work is half as long,
                // so more rows overlap. (The other builds hold their doubles in two halves, whose
                // extra stores and loads cost more than the overlap gains there.) The first pass
                // divides two rows' frequencies at once.
                static_assert(kBlockSize % 2 == 0);
                for (int n = 0; n < kBlockSize; n += 2) {
                    frequencyAt(g, k, n, rows.frequency[n]);
                    frequencyAt(g, k, n + 1, rows.frequency[n + 1]);
                    Period<D> p[2];
                    reciprocals(p[0].period, p[1].period, rows.frequency[n], rows.frequency[n + 1]);
                    for (int i = 0; i < 2; ++i) {
                        countTicksOf<kind>(k.tickRate, g.width, p[i], rows.low[n + i]);
                        rows.upper[n + i] = p[i].high;
                    }
                }
                for (int n = 0; n < kBlockSize; ++n) {
                    Period<D> p;
                    slopeOf<kind>(k.oversampling, g.width, rows.upper[n], rows.low[n], p);
                    put(n, p);
                }
            } else {
                for (int n = 0; n < kBlockSize; ++n) {
                    Floats f;
                    frequencyAt(g, k, n, f);
                    Period<D> p;
                    workOutPeriod<kind>(k.tickRate, k.oversampling, f, g.width, p);
                    put(n, p);
                }
            }
        });
    }

    // The controls of the gliding lanes at sample n (the voice path's updateControls). A lane whose
    // width started the block at its target (`widthGlides` clear) takes the target at every step:
    // a glide of nothing adds zero to it, and a target snapped to zero differs from it by less
    // than the threshold.
    template <typename D>
    static OSTINAR_LANE_BODY void updateControls(Lanes& g, const Kernel& k, const Ints& on, Stretch<D>& run,
                                                 const PeriodRows<D>& rows, int n) {
        const Ints step = g.glideStep + 1;
        Floats smoothed = g.target;
        Ints again = ~g.controlRate;
        if (any<D>(on & run.widthGlides)) {
            const Ints inTable = step < k.glideSteps;
            Floats power;
            gather(power, k.glidePowers, step & inTable);
            keepWhere(smoothed, inTable, g.target + g.glideFrom * power);
            keepWhere(smoothed, (Floats)((Ints)smoothed & 0x7fffffff) < kSnapBelow, Floats{});
            const Ints stillGliding =
                (Floats)((Ints)(smoothed - g.target) & 0x7fffffff) > kWidthGlideThreshold;
            keepWhere(smoothed, ~stillGliding, g.target);
            again |= stillGliding;
        }

        Floats f;
        if (std::is_same_v<D, Doubles512> && rows.filled)
            f = rows.frequency[n];
        else
            frequencyAt(g, k, n, f);
        const Ints changed = on & (f != g.frequency);
        keepWhere(g.frequency, changed, f);
        g.frequencyPending |= changed & 1;

        const Ints latch = on & (run.edgeState == 0);
        const Ints differs = latch & (smoothed != g.width);
        g.latched |= latch;
        keepWhere(g.widthPending, latch, differs & 1);
        g.shapingDirty |= differs & 1;
        keepWhere(g.shapingWidth, differs, smoothed);
        keepWhere(g.shapingFrequency, differs, g.frequency);
        const Ints update = latch & changed;
        g.frequencyPending &= ~update;
        if (any<D>(update)) newPeriods(g, k, update, run, rows, n);

        keepWhere(g.smoothed, on, smoothed);
        keepWhere(g.gliding, on, again);
        keepWhere(g.glideStep, on, step);
    }

    // The sine of the lanes of `sine` one sample on, wrapped into the table, and its table value.
    template <typename D>
    static OSTINAR_LANE_BODY void sineStep(const Lanes& g, const Kernel& k, Stretch<D>& run,
                                           const Ints& sine32, Floats& value) {
        Floats phase = run.sinePhase + g.sineIncrement;
        // One wrap at most as a rule (the increment stays below the table's size); the test for
        // another is one branch that always goes the same way.
        Ints wrap = sine32 & (phase > k.sineLast);
        keepWhere(phase, wrap, phase - k.sineSize);
        for (wrap = sine32 & (phase > k.sineLast); any<D>(wrap); wrap = sine32 & (phase > k.sineLast))
            keepWhere(phase, wrap, phase - k.sineSize);
        keepWhere(run.sinePhase, sine32, phase);
        const Ints index = sine32 & __builtin_convertvector(phase, Ints);
        const Floats fraction = phase - __builtin_convertvector(index, Floats);
        Floats a, b;
        wide::gatherPairs(a, b, k.sine, index);
        value = (1.0f - fraction) * a + fraction * b;
    }

    // The lanes of `on` set out on a stretch of samples, with the thresholds of their halves: those
    // kept in the lanes, or for a lane that took its slope from the rows since its period was
    // last paid, the one it took (its half has not changed since).
    template <typename D>
    static OSTINAR_LANE_BODY void startStretch(const Lanes& g, const PeriodRows<D>& rows, Stretch<D>& run,
                                               const Ints& on) {
        run.on = on;
        run.rowsFit = g.width == rows.width;
        widen(run.on64, on);
        widen(run.high, g.half != 0);
        D threshold, high;
        loadDoubles(threshold, g.lowThreshold);
        loadDoubles(high, g.highThreshold);
        keepWhere(threshold, run.high, high);
        if (any<D>(run.owing)) {
            MaskOf<D> owing64;
            widen(owing64, run.owing);
            keepWhere(threshold, owing64, run.threshold);
        }
        run.threshold = threshold;
    }

    // One sample of the stretch's lanes, none of which has an edge falling due (the voice path's
    // general step without its rare branches). The ramps of the lanes not stepping lose nothing:
    // x - 0 is x.
    template <typename D>
    static OSTINAR_LANE_BODY void stepLanes(Lanes& g, const Kernel& k, Stretch<D>& run,
                                            const PeriodRows<D>& rows, int n) {
        const Ints gliding = run.on & g.gliding;
        if (any<D>(gliding)) updateControls(g, k, gliding, run, rows, n);

        D slope;
        only(slope, run.slope, run.on64);
        run.ramp = run.ramp - slope;
        Ints crossed;
        atLeast(crossed, run.threshold, run.ramp);
        crossed &= run.on;
        run.edgeState |= crossed & 1;
        run.edgeCount -= crossed;

        Floats ramp;
        toFloats(ramp, run.ramp);
        wide::storeLanes(g.rampRows[n], ramp);
        if (run.sine) {
            Floats value;
            sineStep<D>(g, k, run, run.on & g.renderSine, value);
            wide::storeLanes(g.sineRows[n], value);
        }
    }

    // The samples i to i + 7 (or i + 15, in a mask of sixteen) that lie from `from` up to (not
    // including) `end`, as a mask: those whose distance from `from` is not negative and from `end`
    // is, told by the signs (the compiler compares vectors of sixteen one lane at a time).
    template <typename M>
    static OSTINAR_LANE_BODY void samplesWithin(M& m, int i, int from, int end) {
        M sample;
        for (int s = 0; s < int(sizeof(M) / sizeof(sample[0])); ++s) sample[s] = s;
        sample += i;
        m = (~(sample - from) & (sample - end)) >> 31;
    }

    // Lane l's rows from its first pending sample up to (not including) sample n into its rings:
    // eight samples at a time where they lie in one piece of the rings (the last few with the
    // ring entries after them kept as read), the rest one by one.
    static OSTINAR_LANE_BODY void flush(Lanes& g, int l, int n) {
        const int from = g.pendingFrom[l];
        g.pendingFrom[l] = n;
        float* const ramp = g.rampRings[l];
        float* const pulse = g.pulseRings[l];
        float* const sine = g.sineRings[l];
        const float level = g.pulse[l];
        for (int i = from; i < n;) {
            const int p = (g.start + i) & g.mask;
            if (p + kLanes <= g.mask + 1 && i + kLanes <= Lanes::kRows) {
                Floats ramps{}, sines{};
                if (ramp) column(ramps, g.rampRows + i, l);
                if (sine) column(sines, g.sineRows + i, l);
                Ints pending;
                samplesWithin(pending, i, i, n);
                flushTile(i + kLanes <= n, ramp, pulse, sine, p, ramps, level, sines, pending);
                i += kLanes;
                continue;
            }
            if (ramp) ramp[p] += g.rampRows[i][l];
            if (pulse) pulse[p] += level;
            if (sine) sine[p] = g.sineRows[i][l];
            ++i;
        }
    }

    // The lanes that take the voice path at the next sample: their edge falls due, or its samples
    // are still being rendered again. Worked out as soon as a sample has stepped, from the edge
    // states still in registers, so that the next sample's test does not wait for them.
    template <typename D>
    static OSTINAR_LANE_BODY void dueLanes(const Lanes& g, const Stretch<D>& run, int rewindSamples, int n,
                                           Ints& due) {
        present(g, n, due);
        due &= ((run.edgeState == 1) & (run.edgeCount >= rewindSamples)) | g.pinned;
    }
    // The lanes in use that stand at sample n, none ahead of it on the voice path.
    static OSTINAR_LANE_BODY void present(const Lanes& g, int n, Ints& lanes) {
        lanes = n < g.lastRejoin ? g.used & ~(g.rejoinAt > n) : g.used;
    }

    // The samples of one block for every lane; `alone` takes a lane through one sample on its own,
    // with the period rows at hand, or further while its edges keep falling due, and returns the
    // sample it stands at.
    template <typename D, typename Alone>
    static OSTINAR_LANE_BODY void runBlock(Lanes& g, const Kernel& k, int rewindSamples, Alone alone) {
        PeriodRows<D> rows;
        fillPeriodRows(g, k, rows);
        Stretch<D> run;
        run.widthGlides = g.glideFrom != 0.0f;
        run.sine = any<D>(g.used & g.renderSine);
        run.owing = Ints{};
        run.owedFrequency = Floats{};
        g.rejoinAt = Ints{};
        g.lastRejoin = 0;
        startStretch(g, rows, run, g.used);
        take(g, run);
        Ints due;
        dueLanes(g, run, rewindSamples, 0, due);
        for (int n = 0; n < kBlockSize; ++n) {
            if (!any<D>(due)) {
                if (n <= g.lastRejoin) {
                    // A lane back from the voice path at this sample steps again, with the half
                    // and threshold the last stretch's start found it in.
                    present(g, n, run.on);
                    widen(run.on64, run.on);
                }
                stepLanes(g, k, run, rows, n);
                dueLanes(g, run, rewindSamples, n + 1, due);
                continue;
            }
            payOwedPeriods(g, k, run);
            giveBack(g, run);
            for (int l = 0; l < g.count; ++l) {
                if (!due[l]) continue;
                flush(g, l, n);
                const int p = (g.start + n) & g.mask;
                g.at[l] = OscillatorCore::Cursor{p, (p - 1) & g.mask, n, n};
                const int rejoin = alone(l, n + 1, viewOf(rows));
                g.pendingFrom[l] = rejoin;
                g.rejoinAt[l] = rejoin;
                g.lastRejoin = std::max(g.lastRejoin, rejoin);
            }
            take(g, run);
            // The lanes back from the voice path rejoin at the sample it left them at, their
            // halves and thresholds as it left them.
            present(g, n, run.on);
            run.on &= ~due;
            widen(run.on64, run.on);
            stepLanes(g, k, run, rows, n);
            Ints next;
            present(g, n + 1, next);
            startStretch(g, rows, run, next);
            dueLanes(g, run, rewindSamples, n + 1, due);
        }
        payOwedPeriods(g, k, run);
        giveBack(g, run);
        // Every lane stepped every sample, on the vectors or on its own.
        g.p = (g.start + kBlockSize) & g.mask;
        flushBlock<D>(g);
    }

    // x + y (add) or y into the ring entries at `ring`, where `pending` is set (the others are
    // written back as they were read) or, with `all`, everywhere.
    template <bool add, bool all, typename V, typename M>
    static OSTINAR_LANE_BODY void putPending(float* ring, const V& y, const M& pending) {
        V x, z = y;
        if constexpr (add || !all) wide::loadLanes(x, ring);
        if constexpr (add) z = x + y;
        if constexpr (!all) keepWhere(x, pending, z);
        wide::storeLanes(ring, all ? z : x);
    }
    // A lane's samples of one tile, those of `pending` or, with `all`, every one, into its rings at
    // p0, where the tile lies in one piece.
    template <bool all, typename V, typename M>
    static OSTINAR_LANE_BODY void flushTile(float* ramp, float* pulse, float* sine, int p0, const V& ramps,
                                            float level, const V& sines, const M& pending) {
        if (ramp) putPending<true, all>(ramp + p0, ramps, pending);
        if (pulse) putPending<true, all>(pulse + p0, V{} + level, pending);
        if (sine) putPending<false, all>(sine + p0, sines, pending);
    }
    template <typename V, typename M>
    static OSTINAR_LANE_BODY void flushTile(bool all, float* ramp, float* pulse, float* sine, int p0,
                                            const V& ramps, float level, const V& sines, const M& pending) {
        if (all)
            flushTile<true>(ramp, pulse, sine, p0, ramps, level, sines, pending);
        else
            flushTile<false>(ramp, pulse, sine, p0, ramps, level, sines, pending);
    }

    // Every lane's pending rows at the block's end, a tile of eight samples (sixteen in the AVX-512
    // build) at a time: the tile's rows are turned so that each lane's samples lie side by side, and
    // a lane whose tile lies in one piece of its rings takes its pending samples of it in one vector
    // a ring (where the block ends within the tile, the entries after it are kept as read); where
    // the rings wrap within the tile the samples go one by one. The wider tile turns sixteen rows
    // at once and halves the ring writes.
    template <typename D>
    static OSTINAR_LANE_BODY void flushBlock(Lanes& g) {
        if constexpr (std::is_same_v<D, Doubles512>)
            flushTiles<wide::Floats16, wide::Signed16>(g);
        else
            flushTiles<Floats, Ints>(g);
    }
    template <typename V, typename M>
    static OSTINAR_LANE_BODY void flushTiles(Lanes& g) {
        constexpr int kTile = int(sizeof(V) / sizeof(float));
        static_assert(Lanes::kRows >= (kBlockSize + kTile - 1) / kTile * kTile);
        bool anySine = false;
        for (int l = 0; l < g.count; ++l) anySine |= g.sineRings[l] != nullptr;
        for (int i0 = 0; i0 < kBlockSize; i0 += kTile) {
            // Each vector takes kTile / kLanes rows that follow each other.
            V ramps[kLanes], sines[kLanes];
            for (int j = 0; j < kLanes; ++j) wide::loadLanes(ramps[j], g.rampRows[i0 + j * (kTile / kLanes)]);
            wide::transpose(ramps);
            if (anySine) {
                for (int j = 0; j < kLanes; ++j)
                    wide::loadLanes(sines[j], g.sineRows[i0 + j * (kTile / kLanes)]);
                wide::transpose(sines);
            }
            const int p0 = (g.start + i0) & g.mask;
            const int end = std::min(i0 + kTile, kBlockSize);
            const bool inOnePiece = p0 + kTile <= g.mask + 1;
            for (int l = 0; l < g.count; ++l) {
                float* const ramp = g.rampRings[l];
                float* const pulse = g.pulseRings[l];
                float* const sine = g.sineRings[l];
                const float level = g.pulse[l];
                const int from = g.pendingFrom[l];
                if (from >= end) continue;
                if (inOnePiece) {
                    M pending;
                    samplesWithin(pending, i0, from, end);
                    flushTile(from <= i0 && end == i0 + kTile, ramp, pulse, sine, p0, ramps[l], level,
                              sines[l], pending);
                    continue;
                }
                for (int i = std::max(from, i0); i < end; ++i) {
                    const int p = (g.start + i) & g.mask;
                    if (ramp) ramp[p] += ramps[l][i - i0];
                    if (pulse) pulse[p] += level;
                    if (sine) sine[p] = sines[l][i - i0];
                }
            }
        }
        for (int l = 0; l < g.count; ++l) g.pendingFrom[l] = kBlockSize;
    }

    // The period rows as the voice path reads them, whatever the build's double lanes: lane l of
    // sample n at [n * kLanes + l].
    struct RowsView {
        bool filled;
        const float* width;
        const double* slope;
        const double* low;
        const double* upper;
    };
    template <typename D>
    static OSTINAR_LANE_BODY RowsView viewOf(const PeriodRows<D>& rows) {
        static_assert(sizeof(D) == kLanes * sizeof(double));
        return {rows.filled, reinterpret_cast<const float*>(&rows.width),
                reinterpret_cast<const double*>(rows.slope), reinterpret_cast<const double*>(rows.low),
                reinterpret_cast<const double*>(rows.upper)};
    }

    // The block in the given build, its double lanes in `D`; `alone` is called through a pointer,
    // so that the one body of the voice path serves every build.
    using Alone = int (*)(void*, int, int, const RowsView&);
    template <typename D>
    static OSTINAR_LANE_BODY void runBlockCalling(Lanes& g, const Kernel& k, int rewindSamples, Alone alone,
                                                  void* context) {
        runBlock<D>(g, k, rewindSamples,
                    [&](int l, int n, const RowsView& rows) { return alone(context, l, n, rows); });
    }
    // The AVX-512 build holds the eight double lanes in one register; the others in two halves.
    static void runBlockIn(LaneBuild build, Lanes& g, const Kernel& k, int rewindSamples, Alone alone,
                           void* context) {
        runLaneKernelOr512<runBlockCalling<Doubles512>, runBlockCalling<Doubles8>>(build, g, k, rewindSamples,
                                                                                   alone, context);
    }
};

bool OscillatorCore::laneFits(const OscillatorVoice& s, const OscillatorCoreInputs& in,
                              const OscillatorCoreOutputs& out) const {
    const int ahead = (s.ringPosition - blockStart_) & ringMask_;
    // Voices with only the ramp and pulse taken and the pitch steady for the block run the fast
    // stretch of the voice path, which costs less than a lane.
    const bool generalSteps = !in.fmControlRate || out.sine || out.triangle;
    return generalSteps && s.startFlag != 1 && ahead == lookahead_ - kBlockSize && out.edges &&
           !out.positions && in.sync == nullptr && !loRange_ && s.edgeState != 2 && s.lastEdge < 0 &&
           table_->rewind > 0;
}

OscillatorCore::~OscillatorCore() = default;

OscillatorCore::Lanes* OscillatorCore::newLanes() { return new (std::nothrow) Lanes; }

void OscillatorCore::LanesDelete::operator()(Lanes* lanes) const { delete lanes; }

void OscillatorCore::renderVoices(const int* voices, int count, const OscillatorCoreInputs* inputs,
                                  const OscillatorCoreOutputs* outputs) {
    Lanes& lanes = *lanes_;
    lanes.count = 0;
    PlainPair plain;
    for (int i = 0; i < count; ++i) {
        const int v = voices[i];
        OscillatorVoice& s = voices_[v];
        if (!laneFits(s, inputs[i], outputs[i])) {
            renderOrPair(v, inputs[i], outputs[i], plain);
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
    if (plain.count > 0) renderPlainPair(plain);
}

void OscillatorCore::renderLanes(Lanes& g) {
    const double jitterNow = jitterChaos_;
    g.used = Ints{};
    g.audioRateRows = false;
    g.anyTriangle = g.anySine = false;
    g.start = g.p = g.at[0].p;
    g.mask = ringMask_;
    FmRowsLane fm[kLanes];
    for (int l = 0; l < g.count; ++l) {
        const OscillatorVoice& s = voices_[g.voice[l]];
        const BlockControls& block = g.block[l];
        const OscillatorCoreOutputs& out = g.r[l].out;
        g.load(l, s);
        g.used[l] = -1;
        g.pendingFrom[l] = 0;
        g.rampRings[l] = out.ramp ? g.r[l].rampRing : nullptr;
        g.pulseRings[l] = out.pulse ? g.r[l].pulseRing : nullptr;
        g.sineRings[l] = g.r[l].sineWanted ? g.r[l].sineRing : nullptr;
        g.controlRate[l] = block.controlRate ? -1 : 0;
        g.wantTriangle[l] = out.triangle ? -1 : 0;
        g.wantSine[l] = out.sine ? -1 : 0;
        g.renderSine[l] = g.r[l].sineWanted ? -1 : 0;
        g.anyTriangle |= out.triangle;
        g.anySine |= out.sine;
        g.target[l] = block.widthTarget;
        g.glideFrom[l] = block.glideFrom;
        g.blockFrequency[l] = block.frequency;
        fm[l].baseFrequency = s.baseFrequency;
        fm[l].blockFrequency = block.frequency;
        if (!block.controlRate) {
            g.audioRateRows = true;
            fm[l].expFm = block.expFm;
            fm[l].linFm = block.linFm;
        }
    }
    for (int l = g.count; l < kLanes; ++l) {
        g.used[l] = 0;
        g.controlRate[l] = -1;
        g.wantTriangle[l] = g.wantSine[l] = g.renderSine[l] = 0;
        g.frequency[l] = 1.0f;
        g.blockFrequency[l] = 1.0f;
        g.at[l] = Cursor{0, 0, 0, 0};
    }
    if (g.audioRateRows) fillFrequencyRows(exp16_, fm, g.frequencyRows);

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
    // The voice path takes the lanes' frequency and period rows of the block where they apply.
    const auto alone = [](void* c, int l, int n, const OscillatorLaneSteps::RowsView& rows) {
        Context& x = *static_cast<Context*>(c);
        Lanes& g = *x.lanes;
        OscillatorVoice& s = x.core->voices_[g.voice[l]];
        AheadRows ahead;
        if (rows.filled) {
            ahead.frequency = &g.frequencyRows[0][l];
            ahead.slope = rows.slope + l;
            ahead.low = rows.low + l;
            ahead.upper = rows.upper + l;
            ahead.stride = kLanes;
            ahead.width = rows.width[l];
        }
        g.store(l, s);
        // A voice whose next edge falls due at once (as at the top of the range, under fast
        // modulation) goes on here: taking it out of the vectors and back at every sample would
        // cost more than the sample.
        for (int end = n;; ++end) {
            x.core->stepVoiceTo(s, g.block[l], g.r[l], g.at[l], g.again[l], end, g.jitter[l], ahead);
            const bool dueNext = edgeFallsDue(s, g.r[l].rewindSamples) || s.lastEdge >= 0;
            if (!dueNext || end == kBlockSize) break;
        }
        g.load(l, s);
        return g.at[l].n;
    };
    OscillatorLaneSteps::runBlockIn(laneBuild(), g, kernel, table_->rewind, alone, &context);

    for (int l = 0; l < g.count; ++l) {
        OscillatorVoice& s = voices_[g.voice[l]];
        g.store(l, s);
        s.ringPosition = g.p;
        if (g.r[l].out.triangle) applyShaping(s);
    }
    jitterChaos_ = jitterNow;
}

}  // namespace ostinar
