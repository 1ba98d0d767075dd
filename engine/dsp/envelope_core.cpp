#include "engine/dsp/envelope_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/dsp/block_history.h"
#include "engine/dsp/one_pole.h"

namespace ostinar {

namespace {

// Levels and coefficients that the falling segments hand over to each other.
struct SegmentLevels {
    float peak;
    float slopeLevel;
    float sustainLevel;
    float slopeCoef;
    float decayCoef;
};

// Runs one block of the attack / slope / decay / sustain / discharge chain,
// starting in `stage` with its target and coefficient, and returns the stage
// reached. Each test compares with the level of the segment being left, with a
// small margin; the segments after the peak assume falling levels, so a level
// above the running value is left at once. Stages outside the chain (Sustain,
// Discharge, Release under hold) only glide toward the target.
template <typename Real>
std::int32_t runSegments(float* out, int count, float start, std::int32_t stage, float target, float coef,
                         const SegmentLevels& lv, float& end) {
    const Real margin = static_cast<Real>(EnvelopeCore::kSegmentMargin);
    Real x = start;
    Real t = target;
    Real c = coef;
    for (int i = 0; i < count; ++i) {
        x += (t - x) * c;
        out[i] = static_cast<float>(x);
        switch (stage) {
            case kStageAttack:
                if (x > static_cast<Real>(lv.peak) - margin) {
                    if (lv.slopeLevel == 1.0f) {
                        stage = kStageDecay;
                        t = lv.sustainLevel;
                        c = lv.decayCoef;
                    } else {
                        stage = kStageSlope;
                        t = lv.slopeLevel;
                        c = lv.slopeCoef;
                    }
                }
                break;
            case kStageSlope:
                if (x < static_cast<Real>(lv.slopeLevel) + margin) {
                    stage = kStageDecay;
                    t = lv.sustainLevel;
                    c = lv.decayCoef;
                }
                break;
            case kStageDecay:
                // Sustain keeps gliding with the decay coefficient for the rest of
                // the block; the next block uses the sustain coefficient.
                if (x < static_cast<Real>(lv.sustainLevel) + margin) stage = kStageSustain;
                break;
            default:
                break;
        }
    }
    end = static_cast<float>(x);
    return stage;
}

// One block of release toward 0. Below the floor the voice either loops back to
// its attack or finishes; the rest of the block keeps falling either way.
std::int32_t runRelease(float* out, int count, float start, float coef, bool looping, float& end) {
    std::int32_t stage = kStageRelease;
    float x = start;
    for (int i = 0; i < count; ++i) {
        x -= x * coef;
        if (stage == kStageRelease && x < EnvelopeCore::kReleaseFloor) {
            if (looping) {
                stage = kStageAttack;
            } else {
                stage = kStageFinished;
                if (std::fabs(x) < 1e-37f) x = 0.0f;
            }
        }
        out[i] = x;
    }
    end = x;
    return stage;
}

}  // namespace

float EnvelopeCore::timeCoefficient(float timeMs, float minMs, float msSamples) {
    if (!(timeMs >= minMs)) timeMs = minMs;
    if (!(msSamples > 0.0f)) return 1.0f;
    return onePoleCoefficient(static_cast<double>(msSamples) * timeMs);
}

EnvelopeCore::EnvelopeCore() {
    stage_.fill(kStageIdle);
    peak_.fill(1.0f);
}

void EnvelopeCore::init(std::int32_t voiceCount, std::int32_t blockSize, std::int32_t history,
                        std::int32_t envelopeKind, float sampleRate) {
    msSamples_ = sampleRate * 0.001f;
    setVoiceCount(voiceCount);
    blockSize_ = std::max(blockSize, 0);
    history_ = std::max(history, 0);
    envelopeKind_ = envelopeKind;

    timesSet_ = false;
    attackTime_ = slopeTime_ = decayTime_ = releaseTime_ = 0.0f;
    slopeLevel_ = sustainLevel_ = 1.0f;
    loopSetting_ = retriggerSetting_ = releaseHold_ = 0;
    recomputeCoefficients();

    stage_.fill(kStageIdle);
    age_.fill(0);
    releaseAge_.fill(0);
    loopActive_.fill(0);
    lastGate_.fill(0);
    peak_.fill(1.0f);
    lastValue_.fill(0.0f);
}

void EnvelopeCore::setSampleRate(float sampleRate) {
    msSamples_ = sampleRate * 0.001f;
    recomputeCoefficients();
}

void EnvelopeCore::recomputeCoefficients() {
    dischargeCoef_ = timeCoefficient(kDischargeMs, kDischargeMs, msSamples_);
    sustainCoef_ = timeCoefficient(kSustainGlideMs, kSustainGlideMs, msSamples_);
    if (!timesSet_) {
        // Until the first settings command every segment is instantaneous.
        attackCoef_ = slopeCoef_ = decayCoef_ = releaseCoef_ = 1.0f;
        return;
    }
    attackCoef_ = timeCoefficient(attackTime_, kMinAttackMs, msSamples_);
    slopeCoef_ = timeCoefficient(slopeTime_, kMinSlopeMs, msSamples_);
    decayCoef_ = timeCoefficient(decayTime_, kMinDecayMs, msSamples_);
    releaseCoef_ = timeCoefficient(releaseTime_, kMinReleaseMs, msSamples_);
}

void EnvelopeCore::setVoiceCount(std::int32_t n) { voiceCount_ = std::clamp(n, 0, kVoiceSlots); }

void EnvelopeCore::setShape(const EnvelopeShape& shape) {
    if (std::isfinite(shape.slopeLevel)) slopeLevel_ = shape.slopeLevel;
    if (std::isfinite(shape.sustainLevel)) sustainLevel_ = shape.sustainLevel;
    loopSetting_ = shape.loop;
    retriggerSetting_ = shape.retrigger;
    attackTime_ = shape.attackTime;
    slopeTime_ = shape.slopeTime;
    decayTime_ = shape.decayTime;
    releaseTime_ = shape.releaseTime;
    timesSet_ = true;
    recomputeCoefficients();
}

void EnvelopeCore::silenceVoice(int voice, std::int32_t gateSeen) {
    const int v = slot(voice);
    loopActive_[v] = 0;
    stage_[v] = kStageIdle;
    lastGate_[v] = gateSeen != 0 ? 1 : 0;
}

int EnvelopeCore::runningVoiceCount() const {
    int n = voiceCount_;
    for (int v = kVoiceSlots - 1; v >= n; --v) {
        if (!isRestingStage(stage_[v])) return v + 1;
    }
    return n;
}

void EnvelopeCore::trigger(int v) {
    if (retriggerSetting_ != 0) {
        stage_[v] = kStageDischarge;
        peak_[v] = 1.0f;
    } else {
        // From a standing value the attack continues upward and aims a little
        // above full level.
        peak_[v] = std::min(lastValue_[v] + 1.0f, kMaxPeak);
        stage_[v] = kStageAttack;
    }
    age_[v] = 0;
    releaseAge_[v] = 0;
    loopActive_[v] = loopSetting_;
}

float EnvelopeCore::startBlock(float* buffer) const {
    const int length = history_ + blockSize_;
    float x = length > 0 ? buffer[length - 1] : 0.0f;
    keepBlockHistory(buffer, history_, blockSize_);
    if (!(std::fabs(x) >= 1e-20f)) {
        x = 0.0f;
        if (history_ > 0) buffer[history_ - 1] = 0.0f;
    }
    return x;
}

void EnvelopeCore::runVoice(int v, float* buffer) {
    std::int32_t stage = stage_[v];
    if (stage == kStageIdle) {
        if (lastValue_[v] != 0.0f) {
            lastValue_[v] = 0.0f;
            std::fill(buffer, buffer + bufferLength(), 0.0f);
        }
        return;
    }
    ++age_[v];
    if (stage != kStageDischarge && stage != kStageAttack && stage != kStageSlope && stage != kStageDecay &&
        stage != kStageSustain && stage != kStageRelease) {
        return;  // Finished: the buffer keeps its last block
    }

    const SegmentLevels lv{peak_[v], slopeLevel_, sustainLevel_, slopeCoef_, decayCoef_};
    const bool looping = loopActive_[v] != 0;
    const float x0 = startBlock(buffer);
    float* out = buffer + history_;
    const int n = blockSize_;
    float x = x0;
    switch (stage) {
        case kStageDischarge:
            runSegments<float>(out, n, x0, stage, 0.0f, dischargeCoef_, lv, x);
            stage = kStageAttack;
            break;
        case kStageAttack:
            stage = runSegments<double>(out, n, x0, stage, lv.peak, attackCoef_, lv, x);
            break;
        case kStageSlope:
            stage = runSegments<double>(out, n, x0, stage, lv.slopeLevel, slopeCoef_, lv, x);
            break;
        case kStageDecay:
            stage = runSegments<float>(out, n, x0, stage, lv.sustainLevel, decayCoef_, lv, x);
            break;
        case kStageSustain:
            if (looping) {
                stage = runRelease(out, n, x0, releaseCoef_, looping, x);
            } else {
                runSegments<float>(out, n, x0, stage, lv.sustainLevel, sustainCoef_, lv, x);
            }
            break;
        default:  // Release
            if (!looping) ++releaseAge_[v];
            if (releaseHold_ == 0) {
                stage = runRelease(out, n, x0, releaseCoef_, looping, x);
            } else {
                // Held: glide to the sustain level with the decay coefficient and
                // wait there, still in Release, until the hold is lifted.
                runSegments<float>(out, n, x0, stage, lv.sustainLevel, decayCoef_, lv, x);
            }
            break;
    }
    stage_[v] = stage;
    lastValue_[v] = x;
}

// A sustain that does not loop, a decay and a release that neither loops nor is held glide the
// same way for every voice: those voices are queued and run side by side; the rest run one by one.
bool EnvelopeCore::queueSteady(int v, float* buffer, SteadyRuns& runs) {
    const std::int32_t stage = stage_[v];
    const bool looping = loopActive_[v] != 0;
    SteadyRun* run = nullptr;
    if (stage == kStageSustain && !looping)
        run = &runs.sustain;
    else if (stage == kStageDecay)
        run = &runs.decay;
    else if (stage == kStageRelease && !looping && releaseHold_ == 0)
        run = &runs.release;
    if (!run || blockSize_ > kBlockSize) return false;
    ++age_[v];
    if (stage == kStageRelease) ++releaseAge_[v];
    run->voice[run->lanes.count] = v;
    run->lanes.add(buffer + history_, startBlock(buffer));
    return true;
}

void EnvelopeCore::runSteady(SteadyRuns& runs) {
    // Resting envelopes queue nothing: no lane run to set up.
    if (runs.sustain.lanes.count == 0 && runs.decay.lanes.count == 0 && runs.release.lanes.count == 0) return;
    const float decayEnd = sustainLevel_ + static_cast<float>(kSegmentMargin);
    glideEnvelopeLanes(runs.sustain.lanes, blockSize_, sustainLevel_, sustainCoef_, sustainLevel_);
    glideEnvelopeLanes(runs.decay.lanes, blockSize_, sustainLevel_, decayCoef_, decayEnd);
    releaseEnvelopeLanes(runs.release.lanes, blockSize_, releaseCoef_, kReleaseFloor);
    // A decay that reached its sustain level sustains; a release that fell under the floor ends.
    const auto finish = [this](const SteadyRun& run, std::int32_t stageOnceBelow) {
        for (int k = 0; k < run.lanes.count; ++k) {
            const int v = run.voice[k];
            lastValue_[v] = run.lanes.end[k];
            if (run.lanes.below[k]) stage_[v] = stageOnceBelow;
        }
    };
    finish(runs.sustain, kStageSustain);
    finish(runs.decay, kStageSustain);
    finish(runs.release, kStageFinished);
}

void EnvelopeCore::process(const EnvelopeGateInput* gates, float* const* buffers) {
    const int n = runningVoiceCount();
    SteadyRuns runs;
    for (int v = 0; v < n; ++v) {
        const EnvelopeGateInput& g = gates[v];
        if (g.bound != 0) {
            const std::int32_t on = g.gate != 0 ? 1 : 0;
            if (on != lastGate_[v] || g.retrigger == 1) {
                if (on != 0) {
                    trigger(v);
                } else {
                    // The voice itself releases, even above a reduced voice count.
                    loopActive_[v] = 0;
                    stage_[v] = kStageRelease;
                }
            }
            lastGate_[v] = on;
        }
        // A resting voice whose block already holds zeros has nothing to run or queue.
        if (stage_[v] == kStageIdle && lastValue_[v] == 0.0f) continue;
        if (!queueSteady(v, buffers[v], runs)) runVoice(v, buffers[v]);
    }
    runSteady(runs);
}

void EnvelopeCore::silenceOutputs(float* const* buffers) {
    for (int v = 0; v < voiceCount_; ++v) {
        std::fill(buffers[v], buffers[v] + bufferLength(), 0.0f);
        stage_[v] = kStageIdle;
        lastValue_[v] = 0.0f;
    }
}

}  // namespace ostinar
