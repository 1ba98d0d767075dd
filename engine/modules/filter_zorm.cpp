// The Zorm family of the filter module: the set-up of a voice entering the family (edge cutoffs,
// section coefficients, the ladder's start-up kick), and the runs of the four models.
//
// The ladder low-pass keeps its memories across set-ups and type changes and runs after every other
// voice, all ladder voices of the block side by side (engine/dsp/zorm_ladder.h). The one-pole models
// take a cutoff step smaller than 5 % (1 % for the upper band edge without an RM source) at the block
// start; a larger one, or audio-rate modulation, glides per sample with the smoothing coefficient.
#include <cmath>

#include "engine/modules/filter.h"

namespace ostinar {

namespace {
constexpr float kKickPeriods = 3.0f;
constexpr float kKickExtraBlocks = 0.1f;
constexpr double kKickAmplitude = 2.0;
constexpr float kJumpShare = 0.05f;
constexpr float kUpperJumpShareWithoutRm = 0.01f;

constexpr int32_t kLowPass = static_cast<int32_t>(FilterType::ZormLowPass);
constexpr int32_t kHighPass = static_cast<int32_t>(FilterType::ZormHighPass);
constexpr int32_t kBandPass = static_cast<int32_t>(FilterType::ZormBandPass);
constexpr int32_t kBandReject = static_cast<int32_t>(FilterType::ZormBandReject);

bool jumps(float now, float target, float share) { return std::fabs(now - target) > share * target; }
}  // namespace

void FilterModule::runZorm(int32_t v) {
    baseCutoff_[v] = targetCutoff_[v];
    blockQ_[v] = baseQ_[v];
    if (lastFamily_[v] == kFamilyZorm && lastType_[v] == kLowPass) {
        queueLadder(v);
        return;
    }
    if (lastFamily_[v] != kFamilyZorm || runState_[v] == kVoiceFree) setUpZorm(v);
    injectKick(v);
    switch (lastType_[v]) {
        case kLowPass:
            queueLadder(v);
            break;
        case kHighPass:
            runZormHighPass(v);
            break;
        case kBandPass:
            runZormBand(v, false);
            break;
        default:
            runZormBand(v, true);
            break;
    }
}

void FilterModule::setUpZorm(int32_t v) {
    const int32_t type = type_[v];
    const float base = targetCutoff_[v];
    baseCutoff_[v] = base;
    const float c0 = cv(v)[0];
    zormLimit_ = (4.0f - blockQ_[v] * 0.0625f) * 0.25f;
    lowerCutoff_[v] = limitCutoff(c0 != 0.0f ? exp512_(c0) * base : base, maxCutoff_ * zormLimit_);
    if (type == kBandPass || type == kBandReject) {
        const float narrow = limitCutoff(exp8_(-width_) * base, maxCutoff_);
        const float wide = limitCutoff(exp8_(width_) * base, maxCutoff_);
        lowerCutoff_[v] = type == kBandPass ? narrow : wide;
        upperCutoff_[v] = type == kBandPass ? wide : narrow;
    }
    for (int n = 0; n < 4; ++n) stateA_[n][v] = stateB_[n][v] = 0.0f;
    lastFamily_[v] = family_[v];
    lastType_[v] = type;
    const ZormSectionLimits limits = sectionLimits();
    if (type != kLowPass) highPassPole_[v] = zormHighPassPole(lowerCutoff_[v], limits);
    if (type == kBandPass || type == kBandReject) lowPassPole_[v] = zormLowPassPole(upperCutoff_[v], limits);
    kick_[v] = blockQ_[v] > kKickAboveQ && type == kLowPass ? kickBlocks(v) : 0.0f;
}

float FilterModule::kickBlocks(int32_t v) const {
    return sampleRate_ * kKickPeriods * kickPeriod_[v] * blockPeriod_ + kKickExtraBlocks;
}

// A burst of the drift generator's noise on the input starts the ladder's self-oscillation; one
// block per call, while the count of blocks lasts.
void FilterModule::injectKick(int32_t v) {
    if (!(kick_[v] > 0.0f)) return;
    float* w = window(v) + 1;
    for (int32_t i = 0; i < blockSize_; ++i)
        w[i] += static_cast<float>(kKickAmplitude * (2.0 * nextChaos() - 1.0));
    kick_[v] -= 1.0f;
    if (kick_[v] < 0.0f) kick_[v] = 0.0f;
}

void FilterModule::queueLadder(int32_t v) {
    ladderQueue_[ladderCount_++] =
        ZormLadderVoice{v, audioIn(v), audioOut(v), cv(v), baseCutoff_[v], baseQ_[v], cvStatic_[v] != 0};
}

void FilterModule::runQueuedLadders() {
    if (ladderCount_ == 0) return;
    const ZormLadderSetup setup{maxCutoff_ * 0.5f, samplePeriod_, exp512_, saturation_};
    runZormLadder(ladder_, ladderQueue_, ladderCount_, blockSize_, setup);
    for (int32_t k = 0; k < ladderCount_; ++k)
        if (ladderQueue_[k].nonFinite && scrubNonFinite(ladderQueue_[k].slot))
            ladder_.clearVoice(ladderQueue_[k].slot);
}

void FilterModule::runZormHighPass(int32_t v) {
    const float* c = cv(v);
    const float base = baseCutoff_[v];
    const ZormSectionLimits limits = sectionLimits();
    bool perSample = cvStatic_[v] == 0;
    if (!perSample) {
        const float cutoff = limitCutoff(c[0] != 0.0f ? exp512_(c[0]) * base : base, maxCutoff_);
        if (jumps(lowerCutoff_[v], cutoff, kJumpShare)) {
            perSample = true;
        } else {
            lowerCutoff_[v] = cutoff;
            highPassPole_[v] = zormHighPassPole(cutoff, limits);
        }
    }
    ZormSectionMemory m;
    for (int n = 0; n < 4; ++n) {
        m.highPassIn[n] = stateA_[n][v];
        m.highPassOut[n] = stateB_[n][v];
    }
    const float* in = audioIn(v);
    float* out = audioOut(v);
    ZormHighPassPole pole = highPassPole_[v];
    float lower = lowerCutoff_[v];
    for (int32_t i = 0; i < blockSize_; ++i) {
        if (perSample) {
            lower -= (lower - exp512_(c[i]) * base) * sampleSmoothing_;
            pole = zormHighPassPole(lower, limits);
        }
        out[i] = static_cast<float>(zormHighPassStep(m, pole, in[i]));
    }
    lowerCutoff_[v] = lower;
    highPassPole_[v] = pole;
    for (int n = 0; n < 4; ++n) {
        stateA_[n][v] = static_cast<float>(m.highPassIn[n]);
        stateB_[n][v] = static_cast<float>(m.highPassOut[n]);
    }
    if (scrubNonFinite(v))
        for (int n = 0; n < 4; ++n) stateA_[n][v] = stateB_[n][v] = 0.0f;
}

// Band-pass: the pass band runs from 8^-wm to 8^wm times the cutoff; band-reject: the stop band does.
void FilterModule::runZormBand(int32_t v, bool reject) {
    const SignalPort* rm = in_.source(kRm, v);
    const float* c = cv(v);
    const float base = baseCutoff_[v];
    const ZormSectionLimits limits = sectionLimits();
    const float narrowStatic = exp8_(-width_), wideStatic = exp8_(width_);
    float lowerTarget = 0.0f, upperTarget = 0.0f;
    const auto targets = [&](int32_t i) {
        float narrow = narrowStatic, wide = wideStatic;
        if (rm) {
            const float wm = width_ + rmAmount_ * rm->data[i];
            narrow = exp8_(-wm);
            wide = exp8_(wm);
        }
        const float e = c[i] != 0.0f ? exp512_(c[i]) : 1.0f;
        narrow = limitCutoff(narrow * base * e, maxCutoff_);
        wide = limitCutoff(wide * base * e, maxCutoff_);
        lowerTarget = reject ? wide : narrow;
        upperTarget = reject ? narrow : wide;
    };

    bool perSample = cvStatic_[v] == 0;
    if (!perSample) {
        if (rm && rm->controlRate == 0) perSample = true;
        targets(0);
        if (jumps(lowerCutoff_[v], lowerTarget, kJumpShare) ||
            jumps(upperCutoff_[v], upperTarget, rm ? kJumpShare : kUpperJumpShareWithoutRm))
            perSample = true;
        if (!perSample) {
            lowerCutoff_[v] = lowerTarget;
            upperCutoff_[v] = upperTarget;
            highPassPole_[v] = zormHighPassPole(lowerTarget, limits);
            lowPassPole_[v] = zormLowPassPole(upperTarget, limits);
        }
    }

    ZormSectionMemory m;
    for (int n = 0; n < 4; ++n) {
        m.highPassIn[n] = stateA_[n][v];
        m.highPassOut[n] = stateB_[n][v];
        m.lowPass[n] = lowPassState_[n][v];
    }
    const float* in = audioIn(v);
    float* out = audioOut(v);
    ZormHighPassPole pole = highPassPole_[v];
    double q = lowPassPole_[v];
    float lower = lowerCutoff_[v], upper = upperCutoff_[v];
    for (int32_t i = 0; i < blockSize_; ++i) {
        if (perSample) {
            targets(i);
            lower -= (lower - lowerTarget) * sampleSmoothing_;
            upper -= (upper - upperTarget) * sampleSmoothing_;
            pole = zormHighPassPole(lower, limits);
            q = zormLowPassPole(upper, limits);
        }
        const double y = reject ? zormBandRejectStep(m, pole, q, in[i]) : zormBandPassStep(m, pole, q, in[i]);
        out[i] = static_cast<float>(y);
    }
    lowerCutoff_[v] = lower;
    upperCutoff_[v] = upper;
    highPassPole_[v] = pole;
    lowPassPole_[v] = q;
    const bool bad = scrubNonFinite(v);
    for (int n = 0; n < 4; ++n) {
        stateA_[n][v] = bad ? 0.0f : static_cast<float>(m.highPassIn[n]);
        stateB_[n][v] = bad ? 0.0f : static_cast<float>(m.highPassOut[n]);
        lowPassState_[n][v] = bad ? 0.0 : m.lowPass[n];
    }
}

}  // namespace ostinar
