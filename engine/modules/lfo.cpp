#include "engine/modules/lfo.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/dsp/one_pole.h"
#include "engine/dsp/voice_lanes.h"
#include "engine/float_index.h"
#include "engine/tables.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[6] = {{kPortSignal, 1, 0}, {kPortSignal, 1, 0}, {kPortSignal, 1, 0},
                                {kPortSignal, 1, 0}, {kPortSignal, 1, 0}, {kPortTrigger, 1, 1}};
// Output ports in the order of kLfoOutputSelectors, and the input slots.
constexpr int kRamp = 0, kSquare = 1, kTriangle = 2, kSine = 3, kHold = 4, kTrigger = 5;
constexpr int kFm = 0, kPwm = 1;

constexpr float kMsPerSecond = 1000.0f;
constexpr float kSecondsPerMinute = 60.0f;
constexpr double kFmOctaves = 6.0;  // 64^fm
// Sample-and-hold map factor r = width / 2 + kChaosOffset; below 1 for every width up to 1/2.
constexpr double kChaosOffset = 0.749999;
constexpr double kChaosFloor = 1e-6, kChaosCeiling = 0.999999;
constexpr double kChaosSeed = 0.1f;
constexpr float kInitialRateHz = 0.1f;

}  // namespace

int32_t LfoModule::init(const LfoSettings& config, int32_t code, int32_t sampleRate) {
    if (lendOrBuildSine(config.sineTable, ownSine_, sine_) != 0) return 1;
    baseRate_ = rate_ = kInitialRateHz;
    baseWidth_ = width_ = kMinWidth;
    fadeTimeMs_ = delayTimeMs_ = fmAmount_ = pwmAmount_ = 0.0f;
    tick_ = half_ = 0;
    sinePhase_ = holdTime_ = 0.0f;
    ramp_ = triangle_ = 0.0;
    chaosValue_ = kChaosSeed;
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        fade_[v] = 0.0f;
        voiceBlocks_[v] = 0;
    }
    forgetFills();
    if (initJacks(kPorts, config, code == kInitCode) != 0) {
        freeRangeTable(ownSine_);
        return 1;
    }
    setSampleRate(static_cast<float>(sampleRate));
    updateRateAndWidth();
    return 0;
}

void LfoModule::setSampleRate(float sr) {
    sampleRate_ = sr;
    computeVoiceTimes();
}

void LfoModule::freeBuffers() {
    out_.free();
    freeRangeTable(ownSine_);
    sine_ = RangeTable{};
}

// Delay in whole blocks and the per-block fade coefficient, from the times in ms.
void LfoModule::computeVoiceTimes() {
    const double samplesPerMs = sampleRate_ / kMsPerSecond;
    const int32_t block = out_.block > 0 ? out_.block : kBlockSize;
    const float blocksPerMs = static_cast<float>(samplesPerMs / block);
    delayBlocks_ = saturatingInt(blocksPerMs * delayTimeMs_, 0, std::numeric_limits<int32_t>::max() - 1);
    fadeCoefficient_ = onePoleCoefficientMs(fadeTimeMs_, samplesPerMs, block);
}

int32_t LfoModule::handleMessage(const LfoSettings& s, int32_t localCode) {
    switch (localCode) {
        case kLfoCodeSettings: {
            double r = s.rate;
            if (s.tempoSync != 0) {
                const double beatsPerSecond = static_cast<double>(s.tempo) / kSecondsPerMinute;
                const double n = s.tempoRatio;
                r = n < 0 ? beatsPerSecond / -n : n * beatsPerSecond;
            }
            baseRate_ = r >= kMinRateHz ? static_cast<float>(r) : kMinRateHz;
            baseWidth_ = s.width;
            setWidth(s.width);
            fadeTimeMs_ = s.fadeTime;
            delayTimeMs_ = s.delayTime;
            fmAmount_ = s.fmAmount;
            pwmAmount_ = s.pwmAmount;
            computeVoiceTimes();
            updateRateAndWidth();
            break;
        }
        case kLfoCodeVoiceState:
            setVoiceState(s.voice, s.voiceState);
            break;
        case kLfoCodeVoiceCount:
            voices_.setCount(s.voiceCount);
            break;
        case kLfoCodeNoteOn: {
            const int32_t v = voices_.clampVoice(s.voice);
            fade_[v] = 0.0f;
            voiceBlocks_[v] = 0;
            break;
        }
        default:
            break;
    }
    return 0;
}

int32_t LfoModule::takeTick() {
    const int32_t t = tick_;
    tick_ = 0;
    return t;
}

float LfoModule::modulation(int input) const {
    const SignalPort* p = in_.slots[input][0];
    const float x = p ? p->data[0] : 0.0f;
    return std::isfinite(x) ? x : 0.0f;
}

// The width in effect, within its bounds, and the ramp slopes and turning point that follow
// from it and the rate.
void LfoModule::setWidth(float w) {
    width_ = w >= kMinWidth ? (w <= kMaxWidth ? w : kMaxWidth) : kMinWidth;
    const double wd = width_;
    fall_ = 2.0 * rate_ / (1.0 - wd);
    rise_ = 2.0 * rate_ / wd;
    highThreshold_ = 1.0 - 2.0 * wd / (1.0 - wd);
}

// Rate and width from the panel values and this block's FM and PWM, so both return exactly to
// the panel values when the modulation does.
void LfoModule::updateRateAndWidth() {
    const double fm = static_cast<double>(fmAmount_) * modulation(kFm);
    const double maxRate = 0.5 * sampleRate_ / (out_.block > 0 ? out_.block : kBlockSize);
    double r = std::isfinite(fm) ? baseRate_ * std::exp2(kFmOctaves * fm) : baseRate_;
    if (!(r >= kMinRateHz)) r = kMinRateHz;
    if (r > maxRate) r = maxRate;
    rate_ = static_cast<float>(r);
    setWidth(width_);
}

float LfoModule::advanceSine(float dt) {
    const auto size = static_cast<float>(sine_.size);
    sinePhase_ += size * dt * rate_;
    if (sinePhase_ >= size) {
        sinePhase_ -= size * std::floor(sinePhase_ / size);
        if (!(sinePhase_ < size)) sinePhase_ = 0.0f;
        tick_ = 1;
    }
    return readCycle(sine_, sinePhase_);
}

void LfoModule::advanceHold(float dt) {
    holdTime_ += dt;
    if (holdTime_ <= 1.0f / rate_) return;
    tick_ = 1;
    holdTime_ = 0.0f;
    const double r = static_cast<double>(width_) * 0.5 + kChaosOffset;
    double x = r * 4.0 * chaosValue_ * (1.0 - chaosValue_);
    if (x == 0.0) x = kChaosFloor;
    if (x == 1.0) x = kChaosCeiling;
    chaosValue_ = x;
}

void LfoModule::advanceRamp(float dt) {
    ramp_ -= dt * fall_;
    if (half_ == 0) {
        triangle_ = ramp_;
        if (ramp_ < -1.0) {
            // Cycle start: the high half begins, and a width waiting for it takes effect.
            ramp_ += 2.0;
            tick_ = 1;
            half_ = 1;
            const float pending = baseWidth_ + pwmAmount_ * modulation(kPwm) * 0.5f;
            setWidth(std::isfinite(pending) ? pending : baseWidth_);
        }
    } else {
        // The triangle rises to +1 over the high half; a half ending inside the block stops it there.
        triangle_ += dt * rise_;
        if (triangle_ > 1.0) triangle_ = 1.0;
        if (ramp_ < highThreshold_) {
            half_ = 0;
            ramp_ = triangle_ = 1.0 - highThreshold_ + ramp_;
        }
    }
    // At the highest rates a block's step can pass a turning point by more than the part of the
    // cycle after it: the shapes then stop at their bounds for that block.
    ramp_ = std::clamp(ramp_, -1.0, 1.0);
    triangle_ = std::clamp(triangle_, -1.0, 1.0);
}

void LfoModule::fillOutput(int output, float value) {
    float values[kVoiceLanes];
    float* blocks[kVoiceLanes] = {};
    // Fills of one value over history and block alike leave a buffer that holds nothing else, and
    // filling it again would change no sample (a faded-out voice's zeros, a held value).
    const int32_t settled = 1 + (out_.history + out_.block - 1) / std::max(out_.block, int32_t{1});
    uint32_t* bits = fillBits_[output];
    int32_t* count = fillCount_[output];
    const int32_t voices = voices_.voices;
    bool any = false;
    for (int32_t v = 0; v < voices; ++v) {
        values[v] = value * fade_[v];
        any |= std::bit_cast<uint32_t>(values[v]) != bits[v] || count[v] < settled;
    }
    if (!any) return;
    for (int32_t v = 0; v < voices; ++v) {
        const uint32_t b = std::bit_cast<uint32_t>(values[v]);
        if (b != bits[v]) {
            bits[v] = b;
            count[v] = 0;
        } else if (count[v] >= settled) {
            continue;
        }
        ++count[v];
        blocks[v] = out_.samples(output, v);
    }
    fillLaneBlocks(values, blocks, out_.history, out_.block);
}

void LfoModule::forgetFills() {
    std::fill(&fillBits_[0][0], &fillBits_[0][0] + std::size(fillBits_) * kVoiceSlots, 0u);
    std::fill(&fillCount_[0][0], &fillCount_[0][0] + std::size(fillCount_) * kVoiceSlots, 0);
}

void LfoModule::fadeVoices() {
    for (int32_t v = 0; v < voices_.voices; ++v) {
        if (voices_.state[v] != kVoiceSounding) continue;
        if (voiceBlocks_[v] <= delayBlocks_) ++voiceBlocks_[v];
        if (voiceBlocks_[v] > delayBlocks_) fade_[v] += (1.0f - fade_[v]) * fadeCoefficient_;
    }
}

void LfoModule::process() {
    if (out_.idle()) {
        forgetFills();  // the buffers may just have been silenced
        return;
    }
    if (!out_.buffers[0][0] || !sine_.data) return;
    const float dt = static_cast<float>(out_.block) / sampleRate_;
    updateRateAndWidth();

    if (out_.taken(kSine)) fillOutput(kSine, advanceSine(dt));
    if (out_.taken(kHold)) {
        advanceHold(dt);
        fillOutput(kHold, static_cast<float>(chaosValue_));
    }
    const bool rampTaken = out_.taken(kRamp), squareTaken = out_.taken(kSquare);
    const bool triangleTaken = out_.taken(kTriangle), triggerTaken = out_.taken(kTrigger);
    if (rampTaken || squareTaken || triangleTaken || triggerTaken) {
        advanceRamp(dt);
        if (rampTaken) fillOutput(kRamp, static_cast<float>(ramp_));
        if (squareTaken) fillOutput(kSquare, static_cast<float>(half_));
        if (triangleTaken) fillOutput(kTriangle, static_cast<float>(triangle_));
        if (triggerTaken) {
            GateRecord& g = out_.gates[kTrigger][0];
            g.gate = half_ == 0 ? 1 : 0;
            g.anyGate = half_;
            g.anyRetrigger = 0;
        }
    }
    fadeVoices();
}

}  // namespace ostinar
