#include "engine/dsp/oscillator_core.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace ostinar {
namespace {

constexpr float kStartChaosRate = 0.999f;
constexpr float kJitterChaosRate = 0.98f;
constexpr float kDriftChaosRate = 1.0f;
constexpr float kWidthGlideThreshold = 0.001f;
constexpr float kLinearFmHzPerUnit = 10000.0f;

// One logistic step; 4r is formed in single precision like the seeds.
inline double logistic(double x, float r) { return double(4.0f * r) * x * (1.0 - x); }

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

int OscillatorCore::init(int index, double sampleRate, SineTableView sine, ExpTableView exp16) {
    freeBuffers();
    index_ = index;
    sine_ = sine;
    exp_ = exp16;
    const float range = exp_.upper - exp_.lower;
    expScale_ = range != 0.0f ? float(exp_.size) / range : 0.0f;
    expOffset_ = range != 0.0f ? -float(exp_.size) * exp_.lower / range : 0.0f;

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

    const size_t ringEntries = size_t(kVoiceSlots) * size_t(ringLength_);
    rings_.reset(new (std::nothrow) float[ringEntries * 4]);
    positions_.reset(new (std::nothrow) int64_t[ringEntries]);
    zeros_.reset(new (std::nothrow) float[size_t(historyLength_ + kBlockSize)]);
    if (!rings_ || !positions_ || !zeros_) {
        freeBuffers();
        return 1;
    }
    std::fill_n(rings_.get(), ringEntries * 4, 0.0f);
    std::fill_n(positions_.get(), ringEntries, kNoPosition);
    std::fill_n(zeros_.get(), size_t(historyLength_ + kBlockSize), 0.0f);

    for (OscillatorVoice& v : voices_) v = OscillatorVoice{};

    x1_ = double(float(index) * 0.1f);
    x2_ = double(float(index) * 0.01f);
    // Drift seeds stay inside (0, 0.5): a seed of 1 or more leaves the map,
    // and seeds mirrored about 0.5 would fold onto the same sequence.
    x3_ = double(float(index) * 0.05f);
    drift_ = 0.0f;
    driftRate_ = 2e-6f;
    driftAmount_ = 1.0f;
    loRange_ = 0;
    return 0;
}

void OscillatorCore::freeBuffers() {
    rings_.reset();
    positions_.reset();
    zeros_.reset();
}

void OscillatorCore::setSampleRate(double sampleRate) {
    sampleRate_ = float(sampleRate);
    samplePeriod_ = 1.0f / sampleRate_;
    minusSixteenPeriod_ = -16.0f / sampleRate_;
    table_ = &stepTableForSampleRate(sampleRate);
    tickRate_ = float(table_->oversampling) * sampleRate_;
    const float millisecondSamples = sampleRate_ * 0.001f;
    coefficient1Ms_ = float(1.0 - std::exp(-1.0 / double(millisecondSamples)));
    // A cycle shorter than one sample could never get past its own edges.
    maxFrequency_ = std::min(kMaxFrequencyHz, sampleRate_ * 0.5f);
}

void OscillatorCore::setVoiceControls(int voice, float frequencyHz, float pulseWidth, int syncMode) {
    OscillatorVoice& s = voices_[voice];
    s.baseFrequency = frequencyHz;
    s.widthSetting = pulseWidth;
    s.syncModeSetting = syncMode;
}

void OscillatorCore::setDrift(float rate, float amount) {
    driftRate_ = rate;
    driftAmount_ = amount;
}

float OscillatorCore::expLookup(float x) const {
    const int last = exp_.size - 1;
    if (x >= exp_.upper) return exp_.data[last];
    if (!(x > exp_.lower)) return exp_.data[0];
    const float y = x * expScale_ + expOffset_;
    int i = int(y);
    const float fr = y - float(i);
    i = std::min(i, last);
    const int next = std::min(i + 1, last);
    return (1.0f - fr) * exp_.data[i] + fr * exp_.data[next];
}

void OscillatorCore::stepChaos() {
    x2_ = logistic(x2_, kJitterChaosRate);
    if (!(x2_ >= 1e-11)) x2_ = 1e-6;
    if (!(x2_ <= 0.9999999999999)) x2_ = 0.999999;
    x3_ = logistic(x3_, kDriftChaosRate);
    if (!(x3_ >= 1e-12)) x3_ = 1e-6;
    if (!(x3_ <= 0.9999999999999)) x3_ = 0.999999;
    drift_ = float(double(drift_) - (double(drift_) - (1.0 - 2.0 * x3_)) * double(driftRate_));
}

int OscillatorCore::updateControls(OscillatorVoice& s, int counter, const OscillatorCoreInputs& in,
                                   OscillatorCoreOutputs out) {
    float target = in.pwm * 0.5f + s.widthSetting;
    if (!(target >= 0.0f)) target = 0.0f;
    if (target > kMaxWidth) target = kMaxWidth;
    s.smoothedWidth -= (s.smoothedWidth - target) * coefficient1Ms_;
    if (std::fabs(s.smoothedWidth) < 1e-37f) s.smoothedWidth = 0.0f;
    int again;
    if (s.startFlag != 1 && std::fabs(s.smoothedWidth - target) > kWidthGlideThreshold) {
        again = 1;
    } else {
        again = 0;
        s.smoothedWidth = target;
    }

    const float* expFm = in.expFm ? in.expFm : zeros_.get() + historyLength_;
    const float* linFm = in.linFm ? in.linFm : zeros_.get() + historyLength_;
    float f = s.baseFrequency;
    if (in.fmControlRate) {
        if (expFm[0] != 0.0f) f *= expLookup(expFm[0]);
        f += linFm[0] * kLinearFmHzPerUnit;
    } else {
        f = expLookup(expFm[counter]) * f + linFm[counter] * kLinearFmHzPerUnit;
        again = 1;
    }
    if (!(f >= kMinFrequencyHz)) f = kMinFrequencyHz;
    if (f > maxFrequency_) f = maxFrequency_;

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
        s.period = 1.0f / s.frequency;
        if (s.startFlag == 1) {
            s.widthPending = 0;
            s.width = s.smoothedWidth;
        }
        updatePeriod(s, out);
    }
    return again;
}

void OscillatorCore::updatePeriod(OscillatorVoice& s, OscillatorCoreOutputs out) {
    const int f = table_->oversampling;
    if (out.edges) {
        s.cycleTicks = int64_t(s.period * tickRate_ + 0.5f);
        if (s.width != 0.5f) {
            s.highTicks = int64_t(float(s.cycleTicks) * s.width + 0.5f);
            s.slopeTick = 1.0 / double(s.cycleTicks - s.highTicks);
            s.slope = double(f) * s.slopeTick;
            s.highJump = double(s.highTicks) * s.slopeTick;
            s.lowThreshold = s.slope * 0.5 - 0.5;
            s.highThreshold = 0.5 - s.highJump + s.slope * 0.5;
        } else {
            // Equal halves: the ramp runs at twice the frequency.
            s.highTicks = s.cycleTicks / 2;
            s.cycleTicks = 2 * s.highTicks;
            s.slopeTick = 1.0 / double(s.highTicks);
            s.slope = double(f) * s.slopeTick;
            s.highJump = 1.0;
            s.lowThreshold = s.highThreshold = s.slope * 0.5 - 0.5;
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

void OscillatorCore::startVoice(OscillatorVoice& s) {
    s.hasRun = 1;
    s.startFlag = 0;
    x1_ = logistic(x1_, kStartChaosRate);
    if (x1_ == 0.0) x1_ = 1e-6;
    if (x1_ == 1.0) x1_ = 0.999999;
    s.ramp = 0.5 - x1_;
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

void OscillatorCore::renderVoice(int voice, const OscillatorCoreInputs& in, OscillatorCoreOutputs out) {
    OscillatorVoice s = voices_[voice];
    if (s.startFlag == 1) s.ringPosition = blockStart_;

    float* const ring1 = ring(voice, OscillatorRing::Ramp);
    float* const ring2 = ring(voice, OscillatorRing::Pulse);
    float* const ring3 = ring(voice, OscillatorRing::Triangle);
    float* const ring4 = ring(voice, OscillatorRing::Sine);
    int64_t* const ring5 = positionRing(voice);
    const int mask = ringMask_;
    const StepTable& table = *table_;
    const int64_t ticks = table.oversampling;
    const int64_t length = table.length;
    const int64_t centre = table.centre;
    const int rewindSamples = table.rewind;
    const bool triangleLines = out.triangle && loRange_;
    const bool sineWanted = out.sine && sine_.data != nullptr;
    const float sineSize = float(sine_.size);
    const float sineLast = float(sine_.size - 1);

    int64_t* const sync = in.sync;
    int64_t syncWindow = 0;
    if (sync) {
        float w = in.syncPeriod * tickRate_ * 0.25f + 0.5f;
        if (!(w >= 0.0f)) w = 0.0f;
        if (w > 4e18f) w = 4e18f;
        syncWindow = int64_t(w);
    }

    while (((s.ringPosition - blockStart_) & mask) < lookahead_) {
        stepChaos();
        s.baseFrequency *= 1.0f + drift_ * driftAmount_;

        int p = s.ringPosition;
        int previous = (p - 1) & mask;
        int counter = 0;
        int again = 1;
        for (int n = 0; n < kBlockSize;) {
            if (again) again = updateControls(s, counter, in, out);
            s.position = int64_t(double(s.cycleTicks - s.highTicks) * (0.5 - s.ramp) +
                                 (s.half == 0 ? double(s.highTicks) : 0.0) + 0.5);

            if (out.edges) {
                s.position += ticks;
                s.ramp -= s.slope;
                const double threshold = s.half == 1 ? s.highThreshold : s.lowThreshold;

                bool due = false;
                int64_t a = 0, d = 0;
                double rampJump = 0.0;
                float pulseJump = 0.0f;
                int c = 0;

                const bool syncBound = s.syncMode > 0 && sync != nullptr;
                int64_t cur = 0;
                if (syncBound) {
                    cur = sync[counter];
                    const int64_t before = sync[counter - 1];
                    if (before - cur > syncWindow && cur < syncWindow && cur > -30 * ticks &&
                        s.edgeState != 1) {
                        sync[counter - 1] = kNoPosition;  // consumed: later slaves see nothing
                        if (!(s.syncMode == 2 &&
                              !(float(s.position) > float(s.cycleTicks) * 0.75f))) {
                            s.edgeState = 2;
                            s.edgeCount = 1;
                            s.syncPhase = double(cur) * s.slopeTick + s.ramp;
                        }
                    }
                }
                // A pending sync whose source was unplugged still completes
                // (placed now), so it cannot hold off the natural edges.
                if (s.edgeCount > 0 && s.edgeState != 1 && (syncBound || s.edgeState == 2)) {
                    const int64_t k = cur > int64_t(rewindSamples + 1) * ticks ? 0 : cur;
                    s.edgeCount += 1;
                    if (s.edgeCount > rewindSamples + 1) {
                        due = true;
                        a = s.position - k;
                        rampJump = 0.5 - s.syncPhase;
                        c = s.edgeCount - 1;
                        pulseJump = s.half == 0 ? 1.0f : 0.0f;
                        d = centre;
                        s.edgeCount = 0;
                        s.half = 1;
                    }
                }

                if (threshold >= s.ramp && s.edgeState != 2) {
                    s.edgeState = 1;
                    s.edgeCount += 1;
                    if (s.edgeCount > rewindSamples) {
                        due = true;
                        c = s.edgeCount;
                        s.edgeCount = 0;
                        if (s.half == 0) {
                            a = s.cycleTicks;
                            rampJump = 1.0;
                            pulseJump = 1.0f;
                            d = centre;
                            s.half = 1;
                        } else {
                            a = 0;
                            rampJump = s.highJump;
                            pulseJump = -1.0f;
                            d = centre - s.highTicks;
                            s.half = 0;
                        }
                    }
                }

                if (due) {
                    // Jitter: every edge shrinks a little. The pulse lands on
                    // +-0.5 scaled by the same shrink, so its level never
                    // wanders however the shrink differs from edge to edge.
                    float shrink = 1.0f;
                    if (!loRange_) {
                        const double jd = double(jitterDepth(s.frequency));
                        rampJump = double(float(rampJump * (1.0 - x2_ * jd)));
                        shrink = float(1.0 - x2_ * jd);
                    }
                    if (pulseJump != 0.0f) pulseJump = (pulseJump > 0.0f ? 0.5f : -0.5f) * shrink - s.pulse;

                    s.position -= a;  // ticks since the edge
                    s.lastEdge = p;

                    int64_t i = s.position - ticks + d;
                    if (i > length - 1) i = length - 1;
                    if (i > 0) {
                        const float* tap = table.tapsAt(i);
                        const int64_t count = i / ticks + (i % ticks > 0 ? 1 : 0);
                        int j = previous;
                        for (int64_t m = 0; m < count; ++m) {
                            const float t = tap[-m];
                            ring1[j] += float(double(t) * rampJump);
                            ring2[j] += pulseJump * t;
                            j = (j - 1) & mask;
                        }
                    }
                    i = s.position + d;
                    if (i < 0) i = 0;
                    if (i < length) {
                        const float* tap = table.tapsAt(i);
                        const int64_t count = (length - 1 - i) / ticks + 1;
                        int j = p;
                        for (int64_t m = 0; m < count; ++m) {
                            const float t = tap[m];
                            ring1[j] += float(double(t) * rampJump - rampJump);
                            ring2[j] += pulseJump * t - pulseJump;
                            j = (j + 1) & mask;
                        }
                    }
                    s.ramp += rampJump;
                    s.edgeState = 0;
                    s.pulse += pulseJump;

                    // Rewind to the edge: those samples keep their old values
                    // (the step supplies the jump) and are rendered again with
                    // the new phase.
                    for (int r = 0; r < c; ++r) {
                        s.ramp = double(float(s.ramp + s.slope));
                        s.position -= ticks;
                        p = previous;
                        previous = (previous - 1) & mask;
                        ring1[p] -= float(s.ramp);
                        ring5[p] = s.position;
                        ring2[p] -= s.pulse;
                        --counter;
                        --n;
                    }

                    if (s.half == 1 && s.widthPending) {
                        s.frequencyPending = 0;
                        s.widthPending = 0;
                        s.period = 1.0f / s.frequency;
                        s.width = s.smoothedWidth;
                        updatePeriod(s, out);
                    }
                    if (s.frequencyPending) {
                        s.frequencyPending = 0;
                        s.period = 1.0f / s.frequency;
                        updatePeriod(s, out);
                    }
                }

                ring1[p] += float(s.ramp);
                ring2[p] += s.pulse;
                ring5[p] = s.position;
            }

            if (triangleLines) {
                s.triangleValue = s.half == 1 ? s.triangleValue + s.triangleSlope : float(s.ramp);
                ring3[p] = s.triangleValue;
            }
            if (sineWanted && (s.lastEdge < 0 || s.lastEdge == p)) {
                s.sinePhase += s.sineIncrement;
                while (s.sinePhase > sineLast) s.sinePhase -= sineSize;
                const int si = int(s.sinePhase);
                const float fr = s.sinePhase - float(si);
                ring4[p] = (1.0f - fr) * sine_.data[si] + fr * sine_.data[si + 1];
            }
            if (s.lastEdge == p) s.lastEdge = -1;

            ++counter;
            ++n;
            previous = p;
            p = (p + 1) & mask;
        }
        s.ringPosition = p;
    }
    applyShaping(s);
    voices_[voice] = s;
}

void OscillatorCore::readBlock(int voice, OscillatorRing r, float* out) const {
    const float* src = ring(voice, r);
    for (int i = 0; i < kBlockSize; ++i) out[i] = src[(blockStart_ + i) & ringMask_];
}

void OscillatorCore::readPositions(int voice, int64_t* out) const {
    const int64_t* src = positionRing(voice);
    for (int i = 0; i < kBlockSize; ++i) out[i] = src[(blockStart_ + i) & ringMask_];
}

bool OscillatorCore::pulseHighInBlock(int voice) const {
    const float* src = ring(voice, OscillatorRing::Pulse);
    for (int i = 0; i < kBlockSize; ++i)
        if (src[(blockStart_ + i) & ringMask_] > 0.0f) return true;
    return false;
}

void OscillatorCore::clearBehind(int voice, OscillatorRing r) {
    float* dst = ring(voice, r);
    const int start = blockStart_ - lookahead_;
    for (int i = 0; i < kBlockSize; ++i) dst[(start + i) & ringMask_] = 0.0f;
}

void OscillatorCore::finishVoiceBlock(int voice) {
    clearBehind(voice, OscillatorRing::Ramp);
    clearBehind(voice, OscillatorRing::Pulse);
    clearBehind(voice, OscillatorRing::Triangle);
    clearBehind(voice, OscillatorRing::Sine);
}

void OscillatorCore::advanceBlock() { blockStart_ = (blockStart_ + kBlockSize) & ringMask_; }

void OscillatorCore::resetVoice(int voice) {
    for (int r = 0; r < 4; ++r) std::fill_n(ring(voice, OscillatorRing(r)), ringLength_, 0.0f);
    std::fill_n(positionRing(voice), ringLength_, kNoPosition);
    OscillatorVoice& s = voices_[voice];
    s.frequency = 1.0f;
    s.period = 1.0f;
    s.startFlag = 1;
    s.width = 0.0f;
    s.edgeCount = 0;
    s.edgeState = 0;
    s.frequencyPending = 0;
    s.widthPending = 0;
    s.sinePhase = 0.0f;
    s.hasRun = 0;
}

}  // namespace ostinar
