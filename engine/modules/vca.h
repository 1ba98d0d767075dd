#pragma once
// Voltage-controlled amplifier: per voice, the DC-blocked audio input times the gain curve made of
// the VCA's own envelope, the AM input and the smoothed level, optionally through the oversampled
// saturator (engine/dsp/vca_core.h holds the arithmetic).
//
// It runs while it has an audio binding and the bus takes its output. When it stops (the last
// audio cable goes), its next process call silences every voice output once, so the bus never
// replays a stale block.
#include <cstdint>

#include "engine/dsp/vca_core.h"
#include "engine/modules/module_jacks.h"

namespace ostinar {

struct VcaSettings {
    int32_t voiceCount = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    int32_t voice = 0;
    int32_t voiceState = 0;
    float amAmount = 0;
    int32_t saturation = 0;
    float levelDb = 0;
};

class VcaModule {
public:
    VcaModule() = default;
    VcaModule(const VcaModule&) = delete;
    VcaModule& operator=(const VcaModule&) = delete;
    ~VcaModule() { freeBuffers(); }

    static constexpr int32_t kInitCode = kVcaCodeVoiceCount;
    static constexpr int32_t kAudioSlot = 1;
    static constexpr int32_t kBusOutput = 3;
    static constexpr int32_t kEnvelopeSlot = 5;
    static constexpr int32_t kAmSlot = 6;

    int32_t init(const VcaSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    // One block while active; while inactive only the pending one-time silencing.
    void process();
    int32_t handleMessage(const VcaSettings& s, int32_t localCode);
    // The voice state, as kVcaCodeVoiceState sets it, without the message: the render sets every
    // sounding voice's state at every block.
    void setVoiceState(int32_t v, int32_t state) { core_.setVoiceState(v, state); }

    // The bus summing takes the per-voice outputs at preparation; they are no patch jacks.
    SignalPort* getBusOutput(int32_t selector, int32_t voice);
    void bindInput(int32_t selector, const SignalPort* source, int32_t voice);
    void clearInput(int32_t selector, int32_t voice);
    void bindCvInput(int32_t selector, const SignalPort* source, int32_t voice);
    void clearCvInput(int32_t selector, int32_t voice);

    int32_t isActive() const { return active_; }
    int32_t inputCount() const { return inputCount_; }
    int32_t outputCount() const { return outputCount_; }
    const float* outputSamples(int32_t voice) const { return ports_[voice].data; }
    const SignalPort* audioInput(int32_t v) const { return in_.slots[0][v]; }
    const SignalPort* envelopeInput(int32_t v) const { return in_.slots[1][v]; }
    const SignalPort* amInput(int32_t v) const { return in_.slots[2][v]; }
    int32_t voiceState(int32_t v) const { return core_.voiceState(v); }
    const VcaCore& core() const { return core_; }

private:
    void wake();
    void pointPortsAtBuffers();

    VcaCore core_;
    SignalPort ports_[kVoiceSlots];
    InputBank<3> in_;  // audio, envelope, AM
    VcaInputs blockInputs_{};
    int32_t active_ = 0;
    int32_t flushPending_ = 0;
    int32_t inputCount_ = 0;
    int32_t outputCount_ = 0;
};

}  // namespace ostinar
