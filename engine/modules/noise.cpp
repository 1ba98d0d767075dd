#include "engine/modules/noise.h"

#include <algorithm>
#include <initializer_list>

#include "engine/dsp/one_pole.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[6] = {{kPortSignal, 0, 0}, {kPortSignal, 0, 0}, {kPortSignal, 0, 0},
                                {kPortSignal, 0, 0}, {kPortSignal, 0, 0}, {kPortSignal, 0, 0}};
// Output ports in the order of kNoiseOutputSelectors, and the input slots.
constexpr int kWhite[2] = {0, 2}, kPink[2] = {1, 3};
constexpr int kLowPass = 4, kHighPass = 5;
constexpr int kHighPassInput = 0, kLowPassInput = 1;

constexpr float kMsPerSecond = 1000.0f;
}  // namespace

int32_t NoiseModule::init(const NoiseSettings& config, int32_t code, int32_t sampleRate) {
    for (int s = 0; s < 2; ++s) {
        seedWhiteLanes(white_[s], static_cast<uint32_t>(s));
        std::fill_n(&pink_[s][0][0], kPinkSections * kVoiceLanes, 0.0f);
    }
    std::fill_n(&lowPassState_[0][0], kVoiceLanes, 0.0f);
    std::fill_n(&highPassState_[0][0], 2 * kVoiceLanes, 0.0f);
    lowPass_ = highPass_ = Coefficient{};
    const int32_t failed = initJacks(kPorts, config, code == kInitCode);
    setSampleRate(static_cast<float>(sampleRate));
    return failed;
}

void NoiseModule::setSampleRate(float sr) {
    sampleRate_ = sr;
    const int32_t block = out_.block > 0 ? out_.block : kBlockSize;
    coefficientGlide_ = onePoleCoefficientMs(kCoefficientGlideMs, sr / kMsPerSecond, block);
    computeTargets();
}

// c = (2f/sr - 1)^2, with f limited to 0..sr/2 where c runs from 1 (hold) to 0 (pass).
void NoiseModule::computeTargets() {
    if (!(sampleRate_ > 0.0f)) return;
    const float nyquist = 0.5f * sampleRate_;
    for (Coefficient* c : {&lowPass_, &highPass_}) {
        float f = c->hz;
        if (!(f > 0.0f)) f = 0.0f;
        if (f > nyquist) f = nyquist;
        const float u = f * 2.0f / sampleRate_ - 1.0f;
        c->target = u * u;
    }
}

int32_t NoiseModule::handleMessage(const NoiseSettings& s, int32_t localCode) {
    switch (localCode) {
        case kNoiseCodeVoiceCount:
            voices_.setCount(s.voiceCount);
            break;
        case kNoiseCodeVoiceState:
            setVoiceState(s.voice, s.voiceState);
            break;
        case kNoiseCodeFilters:
            lowPass_.hz = s.lowPassFrequency;
            highPass_.hz = s.highPassFrequency;
            computeTargets();
            break;
        default:
            break;
    }
    return 0;
}

namespace {
// The lanes whose block is written; false when there is none.
template <typename Pointer>
bool movingLanes(Pointer const (&blocks)[kVoiceLanes], bool (&moving)[kVoiceLanes]) {
    bool any = false;
    for (int l = 0; l < kVoiceLanes; ++l) any |= moving[l] = blocks[l] != nullptr;
    return any;
}

// Some lane's block is written and some other's is not: only then does a kind of state change in
// some lanes (every lane runs) that must keep it. Where no block is written the kind does not run.
template <typename Pointer>
bool someLanesStill(Pointer const (&blocks)[kVoiceLanes]) {
    bool moving = false, still = false;
    for (int l = 0; l < kVoiceLanes; ++l) {
        moving |= blocks[l] != nullptr;
        still |= blocks[l] == nullptr;
    }
    return moving && still;
}
}  // namespace

// Takes the next block of every output that a sounding voice computes, and the filters' inputs.
void NoiseModule::planBlock(BlockPlan& plan) {
    bool whiteNeeded[2], pinkTaken[2];
    for (int s = 0; s < 2; ++s) {
        pinkTaken[s] = out_.taken(kPink[s]);
        whiteNeeded[s] = pinkTaken[s] || out_.taken(kWhite[s]);
    }
    const bool lowPassTaken = out_.taken(kLowPass), highPassTaken = out_.taken(kHighPass);
    for (int32_t v = 0; v < voices_.voices; ++v) {
        if (voices_.state[v] != kVoiceSounding) continue;
        for (int s = 0; s < 2; ++s) {
            if (!whiteNeeded[s]) continue;
            plan.white[s][v] = out_.nextBlock(kWhite[s], v);
            if (pinkTaken[s]) plan.pink[s][v] = out_.nextBlock(kPink[s], v);
        }
        if (const SignalPort* in = in_.source(kLowPassInput, v); lowPassTaken && in) {
            plan.lowPassIn[v] = in->data;
            plan.lowPass[v] = out_.nextBlock(kLowPass, v);
        }
        if (const SignalPort* in = in_.source(kHighPassInput, v); highPassTaken && in) {
            plan.highPassIn[v] = in->data;
            plan.highPass[v] = out_.nextBlock(kHighPass, v);
        }
    }
}

// Every lane runs; only the moving lanes are written, and process puts the others' state back.
// The filters read their inputs after the white blocks of the same samples are written, as a
// filter fed by this module's own white noise needs.
void NoiseModule::runChunk(const BlockPlan& plan, int32_t start, int n) {
    alignas(64) LaneBlock white, shaped, input;
    bool moving[kVoiceLanes];
    for (int s = 0; s < 2; ++s) {
        if (!movingLanes(plan.white[s], moving)) continue;
        runWhiteLanes(white_[s], white, n);
        scatterLanes(white, plan.white[s], start, n);
        if (!movingLanes(plan.pink[s], moving)) continue;
        runPinkLanes(pink_[s], white, shaped, n);
        scatterLanes(shaped, plan.pink[s], start, n);
    }
    if (movingLanes(plan.lowPass, moving)) {
        gatherLanes(plan.lowPassIn, start, n, input);
        runLowPassLanes(lowPassState_, lowPass_.value, input, shaped, n);
        scatterLanes(shaped, plan.lowPass, start, n);
    }
    if (movingLanes(plan.highPass, moving)) {
        gatherLanes(plan.highPassIn, start, n, input);
        runHighPassLanes(highPassState_, highPass_.value, input, shaped, n);
        scatterLanes(shaped, plan.highPass, start, n);
    }
}

void NoiseModule::process() {
    if (out_.idle() || !out_.buffers[0][0]) return;
    for (Coefficient* c : {&lowPass_, &highPass_}) c->value -= (c->value - c->target) * coefficientGlide_;
    // Only sounding voices move; with none, every state and block stays as it is.
    if (!voices_.anySounding()) return;

    BlockPlan plan;
    planBlock(plan);
    // Every lane of a kind that runs runs; the state of lanes that stand still is put back
    // afterwards, and only taken for the kinds that run with some lane standing still.
    bool moving[kVoiceLanes];
    const bool whiteStill[2] = {someLanesStill(plan.white[0]), someLanesStill(plan.white[1])};
    const bool pinkStill[2] = {someLanesStill(plan.pink[0]), someLanesStill(plan.pink[1])};
    const bool lowPassStill = someLanesStill(plan.lowPass), highPassStill = someLanesStill(plan.highPass);
    alignas(64) WhiteLaneState whiteBefore[2];
    alignas(64) PinkLaneState pinkBefore[2];
    alignas(64) LowPassLaneState lowPassBefore;
    alignas(64) HighPassLaneState highPassBefore;
    for (int s = 0; s < 2; ++s) {
        if (whiteStill[s]) std::copy_n(&white_[s][0][0], kVoiceLanes, &whiteBefore[s][0][0]);
        if (pinkStill[s]) std::copy_n(&pink_[s][0][0], kPinkSections * kVoiceLanes, &pinkBefore[s][0][0]);
    }
    if (lowPassStill) std::copy_n(&lowPassState_[0][0], kVoiceLanes, &lowPassBefore[0][0]);
    if (highPassStill) std::copy_n(&highPassState_[0][0], 2 * kVoiceLanes, &highPassBefore[0][0]);

    const int32_t n = out_.block;
    for (int32_t start = 0; start < n; start += kLaneChunk)
        runChunk(plan, start, std::min(kLaneChunk, n - start));

    for (int s = 0; s < 2; ++s) {
        if (whiteStill[s]) {
            movingLanes(plan.white[s], moving);
            keepStillLanes(white_[s], whiteBefore[s], moving);
        }
        if (pinkStill[s]) {
            movingLanes(plan.pink[s], moving);
            keepStillLanes(pink_[s], pinkBefore[s], moving);
        }
    }
    if (lowPassStill) {
        movingLanes(plan.lowPass, moving);
        keepStillLanes(lowPassState_, lowPassBefore, moving);
    }
    if (highPassStill) {
        movingLanes(plan.highPass, moving);
        keepStillLanes(highPassState_, highPassBefore, moving);
    }
}

}  // namespace ostinar
