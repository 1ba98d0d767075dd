#pragma once
// Envelope generator: one envelope per voice slot, started and released by the gate record of the
// trigger source patched into its input. The engine owns eight: 0, 1 drive the VCAs, 2..7 are AUX.
// The stage machine renders the curve; until it is wired in every voice rests Idle and the output
// is silent.
#include <cstdint>

#include "engine/modules/module_jacks.h"

namespace ostinar {

// Engine-owned, shared by the eight envelopes.
struct EnvelopeSettings {
    int32_t voiceCount = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    float attackTime = 0;
    float slopeTime = 0;
    float decayTime = 0;
    float releaseTime = 0;
    float slopeLevel = 0;
    float sustainLevel = 0;
    int32_t loop = 0;
    int32_t voice = 0;
    int32_t retrigger = 0;
    int32_t envelopeKind = 0;  // 2: VCA envelope, 1: AUX envelope
    int32_t releaseHold = 0;
    // Filled by the dispatcher, not read by the envelope.
    float unread1 = 0;
    float unread2 = 0;
    float unread3 = 0;
    int32_t mode = 0;
};

class EnvelopeModule {
public:
    static constexpr int32_t kOutputSelector = 80;
    static constexpr int32_t kOutputSelectorAlias = 81;
    static constexpr int32_t kInitCode = 52;

    int32_t init(const EnvelopeSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const EnvelopeSettings& s, int32_t localCode);

    SignalPort* getOutput(int32_t selector, int32_t voice);
    void releaseOutput(int32_t selector, int32_t voice);
    void bindInput(const SignalPort* source, int32_t voice);
    void clearInput(int32_t voice);

    // Read-outs for the voice logic and the render.
    int32_t getStage(int32_t voice) const { return out_.active ? stage_[voice] : kStageIdle; }
    int32_t getAge(int32_t voice) const { return age_[voice]; }
    int32_t getReleaseAge(int32_t voice) const { return releaseAge_[voice]; }
    int32_t isActive() const { return out_.active; }
    int32_t connectionCount() const { return out_.connectionTotal; }
    int32_t voiceCount() const { return voiceCount_; }
    int32_t envelopeKind() const { return envelopeKind_; }
    const SignalPort& port(int32_t voice) const { return out_.ports[0][voice]; }
    const SignalPort* input(int32_t voice) const { return in_.slots[0][voice]; }

private:
    OutputBank<1> out_;
    InputBank<1> in_;
    float msSamples_ = 0;
    int32_t voiceCount_ = 1;
    int32_t envelopeKind_ = 0;
    int32_t releaseHold_ = 0;
    int32_t stage_[kVoiceSlots] = {};
    int32_t age_[kVoiceSlots] = {};
    int32_t releaseAge_[kVoiceSlots] = {};
    int32_t lastGate_[kVoiceSlots] = {};
    int32_t loopActive_[kVoiceSlots] = {};
};

}  // namespace ostinar
