// The Zorm family of the filter module: the set-up of a voice entering the family (edge cutoffs,
// section coefficients, the ladder's start-up kick), and the runs of the four models.
//
// The ladder low-pass keeps its memories across set-ups and type changes and runs after every other
// voice, all ladder voices of the block side by side (engine/dsp/zorm_ladder.h); the band-pass and
// band-reject voices too run side by side after the voice loop. The one-pole models take a cutoff
// step smaller than 5 % (1 % for the upper band edge without an RM source) at the block start; a
// larger one, or audio-rate modulation, glides per sample with the smoothing coefficient.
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
            queueBand(v, false);
            break;
        default:
            queueBand(v, true);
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
void FilterModule::bandTargets(const ZormBandVoice& b, int32_t i, float& lowerTarget,
                               float& upperTarget) const {
    float narrow = b.narrowStatic, wide = b.wideStatic;
    if (b.rm) {
        const float wm = width_ + rmAmount_ * b.rm->data[i];
        narrow = exp8_(-wm);
        wide = exp8_(wm);
    }
    const float e = b.cv[i] != 0.0f ? exp512_(b.cv[i]) : 1.0f;
    narrow = limitCutoff(narrow * b.base * e, maxCutoff_);
    wide = limitCutoff(wide * b.base * e, maxCutoff_);
    lowerTarget = b.reject ? wide : narrow;
    upperTarget = b.reject ? narrow : wide;
}

// The block's edges and poles where they step at its start, and the voice's memories, for the run
// of the queued band voices.
void FilterModule::queueBand(int32_t v, bool reject) {
    ZormBandVoice& b = bandQueue_[bandCount_++];
    b.v = v;
    b.reject = reject;
    b.rm = in_.source(kRm, v);
    b.cv = cv(v);
    b.base = baseCutoff_[v];
    b.narrowStatic = exp8_(-width_);
    b.wideStatic = exp8_(width_);
    const ZormSectionLimits limits = sectionLimits();
    b.perSample = cvStatic_[v] == 0;
    if (!b.perSample) {
        if (b.rm && b.rm->controlRate == 0) b.perSample = true;
        float lowerTarget, upperTarget;
        bandTargets(b, 0, lowerTarget, upperTarget);
        if (jumps(lowerCutoff_[v], lowerTarget, kJumpShare) ||
            jumps(upperCutoff_[v], upperTarget, b.rm ? kJumpShare : kUpperJumpShareWithoutRm))
            b.perSample = true;
        if (!b.perSample) {
            lowerCutoff_[v] = lowerTarget;
            upperCutoff_[v] = upperTarget;
            highPassPole_[v] = zormHighPassPole(lowerTarget, limits);
            lowPassPole_[v] = zormLowPassPole(upperTarget, limits);
        }
    }
    for (int n = 0; n < 4; ++n) {
        b.m.highPassIn[n] = stateA_[n][v];
        b.m.highPassOut[n] = stateB_[n][v];
        b.m.lowPass[n] = lowPassState_[n][v];
    }
    b.in = audioIn(v);
    b.out = audioOut(v);
    b.pole = highPassPole_[v];
    b.q = lowPassPole_[v];
    b.lower = lowerCutoff_[v];
    b.upper = upperCutoff_[v];
}

// Every queued band voice, sample by sample side by side: each voice's eight sections in series are
// one long chain of dependent steps, and the voices' chains do not wait on each other. Each voice
// still takes its own steps in its own order.
void FilterModule::runQueuedBands() {
    const ZormSectionLimits limits = sectionLimits();
    for (int32_t i = 0; i < blockSize_; ++i) {
        for (int32_t k = 0; k < bandCount_; ++k) {
            ZormBandVoice& b = bandQueue_[k];
            if (b.perSample) {
                float lowerTarget, upperTarget;
                bandTargets(b, i, lowerTarget, upperTarget);
                b.lower -= (b.lower - lowerTarget) * sampleSmoothing_;
                b.upper -= (b.upper - upperTarget) * sampleSmoothing_;
                b.pole = zormHighPassPole(b.lower, limits);
                b.q = zormLowPassPole(b.upper, limits);
            }
            const double y = b.reject ? zormBandRejectStep(b.m, b.pole, b.q, b.in[i])
                                      : zormBandPassStep(b.m, b.pole, b.q, b.in[i]);
            b.out[i] = static_cast<float>(y);
        }
    }
    for (int32_t k = 0; k < bandCount_; ++k) {
        const ZormBandVoice& b = bandQueue_[k];
        const int32_t v = b.v;
        lowerCutoff_[v] = b.lower;
        upperCutoff_[v] = b.upper;
        highPassPole_[v] = b.pole;
        lowPassPole_[v] = b.q;
        const bool bad = scrubNonFinite(v);
        for (int n = 0; n < 4; ++n) {
            stateA_[n][v] = bad ? 0.0f : static_cast<float>(b.m.highPassIn[n]);
            stateB_[n][v] = bad ? 0.0f : static_cast<float>(b.m.highPassOut[n]);
            lowPassState_[n][v] = bad ? 0.0 : b.m.lowPass[n];
        }
    }
}

}  // namespace ostinar
