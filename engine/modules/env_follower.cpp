#include "engine/modules/env_follower.h"

#include <cmath>
#include <cstring>

#include "engine/dsp/one_pole.h"
#include "engine/dsp/saturator.h"

namespace ostinar {

namespace {

constexpr int kEnvelope = 0, kTrigger = 1, kInverted = 2;  // output positions
constexpr int kAudio = 0, kControl = 1;                    // input positions
constexpr PortSpec kPorts[3] = {{kPortSignal, 1, 0}, {kPortTrigger, 0, 0}, {kPortTrigger, 0, 0}};

// H = 10^(1 dB / 20): the comparator switches on above threshold x H and off below threshold / H.
const float kHysteresis = static_cast<float>(std::pow(10.0, EnvFollowerModule::kHysteresisDb / 20.0));

bool isTriggerSelector(int32_t selector) {
    return selector == EnvFollowerModule::kPortTrigger || selector == EnvFollowerModule::kPortInvertedTrigger;
}

void closeGates(GateRecord& r) { r.gate = r.retrigger = 0; }

}  // namespace

int32_t EnvFollowerModule::init(const FollowerSettings& config, int32_t code, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    time_ = kInitialTime;
    smoothing_ = 1.0f;
    upperThreshold_ = kInitialThreshold * kHysteresis;
    lowerThreshold_ = kInitialThreshold / kHysteresis;
    mode_ = audioCount_ = controlCount_ = triggerCount_ = gateState_ = 0;
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        ranFlag_[v] = 1;
        level_[v] = 0.0f;
    }
    return initJacks(kPorts, config, code == kInitCode);
}

// s = 1 - e^(-1 / (time x 10 ms in samples)); a time that is not a positive number means no
// smoothing, never a coefficient that would make the recursion run away.
void EnvFollowerModule::computeSmoothing() {
    const float s = onePoleCoefficient(static_cast<double>(time_) * sampleRate_ * kTimeUnitSeconds);
    smoothing_ = (s > 0.0f && s <= 1.0f) ? s : 1.0f;
}

void EnvFollowerModule::setSampleRate(float sr) {
    if (!(sr > 0.0f) || !std::isfinite(sr)) return;
    sampleRate_ = sr;
    computeSmoothing();
}

int32_t EnvFollowerModule::handleMessage(const FollowerSettings& s, int32_t localCode) {
    switch (localCode) {
        case kFollowerCodeVoiceCount:
            voices_.setCount(s.voiceCount);
            break;
        case kFollowerCodeVoiceState:
            voices_.set(s.voice, s.voiceState);
            break;
        case kFollowerCodeSettings: {
            mode_ = s.mode;
            time_ = s.time;
            computeSmoothing();
            // threshold = 10^(dB / 20)
            const auto threshold =
                static_cast<float>(std::pow(10.0, static_cast<double>(s.thresholdDb) * 0.05));
            upperThreshold_ = kHysteresis * threshold;
            lowerThreshold_ = threshold / kHysteresis;
            break;
        }
        default:
            break;
    }
    return 0;
}

SignalPort* EnvFollowerModule::getOutput(int32_t selector, int32_t voice) {
    SignalPort* p = SelectorJacks::getOutput(selector, voice);
    if (p && isTriggerSelector(selector)) ++triggerCount_;
    return p;
}

void EnvFollowerModule::releaseOutput(int32_t selector, int32_t voice) {
    SelectorJacks::releaseOutput(selector, voice);
    if (isTriggerSelector(selector) && triggerCount_ > 0) --triggerCount_;
}

void EnvFollowerModule::bindInput(int32_t slot, const SignalPort* source, int32_t voice) {
    SelectorJacks::bindInput(slot, source, voice);
    if (slot == kSlotAudio) {
        ++audioCount_;
        out_.flushPending = 1;
    } else if (slot == kSlotControl) {
        ++controlCount_;
    }
}

void EnvFollowerModule::clearInput(int32_t slot, int32_t voice) {
    SelectorJacks::clearInput(slot, voice);
    if (slot == kSlotAudio && audioCount_ > 0)
        --audioCount_;
    else if (slot == kSlotControl)
        controlCount_ = 0;
}

void EnvFollowerModule::silenceAll() {
    gateState_ = 0;
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        out_.silenceVoice(v);
        level_[v] = 0.0f;
        ranFlag_[v] = 0;
    }
}

void EnvFollowerModule::process() {
    if (!isActive()) {
        if (out_.flushPending) {
            out_.flushPending = 0;
            silenceAll();
        }
        return;
    }
    bool above = false;
    for (int32_t v = 0; v < voices_.voices; ++v) {
        GateRecord& trigger = out_.gates[kTrigger][v];
        GateRecord& inverted = out_.gates[kInverted][v];
        if (voices_.state[v] != kVoiceSounding && !followsSilentVoice(v)) {
            // A voice that stops closes both gates at once and restarts its envelope from 0.
            closeGates(trigger);
            closeGates(inverted);
            if (ranFlag_[v]) {
                std::memset(out_.buffers[kEnvelope][v], 0,
                            static_cast<std::size_t>(out_.history + out_.block) * sizeof(float));
                ranFlag_[v] = 0;
            }
            level_[v] = 0.0f;
            continue;
        }
        followVoice(v);
        if (triggerCount_ > 0) {
            above = compareVoice(v) || above;
        } else {
            closeGates(trigger);
            closeGates(inverted);
        }
    }
    if (triggerCount_ > 0) setAnyVoiceFlags(above);
}

// A source shared by every voice (the external inputs, the buses) sounds whether or not a voice
// does, so voice 0 follows it even while silent: its trigger is then what starts that voice, as
// the external triggers start it. Without this a follower gating the only VCA that could make its
// voice sound would wait for that voice forever. Per-voice sources are silent with their voice.
bool EnvFollowerModule::followsSilentVoice(int32_t v) const {
    if (v != 0) return false;
    const SignalPort* compared = controlCount_ > 0 ? in_.slots[kControl][0] : in_.slots[kAudio][0];
    return compared && compared->shared;
}

void EnvFollowerModule::followVoice(int32_t v) {
    float* buffer = out_.buffers[kEnvelope][v];
    const int32_t n = out_.block, history = out_.history;
    if (audioCount_ <= 0) {
        if (ranFlag_[v]) {
            std::memset(buffer, 0, static_cast<std::size_t>(history + n) * sizeof(float));
            ranFlag_[v] = 0;
        }
        return;
    }
    ranFlag_[v] = 1;
    std::memmove(buffer, buffer + n, static_cast<std::size_t>(history) * sizeof(float));
    const SignalPort* audio = in_.slots[kAudio][v];
    if (!audio) return;
    SignalPort& port = out_.ports[kEnvelope][v];
    port.controlRate = mode_ == 1 ? audio->controlRate : 1;
    float* out = buffer + history;
    const float s = smoothing_;
    float level = level_[v];
    for (int32_t i = 0; i < n; ++i) {
        level = glideToward(level, std::fabs(clampFinite(audio->data[i], kInputLimit)), s);
        out[i] = level;
    }
    level_[v] = level;
}

// The comparator of one voice over its block; true when the voice ends the block above the
// threshold (or inside the hysteresis band with its gate on).
bool EnvFollowerModule::compareVoice(int32_t v) {
    GateRecord& trigger = out_.gates[kTrigger][v];
    GateRecord& inverted = out_.gates[kInverted][v];
    const SignalPort* compared = controlCount_ > 0 ? in_.slots[kControl][v] : &out_.ports[kEnvelope][v];
    if (!compared) return trigger.gate == 1;
    const int32_t n = compared->controlRate == 1 ? 1 : out_.block;
    bool above = false;
    for (int32_t i = 0; i < n; ++i) {
        const float a = std::fabs(compared->data[i]);
        if (a > upperThreshold_) {
            trigger.gate = 1;
            inverted.gate = 0;
            above = true;
        } else if (a < lowerThreshold_) {
            trigger.gate = 0;
            inverted.gate = 1;
        } else if (trigger.gate == 1) {
            above = true;
        }
    }
    return above;
}

// Voice 0's records: the any-voice gates, and a retrigger flag only in the block of a new
// crossing, so a consumer stepping on triggers steps once per crossing.
void EnvFollowerModule::setAnyVoiceFlags(bool above) {
    GateRecord& t0 = out_.gates[kTrigger][0];
    GateRecord& i0 = out_.gates[kInverted][0];
    if (above) {
        t0.anyRetrigger = t0.anyGate == 0 ? 1 : 0;
        t0.anyGate = 1;
        i0.anyGate = i0.anyRetrigger = 0;
        gateState_ = 1;
    } else {
        t0.anyGate = t0.anyRetrigger = 0;
        i0.anyRetrigger = i0.anyGate == 0 ? 1 : 0;
        i0.anyGate = 1;
        gateState_ = 0;
    }
}

}  // namespace ostinar
