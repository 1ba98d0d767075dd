#include "engine/dsp/oscillator_core.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/dsp/one_pole.h"
#include "engine/dsp/oscillator_fm_rows.h"

namespace ostinar {
namespace {

constexpr float kStartChaosRate = 0.999f;
constexpr float kJitterChaosRate = 0.98f;
constexpr float kDriftChaosRate = 1.0f;
constexpr float kWidthGlideThreshold = 0.001f;

// One logistic step; 4r is formed in single precision like the seeds.
inline double logistic(double x, float r) { return double(4.0f * r) * x * (1.0 - x); }

// The threshold the ramp crosses to end the voice's half at hand.
inline double halfThreshold(const OscillatorVoice& s) {
    return s.half == 1 ? s.highThreshold : s.lowThreshold;
}

// Edge shrink by frequency: lower notes wobble more, from 1500 Hz up not at all.
inline float jitterDepth(float frequency) {
    if (frequency < 32.0f) return 0.006f;
    if (frequency < 65.0f) return 0.003f;
    if (frequency < 130.0f) return 0.002f;
    if (frequency < 1000.0f) return 0.001f;
    if (frequency < 1500.0f) return 0.0005f;
    return 0.0f;
}

}  // namespace

int OscillatorCore::init(int index, double sampleRate, RangeTable sine, RangeTable exp16) {
    freeBuffers();
    index_ = index;
    sine_ = sine;
    exp16_ = ScaledRangeLookup(exp16);

    prepareStepTables();
    setSampleRate(sampleRate);

    // The history must cover the deepest rewind of any table the rate may
    // later switch to, whatever rate the core starts at.
    historyLength_ = 0;
    for (double rate : {44100.0, 48000.0, 96000.0})
        historyLength_ = std::max(historyLength_, stepTableForSampleRate(rate).rewind + 1);
    const int span = table_->span;
    lookahead_ = span > kBlockSize ? span + 2 * kBlockSize : 2 * kBlockSize;
    ringLength_ = kBlockSize + lookahead_ > 256 ? 512 : 256;
    ringMask_ = ringLength_ - 1;
    blockStart_ = 0;

    // Each core starts its rings at its own offset within a 4 KiB page.
    const size_t offset = size_t(kRingSkew) * size_t(((index % 16) + 16) % 16);
    voiceStride_ = 4 * (ringLength_ + kRingSkew) + kRingSkew;
    const size_t ringFloats = size_t(kVoiceSlots) * size_t(voiceStride_) + offset;
    const size_t positionEntries = size_t(kVoiceSlots) * size_t(ringLength_ + kRingSkew) + offset;
    rings_.reset(new (std::nothrow) float[ringFloats]);
    positions_.reset(new (std::nothrow) int64_t[positionEntries]);
    zeros_.reset(new (std::nothrow) float[size_t(historyLength_ + kBlockSize)]);
    lanes_.reset(newLanes());
    if (!rings_ || !positions_ || !zeros_ || !lanes_) {
        freeBuffers();
        return 1;
    }
    ringBase_ = rings_.get() + offset;
    positionBase_ = positions_.get() + offset;
    std::fill_n(rings_.get(), ringFloats, 0.0f);
    std::fill_n(positions_.get(), positionEntries, kNoPosition);
    std::fill_n(zeros_.get(), size_t(historyLength_ + kBlockSize), 0.0f);

    for (OscillatorVoice& v : voices_) v = OscillatorVoice{};

    startChaos_ = double(float(index) * 0.1f);
    jitterChaos_ = double(float(index) * 0.01f);
    // Drift seeds stay inside (0, 0.5): a seed of 1 or more leaves the map,
    // and seeds mirrored about 0.5 would fold onto the same sequence.
    driftChaos_ = double(float(index) * 0.05f);
    drift_ = 0.0f;
    driftRate_ = 2e-6f;
    driftAmount_ = 1.0f;
    loRange_ = 0;
    return 0;
}

void OscillatorCore::freeBuffers() {
    rings_.reset();
    positions_.reset();
    ringBase_ = nullptr;
    positionBase_ = nullptr;
    zeros_.reset();
    lanes_.reset();
}

void OscillatorCore::setSampleRate(double sampleRate) {
    sampleRate_ = float(sampleRate);
    samplePeriod_ = 1.0f / sampleRate_;
    minusSixteenPeriod_ = -16.0f / sampleRate_;
    table_ = &stepTableForSampleRate(sampleRate);
    tickRate_ = float(table_->oversampling) * sampleRate_;
    const float millisecondSamples = sampleRate_ * 0.001f;
    widthGlideCoefficient_ = onePoleCoefficient(double(millisecondSamples));
    double power = 1.0;
    for (float& g : glidePowers_) {
        g = float(power);
        power *= 1.0 - double(widthGlideCoefficient_);
    }
    // A cycle shorter than one sample could never get past its own edges.
    maxFrequency_ = std::min(kMaxFrequencyHz, sampleRate_ * 0.5f);
}

void OscillatorCore::setDrift(float rate, float amount) {
    driftRate_ = rate;
    driftAmount_ = amount;
}

void OscillatorCore::stepChaos() {
    jitterChaos_ = logistic(jitterChaos_, kJitterChaosRate);
    if (!(jitterChaos_ >= 1e-11)) jitterChaos_ = 1e-6;
    if (!(jitterChaos_ <= 0.9999999999999)) jitterChaos_ = 0.999999;
    driftChaos_ = logistic(driftChaos_, kDriftChaosRate);
    if (!(driftChaos_ >= 1e-12)) driftChaos_ = 1e-6;
    if (!(driftChaos_ <= 0.9999999999999)) driftChaos_ = 0.999999;
    drift_ = float(double(drift_) - (double(drift_) - (1.0 - 2.0 * driftChaos_)) * double(driftRate_));
}

#define OSTINAR_HOT_INLINE __attribute__((always_inline)) inline

// The width glides as a one-pole w <- w - (w - target) c. The target holds
// for a block, so after k steps w = target + (w0 - target) (1 - c)^k, taken
// from a table of powers: no step waits for the one before it.
OSTINAR_HOT_INLINE float OscillatorCore::glideStep(BlockControls& block) const {
    const int k = ++block.glideStep;
    return k < kGlideSteps ? block.widthTarget + block.glideFrom * glidePowers_[k] : block.widthTarget;
}

// The width one glide step on, snapped to zero where it would underflow; true while it is still
// further from the target than the threshold.
OSTINAR_HOT_INLINE bool OscillatorCore::glideWidth(BlockControls& block, float& width) const {
    width = glideStep(block);
    if (std::fabs(width) < 1e-37f) width = 0.0f;
    return std::fabs(width - block.widthTarget) > kWidthGlideThreshold;
}

OSTINAR_HOT_INLINE int OscillatorCore::updateControls(OscillatorVoice& s, int counter, BlockControls& block,
                                                      OscillatorCoreOutputs out, AheadRows* rows) {
    const float target = block.widthTarget;
    const bool gliding = glideWidth(block, s.smoothedWidth);
    int again;
    if (s.startFlag != 1 && gliding) {
        again = 1;
    } else {
        again = 0;
        s.smoothedWidth = target;
    }

    float f = block.frequency;
    if (!block.controlRate) {
        f = rows && rows->hasFrequency(counter)
                ? rows->frequency[counter * rows->stride]
                : exp16_(block.expFm[counter]) * s.baseFrequency + block.linFm[counter] * kLinearFmHzPerUnit;
        again = 1;
    }
    f = boundedFrequency(f);

    const bool changed = f != s.frequency || s.startFlag == 1;
    if (f != s.frequency) {
        s.frequency = f;
        s.frequencyPending = 1;
    }
    if (s.edgeState != 0) return again;

    s.syncMode = s.syncModeSetting;
    s.widthPending = 0;
    if (s.smoothedWidth != s.width || s.startFlag == 1) {
        s.shapingDirty = 1;
        s.shapingWidth = s.smoothedWidth;
        s.shapingFrequency = s.frequency;
        if (s.smoothedWidth != s.width) s.widthPending = 1;
    }
    if (changed) {
        s.frequencyPending = 0;
        if (rows) {
            if (takeAheadPeriod(s, *rows, counter)) return again;
            payOwedPeriod(s, *rows, out);
        }
        s.period = 1.0f / s.frequency;
        if (s.startFlag == 1) {
            s.widthPending = 0;
            s.width = s.smoothedWidth;
        }
        updatePeriod(s, out);
    }
    return again;
}

OSTINAR_HOT_INLINE float OscillatorCore::boundedFrequency(float f) const {
    if (!(f >= kMinFrequencyHz)) f = kMinFrequencyHz;
    if (f > maxFrequency_) f = maxFrequency_;
    return f;
}

OSTINAR_HOT_INLINE bool OscillatorCore::AheadRows::coversAudioRate(const OscillatorVoice& s,
                                                                   const BlockControls& block, int counter,
                                                                   int samples) const {
    return slope && !block.controlRate && s.startFlag != 1 && s.width == width && counter >= 0 &&
           counter + samples <= kBlockSize;
}

// The slope and thresholds of sample `counter` from the rows, where they were worked out at the
// voice's frequency and width; the rest of the period is owed.
OSTINAR_HOT_INLINE bool OscillatorCore::takeAheadPeriod(OscillatorVoice& s, AheadRows& rows,
                                                        int counter) const {
    if (!rows.slope || !rows.hasFrequency(counter) || s.startFlag == 1 || s.width != rows.width) return false;
    const int i = counter * rows.stride;
    if (boundedFrequency(rows.frequency[i]) != s.frequency) return false;
    s.slope = rows.slope[i];
    s.lowThreshold = rows.low[i];
    s.highThreshold = rows.upper[i];
    rows.owing = true;
    rows.owedFrequency = s.frequency;
    return true;
}

// The period at the frequency of the last slope taken from the rows, as updatePeriod works it
// out there.
OSTINAR_HOT_INLINE void OscillatorCore::payOwedPeriod(OscillatorVoice& s, AheadRows& rows,
                                                      OscillatorCoreOutputs out) {
    if (!rows.owing) return;
    rows.owing = false;
    const float frequency = s.frequency;
    s.frequency = rows.owedFrequency;
    s.period = 1.0f / s.frequency;
    updatePeriod(s, out, true);
    s.frequency = frequency;
}

// Whether the voice's slope, jump and thresholds already belong to these counts of ticks. Every
// writer derives them from the counts, the table's oversampling and whether the halves are equal,
// in the same arithmetic; with a jump of exactly 1 both kinds of period give the same thresholds.
OSTINAR_HOT_INLINE bool OscillatorCore::periodHolds(const OscillatorVoice& s, int64_t cycle, int64_t high,
                                                    bool halves) const {
    if (cycle != s.cycleTicks || high != s.highTicks) return false;
    if (s.slope != double(table_->oversampling) * s.slopeTick) return false;
    return s.highJump == (halves ? 1.0 : double(high) * s.slopeTick);
}

OSTINAR_HOT_INLINE void OscillatorCore::updatePeriod(OscillatorVoice& s, OscillatorCoreOutputs out,
                                                     bool slopeTaken) {
    const int f = table_->oversampling;
    if (out.edges) {
        const bool halves = s.width == 0.5f;
        int64_t cycle = int64_t(s.period * tickRate_ + 0.5f), high;
        if (!halves) {
            high = int64_t(float(cycle) * s.width + 0.5f);
        } else {
            // Equal halves: the ramp runs at twice the frequency.
            high = cycle / 2;
            cycle = 2 * high;
        }
        if (slopeTaken) {
            // The slope and thresholds were worked out from these counts (in the rows); with the
            // oversampling a power of two, the slope per tick is the slope exactly scaled down.
            s.cycleTicks = cycle;
            s.highTicks = high;
            s.slopeTick = s.slope * double(table_->tickFraction);
            s.highJump = halves ? 1.0 : double(high) * s.slopeTick;
        } else if (!periodHolds(s, cycle, high, halves)) {
            // Drift moves the frequency a little every block, mostly without moving a count of
            // ticks; the slope and thresholds then stand as they are and the divisions are saved.
            s.cycleTicks = cycle;
            s.highTicks = high;
            s.slopeTick = 1.0 / double(cycle - high);
            s.slope = double(f) * s.slopeTick;
            if (!halves) {
                s.highJump = double(high) * s.slopeTick;
                s.lowThreshold = s.slope * 0.5 - 0.5;
                s.highThreshold = 0.5 - s.highJump + s.slope * 0.5;
            } else {
                s.highJump = 1.0;
                s.lowThreshold = s.highThreshold = s.slope * 0.5 - 0.5;
            }
        }
        if (out.triangle) {
            const double q = double(s.frequency * 2.0f * samplePeriod_ * 0.25f) - 1.0;
            s.triangleLowPass = float(q * q);
        }
    }
    if (out.sine) s.sineIncrement = float(sine_.size) * samplePeriod_ * s.frequency;
    if (loRange_) s.triangleSlope = s.highTicks > 0 ? float((1.0 / double(s.highTicks)) * f) : 0.0f;
    if (s.startFlag == 1) startVoice(s);
}

OSTINAR_HOT_INLINE void OscillatorCore::startVoice(OscillatorVoice& s) {
    s.hasRun = 1;
    s.startFlag = 0;
    startChaos_ = logistic(startChaos_, kStartChaosRate);
    if (startChaos_ == 0.0) startChaos_ = 1e-6;
    if (startChaos_ == 1.0) startChaos_ = 0.999999;
    s.ramp = 0.5 - startChaos_;
    const double low = double(s.cycleTicks - s.highTicks);
    if (s.ramp >= s.highThreshold) {
        s.pulse = 0.5f;
        s.half = 1;
        s.position = int64_t(low * (0.5 - s.ramp) + 0.5);
        s.triangleValue = float(s.position) * s.triangleSlope / float(table_->oversampling) - 0.5f;
    } else {
        s.half = 0;
        s.pulse = -0.5f;
        s.position = int64_t(low * (0.5 - s.ramp) + double(s.highTicks) + 0.5);
        s.triangleValue = float(s.ramp);
    }
    s.sinePhase = 0.0f;
    s.lastEdge = -1;
}

void OscillatorCore::applyShaping(OscillatorVoice& s) const {
    if (!s.shapingDirty) return;
    s.shapingDirty = 0;
    s.triangleGain = float(std::pow(6.0, 0.5 - double(s.shapingWidth))) * 4.0f;
    const float e = s.shapingFrequency * 0.015625f * s.triangleGain * minusSixteenPeriod_;
    s.triangleLeak = float(std::pow(10.0, double(e)));
}

// An edge that falls due at the current sample: where the step goes (a ticks back, table offset
// d), the two jumps and how many samples to rewind.
struct OscillatorCore::DueEdge {
    bool due = false;
    int64_t a = 0, d = 0;
    double rampJump = 0.0;
    float pulseJump = 0.0f;
    int rewind = 0;
    // The ramp at the rewind's end (the earliest sample rewound), where insertEdge worked out every
    // rewound ramp ahead.
    double rewoundTo = 0.0;
};

// The cycle position follows from the ramp before this sample's step; it is worked out only where
// somebody needs it.
struct OscillatorCore::LazyPosition {
    double rampBefore;
    int halfBefore;
    bool ready;

    int64_t cyclePosition(const OscillatorVoice& s) const {
        return int64_t(double(s.cycleTicks - s.highTicks) * (0.5 - rampBefore) +
                       (halfBefore == 0 ? double(s.highTicks) : 0.0) + 0.5);
    }
    void ensure(OscillatorVoice& s, int64_t ticks) {
        if (ready) return;
        ready = true;
        s.position = cyclePosition(s) + ticks;
    }
};

OSTINAR_HOT_INLINE OscillatorCore::RenderSetup OscillatorCore::renderSetup(
    int voice, const OscillatorCoreInputs& in, const OscillatorCoreOutputs& out) const {
    RenderSetup r;
    r.rampRing = ring(voice, OscillatorRing::Ramp);
    r.pulseRing = ring(voice, OscillatorRing::Pulse);
    r.triangleRing = ring(voice, OscillatorRing::Triangle);
    r.sineRing = ring(voice, OscillatorRing::Sine);
    r.positionsRing = positionRing(voice);
    r.mask = ringMask_;
    r.table = table_;
    r.ticks = table_->oversampling;
    r.rewindSamples = table_->rewind;
    r.triangleLines = out.triangle && loRange_;
    r.sineWanted = out.sine && sine_.data != nullptr;
    r.sineSize = float(sine_.size);
    r.sineLast = float(sine_.size - 1);
    r.sync = in.sync;
    r.eagerPosition = out.positions || in.sync != nullptr;
    r.plainOutputs = out.edges && !r.eagerPosition && !(out.triangle && loRange_) && !out.sine;
    r.syncWindow = 0;
    if (in.sync) {
        float w = in.syncPeriod * tickRate_ * 0.25f + 0.5f;
        if (!(w >= 0.0f)) w = 0.0f;
        if (w > 4e18f) w = 4e18f;
        r.syncWindow = int64_t(w);
    }
    r.out = out;
    return r;
}

// Settings and control-rate modulation hold for the whole block.
OSTINAR_HOT_INLINE OscillatorCore::BlockControls OscillatorCore::blockControls(
    const OscillatorVoice& s, const OscillatorCoreInputs& in) const {
    BlockControls block;
    block.expFm = in.expFm ? in.expFm : zeros_.get() + historyLength_;
    block.linFm = in.linFm ? in.linFm : zeros_.get() + historyLength_;
    block.controlRate = in.fmControlRate;
    block.widthTarget = in.pwm * 0.5f + s.widthSetting;
    if (!(block.widthTarget >= 0.0f)) block.widthTarget = 0.0f;
    if (block.widthTarget > kMaxWidth) block.widthTarget = kMaxWidth;
    block.glideFrom = s.smoothedWidth - block.widthTarget;
    block.glideStep = 0;
    block.frequency = s.baseFrequency;
    if (block.controlRate) {
        if (block.expFm[0] != 0.0f) block.frequency *= exp16_(block.expFm[0]);
        block.frequency += block.linFm[0] * kLinearFmHzPerUnit;
    }
    block.steadyFrequency = block.frequency;
    if (!(block.steadyFrequency >= kMinFrequencyHz)) block.steadyFrequency = kMinFrequencyHz;
    if (block.steadyFrequency > maxFrequency_) block.steadyFrequency = maxFrequency_;
    return block;
}

// The fast stretch applies when only the ramp and pulse are taken, no sync edge is pending and the
// frequency holds.
OSTINAR_HOT_INLINE bool OscillatorCore::fastStretchApplies(const OscillatorVoice& s,
                                                           const BlockControls& block, const RenderSetup& r,
                                                           int again) const {
    return r.plainOutputs && s.edgeState != 2 && s.startFlag != 1 && !edgeFallsDue(s, r.rewindSamples) &&
           (!again || (block.controlRate && block.steadyFrequency == s.frequency));
}

// One voice's steady samples up to where an edge falls due: a ramp step, the threshold test and
// the ring writes, nothing else.
struct OscillatorCore::StretchLane {
    double ramp, slope, threshold;
    float pulse;
    float* rampRing;   // null when the ramp is not taken
    float* pulseRing;  // null when the pulse is not taken
    int edgeState, edgeCount, rewindSamples, mask, p0;

    OSTINAR_HOT_INLINE bool due() const { return edgeState == 1 && edgeCount >= rewindSamples; }
    OSTINAR_HOT_INLINE void step(int k) {
        ramp -= slope;
        if (threshold >= ramp) {
            edgeState = 1;
            ++edgeCount;
        }
        const int j = (p0 + k) & mask;
        if (rampRing) rampRing[j] += float(ramp);
        if (pulseRing) pulseRing[j] += pulse;
    }
};

OSTINAR_HOT_INLINE OscillatorCore::StretchLane OscillatorCore::stretchLane(const OscillatorVoice& s,
                                                                           const RenderSetup& r,
                                                                           const Cursor& at) const {
    return StretchLane{s.ramp,
                       s.slope,
                       halfThreshold(s),
                       s.pulse,
                       r.out.ramp ? r.rampRing : nullptr,
                       r.out.pulse ? r.pulseRing : nullptr,
                       s.edgeState,
                       s.edgeCount,
                       r.rewindSamples,
                       r.mask,
                       at.p};
}

// Hands `samples` steps of the lane back to the voice and moves the cursor past them.
OSTINAR_HOT_INLINE void OscillatorCore::endStretch(OscillatorVoice& s, const StretchLane& lane, Cursor& at,
                                                   int samples) {
    if (s.lastEdge >= 0 && ((s.lastEdge - lane.p0) & lane.mask) < samples) s.lastEdge = -1;
    at.counter += samples;
    at.n += samples;
    at.p = (lane.p0 + samples) & lane.mask;
    at.previous = (at.p - 1) & lane.mask;
    s.ramp = lane.ramp;
    s.edgeState = lane.edgeState;
    s.edgeCount = lane.edgeCount;
}

// Up to the sample where an edge falls due a sample is one ramp step, a threshold test and at most
// a width glide step. It does exactly what the general step does in that case.
OSTINAR_HOT_INLINE void OscillatorCore::fastStretch(OscillatorVoice& s, BlockControls& block,
                                                    const RenderSetup& r, Cursor& at, int& again) {
    StretchLane lane = stretchLane(s, r, at);
    const float target = block.widthTarget;
    const float width = s.width;
    float smoothed = s.smoothedWidth;
    bool latched = false, differs = false, anyDiffered = false;
    float lastDiffering = 0.0f;
    const int room = kBlockSize - at.n;
    int k = 0;
    while (again && k < room && !lane.due()) {
        if (!glideWidth(block, smoothed)) {
            again = 0;
            smoothed = target;
        }
        // Sync mode and pending width are latched only while no edge is being counted.
        if (lane.edgeState == 0) {
            latched = true;
            differs = smoothed != width;
            if (differs) {
                anyDiffered = true;
                lastDiffering = smoothed;
            }
        }
        lane.step(k);
        ++k;
    }
    while (!again && k < room && !lane.due()) {
        lane.step(k);
        ++k;
    }
    endStretch(s, lane, at, k);
    s.smoothedWidth = smoothed;
    if (latched) {
        s.syncMode = s.syncModeSetting;
        s.widthPending = differs ? 1 : 0;
        if (anyDiffered) {
            s.shapingDirty = 1;
            s.shapingWidth = lastDiffering;
            s.shapingFrequency = s.frequency;
        }
    }
}

// A fall of the master's cycle positions within the window starts a sync edge, placed once the
// lookahead has passed from the position the master shows then; a pending sync whose source was
// unplugged still completes (placed now), so it cannot hold off the natural edges.
//
// Two kinds of fall are counted from the fall itself instead, so that every sync edge restarts the
// ramp within a sample of where its step goes:
// - one while a sync is pending, which is not taken. Where the master's cycle is shorter than the
//   countdown, taking every fall afresh would restart the countdown at each cycle, hold off every
//   edge for good and let the ramp run away. The fall is left where it is, for the samples
//   rendered again after the edge to see afresh; the pending edge's own fall lies further back
//   than the master's position by then tells.
// - one that lands more than a sample into the master's cycle (its positions rescaled as FM
//   shortens its period): the ramp taken back that far would pass through many of its own cycles
//   and be flung as far away, for the natural edges to climb back one by one. Its edge is taken
//   as lying a sample back.
// A master whose positions restart at its edges and whose cycle outlasts the countdown gives
// neither: there the rule is the master's position at the fall and at the due sample.
OSTINAR_HOT_INLINE void OscillatorCore::syncEdge(OscillatorVoice& s, const RenderSetup& r, int counter,
                                                 LazyPosition& position, DueEdge& edge) const {
    const int64_t ticks = r.ticks;
    const bool syncBound = s.syncMode > 0 && r.sync != nullptr;
    int64_t cur = 0;
    if (syncBound) {
        cur = r.sync[counter];
        const int64_t before = r.sync[counter - 1];
        if (before - cur > r.syncWindow && cur < r.syncWindow && cur > -30 * ticks) {
            if (s.edgeState == 2) {
                s.syncCounted = 1;
            } else if (s.edgeState == 0) {
                r.sync[counter - 1] = kNoPosition;  // consumed: later slaves see nothing
                if (!(s.syncMode == 2 && !(float(s.position) > float(s.cycleTicks) * 0.75f))) {
                    const int64_t seen = std::min(cur, ticks);
                    s.edgeState = 2;
                    s.edgeCount = 1;
                    s.syncPhase = double(seen) * s.slopeTick + s.ramp;  // the ramp at the master's edge
                    s.syncTicks = seen;
                    s.syncCounted = cur > seen ? 1 : 0;
                }
            }
        }
    }
    if (s.edgeCount > 0 && s.edgeState == 2) {
        // Ticks since the master's edge; one that lies further back than the rewind reaches is
        // placed now.
        const int64_t since = s.syncCounted ? s.syncTicks + int64_t(s.edgeCount - 1) * ticks : cur;
        const int64_t k = since > int64_t(r.rewindSamples + 1) * ticks ? 0 : since;
        s.edgeCount += 1;
        if (s.edgeCount > r.rewindSamples + 1) {
            edge.due = true;
            position.ensure(s, ticks);
            edge.a = s.position - k;
            edge.rampJump = 0.5 - s.syncPhase;
            edge.rewind = s.edgeCount - 1;
            edge.pulseJump = s.half == 0 ? 1.0f : 0.0f;
            edge.d = r.table->centre;
            s.edgeCount = 0;
            s.half = 1;
        }
    }
}

// The ramp crossed its threshold: the edge is counted and falls due once the lookahead has passed.
OSTINAR_HOT_INLINE void OscillatorCore::naturalEdge(OscillatorVoice& s, const RenderSetup& r,
                                                    double threshold, DueEdge& edge) const {
    if (!(threshold >= s.ramp && s.edgeState != 2)) return;
    s.edgeState = 1;
    s.edgeCount += 1;
    if (s.edgeCount <= r.rewindSamples) return;
    edge.due = true;
    edge.rewind = s.edgeCount;
    s.edgeCount = 0;
    if (s.half == 0) {
        edge.a = s.cycleTicks;
        edge.rampJump = 1.0;
        edge.pulseJump = 1.0f;
        edge.d = r.table->centre;
        s.half = 1;
    } else {
        edge.a = 0;
        edge.rampJump = s.highJump;
        edge.pulseJump = -1.0f;
        edge.d = r.table->centre - s.highTicks;
        s.half = 0;
    }
}

// One run of a step's taps added to ring entries: before the edge the step itself, after it the
// step less the jump. The rings never overlap the table.
template <bool kAfter>
OSTINAR_HOT_INLINE void addRampTaps(float* __restrict ring, const float* __restrict taps, int run,
                                    double jump) {
    for (int k = 0; k < run; ++k)
        ring[k] += kAfter ? float(double(taps[k]) * jump - jump) : float(double(taps[k]) * jump);
}
template <bool kAfter>
OSTINAR_HOT_INLINE void addPulseTaps(float* __restrict ring, const float* __restrict taps, int run,
                                     float jump) {
    for (int k = 0; k < run; ++k) ring[k] += kAfter ? jump * taps[k] - jump : jump * taps[k];
}

// Writes the band-limited step of a due edge on both sides of it; the rewind to the edge follows.
OSTINAR_HOT_INLINE int OscillatorCore::insertEdge(OscillatorVoice& s, const RenderSetup& r, DueEdge& edge,
                                                  const Cursor& at, double* rewound) const {
    // Jitter: every edge shrinks a little. The pulse lands on +-0.5 scaled by the same shrink, so
    // its level never wanders however the shrink differs from edge to edge.
    float shrink = 1.0f;
    if (!loRange_) {
        const double jd = double(jitterDepth(s.frequency));
        edge.rampJump = double(float(edge.rampJump * (1.0 - jitterChaos_ * jd)));
        shrink = float(1.0 - jitterChaos_ * jd);
    }
    if (edge.pulseJump != 0.0f) edge.pulseJump = (edge.pulseJump > 0.0f ? 0.5f : -0.5f) * shrink - s.pulse;
    const double rampJump = edge.rampJump;
    const float pulseJump = edge.pulseJump;

    s.position -= edge.a;  // ticks since the edge
    s.lastEdge = at.p;
    s.ramp += rampJump;
    s.edgeState = 0;
    s.pulse += pulseJump;

    // Each rewound ramp follows from the one after it: the chain of dependent steps is worked out
    // first, so that the processor runs it while the taps below are written.
    const int ahead = std::min(edge.rewind, kRewindAhead);
    double x = s.ramp;
    for (int k = 0; k < ahead; ++k) {
        x = double(float(x + s.slope));
        rewound[k] = x;
    }
    edge.rewoundTo = x;

    // A jump of zero (the falling edge of a saw whose pulse has no width) adds only zeros, which
    // leave every ring entry as it is: no entry is ever -0, since the rings start at +0 and a sum
    // comes out -0 only from two terms of -0.
    const bool rampTaps = r.out.ramp && rampJump != 0.0;
    const bool pulseTaps = r.out.pulse && pulseJump != 0.0f;
    const StepTable& table = *r.table;
    const int64_t ticks = r.ticks, length = table.length;
    const int mask = r.mask;
    // Tap m goes to the m-th ring entry before the edge (tap[-m]) and after it (tap[m]). The entries
    // are walked in runs that lie in one piece of the ring, in ascending order with their taps, so
    // that the loops run several entries at a time; every entry still gets the same one addition.
    int64_t i = s.position - ticks + edge.d;
    if (i > length - 1) i = length - 1;
    if (i > 0) {
        const float* tap = table.tapsAt(i);
        const int64_t count = (i >> table.oversamplingShift) + ((i & (ticks - 1)) > 0 ? 1 : 0);
        for (int64_t m = 0; m < count;) {
            const int last = (at.previous - int(m)) & mask;
            const int run = int(std::min<int64_t>(count - m, last + 1));
            const int first = last - run + 1;
            const float* const taps = tap - (m + run - 1);
            if (rampTaps) addRampTaps<false>(r.rampRing + first, taps, run, rampJump);
            if (pulseTaps) addPulseTaps<false>(r.pulseRing + first, taps, run, pulseJump);
            m += run;
        }
    }
    i = s.position + edge.d;
    if (i < 0) i = 0;
    if (i < length) {
        const float* tap = table.tapsAt(i);
        const int64_t count = ((length - 1 - i) >> table.oversamplingShift) + 1;
        for (int64_t m = 0; m < count;) {
            const int first = (at.p + int(m)) & mask;
            const int run = int(std::min<int64_t>(count - m, int64_t(mask) + 1 - first));
            const float* const taps = tap + m;
            if (rampTaps) addRampTaps<true>(r.rampRing + first, taps, run, rampJump);
            if (pulseTaps) addPulseTaps<true>(r.pulseRing + first, taps, run, pulseJump);
            m += run;
        }
    }
    return ahead;
}

// Rewind to the edge: those samples keep their old values (the step supplies the jump) and are
// rendered again with the new phase. The first `ahead` rewound ramps are given.
OSTINAR_HOT_INLINE void OscillatorCore::rewind(OscillatorVoice& s, const RenderSetup& r, int samples,
                                               const double* rewound, int ahead, Cursor& at) const {
    for (int k = 0; k < samples; ++k) {
        s.ramp = k < ahead ? rewound[k] : double(float(s.ramp + s.slope));
        s.position -= r.ticks;
        at.p = at.previous;
        at.previous = (at.previous - 1) & r.mask;
        if (r.out.ramp) r.rampRing[at.p] -= float(s.ramp);
        if (r.out.positions) r.positionsRing[at.p] = s.position;
        if (r.out.pulse) r.pulseRing[at.p] -= s.pulse;
        --at.counter;
        --at.n;
    }
}

// A width change waits for the rising edge, a frequency change for any edge.
OSTINAR_HOT_INLINE void OscillatorCore::takePendingChanges(OscillatorVoice& s, OscillatorCoreOutputs out,
                                                           AheadRows* rows, int counter) {
    if (s.half == 1 && s.widthPending) {
        s.frequencyPending = 0;
        s.widthPending = 0;
        s.width = s.smoothedWidth;
        newPeriod(s, out, rows, counter);
    }
    if (s.frequencyPending) {
        s.frequencyPending = 0;
        newPeriod(s, out, rows, counter);
    }
}

// The period at the voice's frequency and width, from the rows of sample `counter` where they hold it.
OSTINAR_HOT_INLINE void OscillatorCore::newPeriod(OscillatorVoice& s, OscillatorCoreOutputs out,
                                                  AheadRows* rows, int counter) {
    if (rows) {
        if (takeAheadPeriod(s, *rows, counter)) return;
        payOwedPeriod(s, *rows, out);
    }
    s.period = 1.0f / s.frequency;
    updatePeriod(s, out);
}

// The sine one sample on, into ring entry p. While an edge's samples are rendered again it stands
// still until the sample where the edge fell due.
OSTINAR_HOT_INLINE void OscillatorCore::sineStep(OscillatorVoice& s, const RenderSetup& r, int p) const {
    s.sinePhase += s.sineIncrement;
    while (s.sinePhase > r.sineLast) s.sinePhase -= r.sineSize;
    r.sineRing[p] = readCycle(sine_, s.sinePhase);
}

// One sample of the ramp, pulse and cycle position, with edge insertion and rewind.
OSTINAR_HOT_INLINE void OscillatorCore::edgeStep(OscillatorVoice& s, const RenderSetup& r, Cursor& at,
                                                 LazyPosition& position) {
    if (r.eagerPosition) s.position += r.ticks;
    s.ramp -= s.slope;
    const double threshold = halfThreshold(s);

    DueEdge edge;
    syncEdge(s, r, at.counter, position, edge);
    naturalEdge(s, r, threshold, edge);
    if (edge.due) {
        position.ensure(s, r.ticks);
        double rewound[kRewindAhead];
        const int ahead = insertEdge(s, r, edge, at, rewound);
        rewind(s, r, edge.rewind, rewound, ahead, at);
        takePendingChanges(s, r.out);
    }

    if (r.out.ramp) r.rampRing[at.p] += float(s.ramp);
    if (r.out.pulse) r.pulseRing[at.p] += s.pulse;
    if (r.out.positions) r.positionsRing[at.p] = s.position;
}

// The general step: controls, edges, the lowest range's triangle and the sine, one sample.
OSTINAR_HOT_INLINE void OscillatorCore::generalStep(OscillatorVoice& s, BlockControls& block,
                                                    const RenderSetup& r, Cursor& at, int& again) {
    if (again) again = updateControls(s, at.counter, block, r.out);
    renderSample(s, r, at);
}

// The general step once the controls are updated.
OSTINAR_HOT_INLINE void OscillatorCore::renderSample(OscillatorVoice& s, const RenderSetup& r, Cursor& at) {
    LazyPosition position{s.ramp, s.half, r.eagerPosition};
    if (r.eagerPosition) s.position = position.cyclePosition(s);
    if (r.out.edges) edgeStep(s, r, at, position);
    if (r.triangleLines) {
        s.triangleValue = s.half == 1 ? s.triangleValue + s.triangleSlope : float(s.ramp);
        r.triangleRing[at.p] = s.triangleValue;
    }
    if (r.sineWanted && (s.lastEdge < 0 || s.lastEdge == at.p)) sineStep(s, r, at.p);
    if (s.lastEdge == at.p) s.lastEdge = -1;

    ++at.counter;
    ++at.n;
    at.previous = at.p;
    at.p = (at.p + 1) & r.mask;
}

// After the last write, a clear per block for as many blocks as it takes to pass over the whole
// ring leaves it silent wherever the render wrote, as clearing on for ever would.
void OscillatorCore::noteRingWrites(OscillatorVoice& s, const OscillatorCoreOutputs& out) const {
    const int clears = (ringLength_ + kBlockSize - 1) / kBlockSize;
    if (out.ramp) s.rampClears = clears;
    if (out.pulse) s.pulseClears = clears;
}

void OscillatorCore::renderVoice(int voice, const OscillatorCoreInputs& in, OscillatorCoreOutputs out) {
    OscillatorVoice& s = voices_[voice];
    if (s.startFlag == 1) s.ringPosition = blockStart_;
    noteRingWrites(s, out);
    const RenderSetup r = renderSetup(voice, in, out);

    while (((s.ringPosition - blockStart_) & r.mask) < lookahead_) {
        stepChaos();
        s.baseFrequency *= 1.0f + drift_ * driftAmount_;
        BlockControls block = blockControls(s, in);
        Cursor at{s.ringPosition, (s.ringPosition - 1) & r.mask, 0, 0};
        int again = 1;
        while (at.n < kBlockSize) {
            if (fastStretchApplies(s, block, r, again))
                fastStretch(s, block, r, at, again);
            else
                generalStep(s, block, r, at, again);
        }
        s.ringPosition = at.p;
    }
    // G and k serve only the triangle taken from the pulse; they wait (with the width and
    // frequency they belong to) until somebody takes it.
    if (out.triangle) applyShaping(s);
}

void OscillatorCore::renderOrPair(int voice, const OscillatorCoreInputs& in, OscillatorCoreOutputs out,
                                  PlainPair& pair) {
    OscillatorVoice& s = voices_[voice];
    const RenderSetup r = renderSetup(voice, in, out);
    const int ahead = (s.ringPosition - blockStart_) & ringMask_;
    if (s.startFlag == 1 || ahead != lookahead_ - kBlockSize || !r.plainOutputs) {
        renderVoice(voice, in, out);
        return;
    }
    noteRingWrites(s, out);
    // The chaos steps in the order of the voices, as one render after the other takes them.
    stepChaos();
    s.baseFrequency *= 1.0f + drift_ * driftAmount_;
    PlainVoice& v = pair.voice[pair.count++];
    v.s = &s;
    v.r = r;
    v.block = blockControls(s, in);
    v.at = Cursor{s.ringPosition, (s.ringPosition - 1) & r.mask, 0, 0};
    v.again = 1;
    v.jitter = jitterChaos_;
    v.out = out;
    if (pair.count == 2) renderPlainPair(pair);
}

// The voice path's steps for one voice until its next step would be a steady stretch (no glide),
// or to the end of its block.
void OscillatorCore::stepAloneToStretch(PlainVoice& v) {
    jitterChaos_ = v.jitter;
    while (v.at.n < kBlockSize) {
        const bool stretch = fastStretchApplies(*v.s, v.block, v.r, v.again);
        if (stretch && !v.again) return;
        if (stretch)
            fastStretch(*v.s, v.block, v.r, v.at, v.again);
        else
            generalStep(*v.s, v.block, v.r, v.at, v.again);
    }
}

// Both voices stand at a steady stretch: they step together until either's edge falls due or
// either's block ends. A stretch cut short goes on as a stretch of its own, which is the same.
void OscillatorCore::pairedStretch(PlainVoice& a, PlainVoice& b) const {
    StretchLane x = stretchLane(*a.s, a.r, a.at), y = stretchLane(*b.s, b.r, b.at);
    const int room = std::min(kBlockSize - a.at.n, kBlockSize - b.at.n);
    int k = 0;
    while (k < room && !x.due() && !y.due()) {
        x.step(k);
        y.step(k);
        ++k;
    }
    endStretch(*a.s, x, a.at, k);
    endStretch(*b.s, y, b.at, k);
}

void OscillatorCore::renderPlainPair(PlainPair& pair) {
    const double jitterNow = jitterChaos_;
    if (pair.count == 2) {
        PlainVoice &a = pair.voice[0], &b = pair.voice[1];
        for (;;) {
            stepAloneToStretch(a);
            stepAloneToStretch(b);
            if (a.at.n == kBlockSize || b.at.n == kBlockSize) break;
            pairedStretch(a, b);
        }
    }
    for (int i = 0; i < pair.count; ++i) {
        PlainVoice& v = pair.voice[i];
        jitterChaos_ = v.jitter;
        while (v.at.n < kBlockSize) {
            if (fastStretchApplies(*v.s, v.block, v.r, v.again))
                fastStretch(*v.s, v.block, v.r, v.at, v.again);
            else
                generalStep(*v.s, v.block, v.r, v.at, v.again);
        }
        v.s->ringPosition = v.at.p;
        if (v.out.triangle) applyShaping(*v.s);
    }
    pair.count = 0;
    jitterChaos_ = jitterNow;
}

void OscillatorCore::beginLaneBlock(int voice, const OscillatorCoreInputs& in,
                                    const OscillatorCoreOutputs& out, RenderSetup& r, BlockControls& block,
                                    Cursor& at) {
    OscillatorVoice& s = voices_[voice];
    noteRingWrites(s, out);
    // Made in the lanes' records themselves: a record assigned from one handed back is put together
    // on the stack and copied over in wider pieces than it was written in, which wait for the pieces.
    ::new (static_cast<void*>(&r)) RenderSetup(renderSetup(voice, in, out));
    ::new (static_cast<void*>(&block)) BlockControls(blockControls(s, in));
    at = Cursor{s.ringPosition, (s.ringPosition - 1) & r.mask, 0, 0};
}

// A natural edge falling due at this sample, once the sample's controls are updated, for a voice
// that neither syncs nor gives cycle positions nor draws the lowest range's triangle: the general
// steps of the edge's sample and of the rewound ones without the branches that cannot apply. Each
// rewound ring entry takes the rewind's subtraction and its new value in one pass, in the general
// steps' order. Another edge can fall due only at the last of the rewound samples, the edge's own
// (a half shorter than a sample, as the empty half of a saw): it is taken there in turn. False
// (nothing done) where it does not apply.
bool OscillatorCore::leanEdge(OscillatorVoice& s, BlockControls& block, const RenderSetup& r, Cursor& at,
                              int& again, AheadRows& rows) {
    const int samples = r.rewindSamples + 1;
    if (!r.out.edges || r.eagerPosition || r.triangleLines || r.sync != nullptr || s.edgeState != 1 ||
        (s.lastEdge >= 0 && s.lastEdge != at.p) || s.edgeCount != r.rewindSamples || samples > kRewindAhead ||
        !(halfThreshold(s) >= s.ramp - s.slope))
        return false;
    const int mask = r.mask;
    const int first = (at.p - samples) & mask;  // the rewind's last entry
    // The counter of the first sample rendered again.
    const int counter = at.counter - samples + 1;
    for (;;) {
        LazyPosition position{s.ramp, s.half, false};
        s.ramp -= s.slope;
        DueEdge edge;
        naturalEdge(s, r, halfThreshold(s), edge);
        position.ensure(s, r.ticks);
        double rewound[kRewindAhead];
        insertEdge(s, r, edge, at, rewound);
        s.ramp = edge.rewoundTo;
        s.position -= int64_t(samples) * r.ticks;
        takePendingChanges(s, r.out, &rows, at.counter);

        // fresh[i] is the new ramp of ring entry first + i: the earliest rewound entry takes the
        // last rewound ramp, as the edge's own step writes it, and the later ones are rendered
        // again from it. The ramp goes from step to step in a register, not through fresh: each
        // step would wait for the last one's store to be handed on.
        double fresh[kRewindAhead + 1];
        fresh[0] = edge.rewoundTo;
        int done = 0;
        double ramp = edge.rewoundTo;
        if (again && rows.coversAudioRate(s, block, counter, samples)) {
            const Rendered rendered = rerenderAhead(s, block, r, rows, counter, samples, ramp, fresh);
            done = rendered.samples;
            ramp = rendered.ramp;
        } else {
            for (; done < samples; ++done) {
                if (again) again = updateControls(s, counter + done, block, r.out, &rows);
                const double next = ramp - s.slope;
                if (halfThreshold(s) >= next) {
                    if (s.edgeCount >= r.rewindSamples) break;
                    s.edgeState = 1;
                    ++s.edgeCount;
                }
                fresh[done + 1] = next;
                ramp = next;
            }
        }
        s.ramp = ramp;
        payOwedPeriod(s, rows, r.out);

        const float pulse = s.pulse;
        // The rewound entries in runs that lie in one piece of the rings, each ring in a loop of its
        // own, so that the loops run several entries at a time.
        const int entries = std::min(done, samples - 1) + 1;
        for (int m = 0; m < entries;) {
            const int e = (first + m) & mask;
            const int run = std::min(entries - m, mask + 1 - e);
            if (r.out.ramp) {
                float* const ramp = r.rampRing + e;
                const double* const was = rewound + (samples - 1 - m);
                const double* const now = fresh + m;
                for (int k = 0; k < run; ++k) ramp[k] = (ramp[k] - float(was[-k])) + float(now[k]);
            }
            if (r.out.pulse) {
                float* const pulses = r.pulseRing + e;
                for (int k = 0; k < run; ++k) pulses[k] = (pulses[k] - pulse) + pulse;
            }
            m += run;
        }
        if (done < samples) continue;
        if (r.out.ramp) r.rampRing[at.p] += float(fresh[samples]);
        if (r.out.pulse) r.pulseRing[at.p] += pulse;
        if (r.sineWanted) sineStep(s, r, at.p);
        s.lastEdge = -1;
        at.previous = at.p;
        at.p = (at.p + 1) & mask;
        ++at.n;
        ++at.counter;
        return true;
    }
}

// The ramps of the samples an edge renders again, from `counter` on, for a voice at audio rate whose
// frequencies, slopes and thresholds the lanes worked out ahead at its width: each sample's controls
// (updateControls) and the ramp's step and threshold test, as in leanEdge, with the width's glide and
// the frequencies of all the samples taken first, since nothing the samples change moves them. Stops
// where another edge falls due; returns how many ramps it put into fresh[1...], and the last of them
// (`ramp`, the first sample's ramp before its step, where there is none).
OscillatorCore::Rendered OscillatorCore::rerenderAhead(OscillatorVoice& s, BlockControls& block,
                                                       const RenderSetup& r, AheadRows& rows, int counter,
                                                       int samples, double ramp, double* fresh) const {
    float widths[kRewindAhead], frequencies[kRewindAhead];
    if (block.glideFrom == 0.0f) {
        // A width that started the block at its target takes the target at every step: a glide of
        // nothing adds zero to it, and a target snapped to zero differs from it by less than the
        // threshold.
        std::fill_n(widths, samples, block.widthTarget);
    } else {
        BlockControls glide = block;
        for (int i = 0; i < samples; ++i) {
            float w;
            if (!glideWidth(glide, w)) w = block.widthTarget;
            widths[i] = w;
        }
    }
    for (int i = 0; i < samples; ++i)
        frequencies[i] = boundedFrequency(rows.frequency[(counter + i) * rows.stride]);

    float frequency = s.frequency;
    int frequencyPending = s.frequencyPending, edgeState = s.edgeState, edgeCount = s.edgeCount;
    double slope = s.slope, low = s.lowThreshold, high = s.highThreshold;
    // The last samples that latched the width, that found it differing, and that took a period.
    int latched = -1, differing = -1, taken = -1;
    int done = 0;
    for (; done < samples; ++done) {
        const float f = frequencies[done];
        const bool changed = f != frequency;
        if (changed) {
            frequency = f;
            frequencyPending = 1;
        }
        if (edgeState == 0) {
            latched = done;
            if (widths[done] != s.width) differing = done;
            if (changed) {
                frequencyPending = 0;
                taken = done;
                const int i = (counter + done) * rows.stride;
                slope = rows.slope[i];
                low = rows.low[i];
                high = rows.upper[i];
            }
        }
        const double next = ramp - slope;
        if ((s.half == 1 ? high : low) >= next) {
            if (edgeCount >= r.rewindSamples) break;
            edgeState = 1;
            ++edgeCount;
        }
        fresh[done + 1] = next;
        ramp = next;
    }

    // Every sample up to the one where the edge fell due updated its controls.
    const int updated = std::min(done + 1, samples);
    block.glideStep += updated;
    s.smoothedWidth = widths[updated - 1];
    s.frequency = frequency;
    s.frequencyPending = frequencyPending;
    s.edgeState = edgeState;
    s.edgeCount = edgeCount;
    if (latched >= 0) {
        s.syncMode = s.syncModeSetting;
        s.widthPending = widths[latched] != s.width ? 1 : 0;
    }
    if (differing >= 0) {
        s.shapingDirty = 1;
        s.shapingWidth = widths[differing];
        s.shapingFrequency = frequencies[differing];
    }
    if (taken >= 0) {
        s.slope = slope;
        s.lowThreshold = low;
        s.highThreshold = high;
        rows.owing = true;
        rows.owedFrequency = frequencies[taken];
    }
    return {done, ramp};
}

void OscillatorCore::stepVoiceTo(OscillatorVoice& s, BlockControls& block, const RenderSetup& r, Cursor& at,
                                 int& again, int n, double jitter, AheadRows& rows) {
    jitterChaos_ = jitter;
    while (at.n < n) {
        if (again) {
            again = updateControls(s, at.counter, block, r.out, &rows);
            payOwedPeriod(s, rows, r.out);
        }
        if (!leanEdge(s, block, r, at, again, rows)) renderSample(s, r, at);
    }
}

void OscillatorCore::readBlock(int voice, OscillatorRing r, float* out, int history) const {
    const float* src = ring(voice, r);
    const int first = std::min(kBlockSize, ringLength_ - blockStart_);
    if (history == 0 && first == kBlockSize) {
        // The usual case, a block that does not wrap: a fixed-size copy the compiler keeps inline
        // (every rendered voice of every oscillator reads one per block).
        static_assert(kBlockSize % 4 == 0);
        for (int i = 0; i < kBlockSize; i += 4)
            __builtin_memcpy(out + i, src + blockStart_ + i, 4 * sizeof(float));
        return;
    }
    const int start = (blockStart_ - history) & ringMask_;
    const int length = history + kBlockSize;
    const int head = std::min(length, ringLength_ - start);
    std::copy_n(src + start, head, out - history);
    std::copy_n(src, length - head, out - history + head);
}

void OscillatorCore::readPositions(int voice, int64_t* out) const {
    const int64_t* src = positionRing(voice);
    const int first = std::min(kBlockSize, ringLength_ - blockStart_);
    std::copy_n(src + blockStart_, first, out);
    std::copy_n(src, kBlockSize - first, out + first);
}

bool OscillatorCore::pulseHighInBlock(int voice) const {
    const float* src = ring(voice, OscillatorRing::Pulse);
    for (int i = 0; i < kBlockSize; ++i)
        if (src[(blockStart_ + i) & ringMask_] > 0.0f) return true;
    return false;
}

void OscillatorCore::clearBehind(int voice, OscillatorRing r) {
    float* dst = ring(voice, r);
    const int start = (blockStart_ - lookahead_) & ringMask_;
    const int first = std::min(kBlockSize, ringLength_ - start);
    if (first == kBlockSize) {
        // As in readBlock: a block that does not wrap takes a fixed-size copy, here of the zero
        // buffer (zeros written as such are turned into a string store, slow to start).
        const float* zeros = zeros_.get();
        for (int i = 0; i < kBlockSize; i += 4)
            __builtin_memcpy(dst + start + i, zeros + i, 4 * sizeof(float));
        return;
    }
    std::fill_n(dst + start, first, 0.0f);
    std::fill_n(dst, kBlockSize - first, 0.0f);
}

void OscillatorCore::finishVoiceBlock(int voice) {
    OscillatorVoice& s = voices_[voice];
    if (s.rampClears > 0) {
        --s.rampClears;
        clearBehind(voice, OscillatorRing::Ramp);
    }
    if (s.pulseClears > 0) {
        --s.pulseClears;
        clearBehind(voice, OscillatorRing::Pulse);
    }
}

void OscillatorCore::advanceBlock() { blockStart_ = (blockStart_ + kBlockSize) & ringMask_; }

void OscillatorCore::clearPositions(int voice) { std::fill_n(positionRing(voice), ringLength_, kNoPosition); }

void OscillatorCore::resetVoice(int voice) {
    for (int r = 0; r < 4; ++r) std::fill_n(ring(voice, OscillatorRing(r)), ringLength_, 0.0f);
    clearPositions(voice);
    OscillatorVoice& s = voices_[voice];
    s.frequency = 1.0f;
    s.period = 1.0f;
    s.startFlag = 1;
    s.width = 0.0f;
    s.edgeCount = 0;
    s.edgeState = 0;
    s.syncCounted = 0;
    s.frequencyPending = 0;
    s.widthPending = 0;
    s.sinePhase = 0.0f;
    s.hasRun = 0;
    s.rampClears = s.pulseClears = 0;
}

}  // namespace ostinar
