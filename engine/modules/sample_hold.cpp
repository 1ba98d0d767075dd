#include "engine/modules/sample_hold.h"

#include <cmath>

#include "engine/dsp/one_pole.h"
#include "engine/tables.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[1] = {{kPortSignal, 1, 0}};
constexpr int kInput = 0, kTrigger = 1, kFm = 2;
constexpr float kExpLo = -3.0f, kExpHi = 3.0f;
constexpr float kMsPerSecond = 1000.0f;

double pow64(double x) { return std::pow(64.0, x); }
}  // namespace

int32_t SampleHoldModule::init(const SampleHoldSettings& config, int32_t code, int32_t sampleRate) {
    if (config.exp64Table.data) {
        exp64_ = ScaledRangeLookup(config.exp64Table);
    } else {
        if (buildRangeTable(ownTable_, kTableSize, kExpLo, kExpHi, pow64) != 0) return 1;
        exp64_ = ScaledRangeLookup(ownTable_);
    }
    rate_ = modulatedRate_ = 1.0f;
    glideTime_ = 0.01f;
    triggerMode_ = 0;
    fmAmount_ = 0.0f;
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        written_[v] = 1;
        lastGate_[v] = 0;
        held_[v] = current_[v] = phase_[v] = 0.0f;
    }
    setSampleRate(static_cast<float>(sampleRate));
    if (initJacks(kPorts, config, code == kInitCode) != 0) {
        freeRangeTable(ownTable_);
        return 1;
    }
    return 0;
}

void SampleHoldModule::setSampleRate(float sr) {
    sampleRate_ = sr;
    msSamples_ = sr / kMsPerSecond;
    glideCoefficient_ = onePoleCoefficientMs(glideTime_, msSamples_);
}

void SampleHoldModule::freeBuffers() {
    out_.free();
    freeRangeTable(ownTable_);
    exp64_ = ScaledRangeLookup();
}

int32_t SampleHoldModule::handleMessage(const SampleHoldSettings& s, int32_t localCode) {
    switch (localCode) {
        case kSampleHoldCodeVoiceCount:
            voices_.setCount(s.voiceCount);
            break;
        case kSampleHoldCodeVoiceState:
            voices_.set(s.voice, s.voiceState);
            break;
        case kSampleHoldCodeSettings:
            rate_ = s.rate;
            glideTime_ = s.glideTime;
            triggerMode_ = s.triggerMode;
            fmAmount_ = s.fmAmount;
            glideCoefficient_ = onePoleCoefficientMs(glideTime_, msSamples_);
            break;
        default:
            break;
    }
    return 0;
}

void SampleHoldModule::flush() {
    out_.flushPending = 0;
    for (int32_t v = 0; v < voices_.voices; ++v) {
        out_.silenceVoice(v);
        written_[v] = 0;
        held_[v] = current_[v] = 0.0f;
    }
}

void SampleHoldModule::idleVoice(int32_t v) {
    if (!written_[v]) return;
    out_.silenceVoice(v);
    held_[v] = current_[v] = 0.0f;
    written_[v] = 0;
}

void SampleHoldModule::process() {
    if (!out_.active) {
        if (out_.flushPending) flush();
        return;
    }
    const int32_t n = voices_.voices;
    // A shared input is sampled once, by slot 0, while any voice sounds; the output ports carry
    // the mark so that consumers read slot 0 for every voice.
    const SignalPort* first = in_.slots[kInput][0];
    const int32_t shared = first && first->shared ? 1 : 0;
    for (auto& p : out_.ports[0]) p.shared = shared;
    if (shared) {
        bool anySounding = false;
        for (int32_t v = 0; v < n; ++v) anySounding |= voices_.state[v] == kVoiceSounding;
        if (anySounding)
            runVoice(0);
        else
            idleVoice(0);
        for (int32_t v = 1; v < n; ++v) idleVoice(v);
        return;
    }
    for (int32_t v = 0; v < n; ++v) {
        if (voices_.state[v] == kVoiceSounding && in_.slots[kInput][v])
            runVoice(v);
        else
            idleVoice(v);
    }
}

void SampleHoldModule::runVoice(int32_t v) {
    float* out = out_.nextBlock(0, v);
    if (!out) return;
    const float* input = in_.source(kInput, v)->data;
    SignalPort& port = out_.ports[0][v];
    const int32_t block = out_.block;
    float held = held_[v];
    float y = current_[v];
    const float c = glideCoefficient_;

    bool clocked = false;
    float period = 0.0f;
    if (triggerMode_ != 0) {
        phase_[v] = 0.0f;
        port.controlRate = 1;
        const SignalPort* t = in_.source(kTrigger, v);
        if (const GateRecord* r = t ? t->gateRecord() : nullptr) {
            if (r->gate == 1 && (r->gate != lastGate_[v] || r->retrigger == 1)) held = input[0];
            lastGate_[v] = r->gate;
        }
    } else {
        // 64^x from the engine's table (-3 < x < 3, clamped outside); an FM value of exactly 0
        // leaves the rate alone.
        const SignalPort* fm = in_.source(kFm, v);
        const float m = fm ? fm->data[0] : 0.0f;
        float r = m != 0.0f ? rate_ * exp64_(m * fmAmount_) : rate_;
        if (!(r >= kMinRateHz)) r = kMinRateHz;
        modulatedRate_ = r;
        port.controlRate = r <= kControlRateLimitHz ? 1 : 0;
        period = sampleRate_ / r;
        // Only in a block where the period can end is the clock counted sample by sample.
        clocked = phase_[v] >= period - static_cast<float>(block);
        if (!clocked) phase_[v] += static_cast<float>(block);
    }

    if (clocked) {
        float phase = phase_[v];
        for (int32_t i = 0; i < block; ++i) {
            phase += 1.0f;
            if (phase >= period) {
                phase -= period;
                if (phase >= period) phase = 0.0f;  // a period under one sample: every sample
                held = input[i];
            }
            y -= (y - held) * c;
            out[i] = y;
        }
        phase_[v] = phase;
    } else {
        for (int32_t i = 0; i < block; ++i) {
            y -= (y - held) * c;
            out[i] = y;
        }
    }
    held_[v] = held;
    current_[v] = y;
    written_[v] = 1;
}

}  // namespace ostinar
