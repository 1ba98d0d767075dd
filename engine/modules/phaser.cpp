#include "engine/modules/phaser.h"

#include <cmath>

#include "engine/dsp/effect_levels.h"
#include "engine/dsp/one_pole.h"
#include "engine/dsp/silence_scan.h"

namespace ostinar {

namespace {

// Centres beyond this put the corner at its ceiling even at the lowest sweep factor (1/4).
constexpr float kMaxCentreHz = PhaserEffect::kMaxCutoffHz * 4.0f;

inline float boundedCutoff(float f) {
    if (!(f >= PhaserEffect::kMinCutoffHz)) return PhaserEffect::kMinCutoffHz;
    return f > PhaserEffect::kMaxCutoffHz ? PhaserEffect::kMaxCutoffHz : f;
}

}  // namespace

int32_t PhaserEffect::init(const PhaserSettings& config) {
    sampleRate_ = config.sampleRate;
    wetTarget_ = wet_ = 1.0f;
    dryTarget_ = dry_ = 0.0f;
    smoothCoef_ = onePoleCoefficient(sampleRate_ * kGlideSeconds);
    sweepCommand_.sampleRate = sampleRate_;
    const int32_t failed = sweep_.init(sweepCommand_);
    sweepCommand_.frequency = kInitialRateHz;
    sweepCommand_.stereo = 0.0f;
    sweep_.handleMessage(sweepCommand_, kSweepCodeFrequency);
    depthTarget_ = depth_ = 0.5f;
    centreTarget_ = centre_ = kInitialCentreHz;
    feedbackTarget_ = feedback_ = 0.0f;
    zeroCount_ = 0;
    clearMemories();
    computeRateTerms();
    return failed;
}

void PhaserEffect::computeRateTerms() {
    angularStep_ = 2.0 * M_PI / static_cast<double>(sampleRate_);
    rateOverPi_ = static_cast<double>(sampleRate_) / M_PI;
}

void PhaserEffect::setSampleRate(float sr) {
    sampleRate_ = sr;
    smoothCoef_ = onePoleCoefficient(sr * kGlideSeconds);
    sweep_.setSampleRate(sr);
    computeRateTerms();
}

void PhaserEffect::clearMemories() {
    for (Chain& c : chains_) c = Chain{};
}

// The engine reset keeps the allpass outputs, as the phaser always has; the next silent run
// clears them.
void PhaserEffect::reset() {
    zeroCount_ = 0;
    for (Chain& c : chains_) {
        for (double& m : c.allpassIn) m = 0.0;
        for (double& m : c.lowPassIn) m = 0.0;
        for (double& m : c.lowPassOut) m = 0.0;
    }
    computeRateTerms();
}

int32_t PhaserEffect::handleMessage(const PhaserSettings& s, int32_t code) {
    if (code != kPhaserCodeSettings) return 0;
    wetTarget_ = gainFromDb(s.wetDb);
    dryTarget_ = gainFromDb(s.dryDb);
    centreTarget_ = boundedOr(s.centreHz, 0.0f, kMaxCentreHz, kInitialCentreHz);
    depthTarget_ = boundedOr(s.depth, -1.0f, 1.0f, 0.0f);
    feedbackTarget_ = boundedOr(s.feedback, -kMaxFeedback, kMaxFeedback, 0.0f);
    stages_ = s.stages;
    sweepCommand_.frequency = s.rate;
    sweepCommand_.stereo = s.stereo;
    sweep_.handleMessage(sweepCommand_, kSweepCodeFrequency);
    return 0;
}

// Each section's output is written as (its input x a gain) + (terms of its own memory), so a
// sample waits on the section before it for one multiply and one add; the divisions depend on the
// corner alone and run beside the chain.
float PhaserEffect::runChain(Chain& c, double f, float x, double feedback, int32_t stages) const {
    const double k = stages == kMaxStages ? rateOverPi_ / (2.0 * f) : rateOverPi_ / f;
    const double lowPassGain = 1.0 / (1.0 + k);
    const double lowPassPole = (1.0 - k) * lowPassGain;
    double s = c.allpassOut[stages - 1];
    for (int32_t j = 0; j < kLowPassSections; ++j) {
        const double r = s * lowPassGain + (c.lowPassIn[j] * lowPassGain - lowPassPole * c.lowPassOut[j]);
        c.lowPassIn[j] = s;
        c.lowPassOut[j] = r;
        s = r;
    }
    s = static_cast<double>(x) + feedback * s;
    const double fw = f * angularStep_;
    const double a = (2.0 - fw) / (fw + 2.0);
    for (int32_t j = 0; j < stages; ++j) {
        const double r = s * a + (c.allpassOut[j] * a - c.allpassIn[j]);
        c.allpassIn[j] = s;
        c.allpassOut[j] = r;
        s = r;
    }
    if (s > -kTiny && s < kTiny) {
        s = 0.0;
        c.allpassOut[stages - 1] = 0.0;
    }
    return static_cast<float>(static_cast<double>(x) + s) * 0.5f;
}

// Silence into chains holding only zeros gives zeros out of every chain, whatever its corner and
// feedback, and leaves them holding zeros (of either sign; the sign of a zero changes no later
// output).
bool PhaserEffect::restingBlock(const float* input, int32_t count) const {
    if (!std::isfinite(angularStep_) || !std::isfinite(rateOverPi_)) return false;
    if (!allZero(input, count)) return false;
    bool zeros = true;
    for (const Chain& c : chains_) {
        for (int32_t j = 0; j < kMaxStages; ++j) zeros &= c.allpassIn[j] == 0.0 && c.allpassOut[j] == 0.0;
        for (int32_t j = 0; j < kLowPassSections; ++j)
            zeros &= c.lowPassIn[j] == 0.0 && c.lowPassOut[j] == 0.0;
    }
    return zeros;
}

void PhaserEffect::run(const float* input, float* outL, float* outR, int32_t count, bool mayRest) {
    if (!sweep_.ready()) return;
    float gains[kGlides] = {dry_, wet_, centre_, feedback_, depth_};
    const float targets[kGlides] = {dryTarget_, wetTarget_, centreTarget_, feedbackTarget_, depthTarget_};
    bool gliding = false;
    for (int g = 0; g < kGlides; ++g) gliding |= std::fabs(gains[g] - targets[g]) > kSettled;
    if (!gliding)
        for (int g = 0; g < kGlides; ++g) gains[g] = targets[g];
    if (mayRest && count > 0 && restingBlock(input, count))
        runResting(gains, targets, gliding, outL, outR, count);
    else
        runChains(gains, targets, gliding, input, outL, outR, count);
    dry_ = gains[0];
    wet_ = gains[1];
    centre_ = gains[2];
    feedback_ = gains[3];
    depth_ = gains[4];
}

void PhaserEffect::runChains(float (&gains)[kGlides], const float (&targets)[kGlides], bool gliding,
                             const float* input, float* outL, float* outR, int32_t count) {
    const float& dry = gains[0];
    const float& wet = gains[1];
    const float& centre = gains[2];
    const float& feedback = gains[3];
    const float& depth = gains[4];
    const int32_t stages = stages_ == kShortStages ? kShortStages : kMaxStages;
    const float c = smoothCoef_;
    for (int32_t i = 0; i < count; ++i) {
        if (gliding)
            for (int g = 0; g < kGlides; ++g) gains[g] = glideStep(gains[g], targets[g], c);
        sweep_.tick();
        const float cutoffL = boundedCutoff(sweep_.valueL(depth) * centre);
        const float cutoffR = boundedCutoff(sweep_.valueR(depth) * centre);
        const float x = input[i];
        // Only a run of exact zeros is silence: a lone zero inside a quiet signal is not.
        if (x == 0.0f) {
            if (++zeroCount_ > kSilentRun) {
                clearMemories();
                zeroCount_ = 0;
            }
        } else {
            zeroCount_ = 0;
        }
        const double fb = feedback;
        outL[i] = outL[i] * dry + runChain(chains_[0], cutoffL, x, fb, stages) * wet;
        outR[i] = outR[i] * dry + runChain(chains_[1], cutoffR, x, fb, stages) * wet;
    }
}

// runChains on a resting block (count > 0): each chain gives +0, the sweep reaches where its
// ticks would take it, and the silent run counts on, clearing the memories where it would.
void PhaserEffect::runResting(float (&gains)[kGlides], const float (&targets)[kGlides], bool gliding,
                              float* outL, float* outR, int32_t count) {
    constexpr float kChainOut = 0.0f;
    const float& dry = gains[0];
    const float& wet = gains[1];
    if (gliding) {
        const float c = smoothCoef_;
        for (int32_t i = 0; i < count; ++i) {
            for (int g = 0; g < kGlides; ++g) gains[g] = glideStep(gains[g], targets[g], c);
            outL[i] = outL[i] * dry + kChainOut * wet;
            outR[i] = outR[i] * dry + kChainOut * wet;
        }
    } else {
        for (int32_t i = 0; i < count; ++i) {
            outL[i] = outL[i] * dry + kChainOut * wet;
            outR[i] = outR[i] * dry + kChainOut * wet;
        }
    }
    sweep_.skip(count);
    const int32_t run = zeroCount_ + count;
    if (run > kSilentRun) clearMemories();
    zeroCount_ = run % (kSilentRun + 1);
}

}  // namespace ostinar
