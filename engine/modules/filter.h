#pragma once
// Voltage-controlled filter: per voice, the audio input through the chosen biquad or ladder model,
// with three FM inputs and an RM input. Until the filter models are wired in, the output is silent.
#include <cstdint>

#include "engine/modules/module_jacks.h"

namespace ostinar {

struct FilterSettings {
    int32_t voiceCount = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    int32_t voice = 0;
    int32_t voiceState = 0;
    float cutoff = 0;
    float resonance = 0;
    float width = 0;
    int32_t type = 0;
    float gainDb = 0;
    float fmAmount1 = 0, fmAmount2 = 0, fmAmount3 = 0, spareAmount = 0, rmAmount = 0;
    float driftRate = 0;
    float driftDepth = 0;
    // Read by init only: the engine's shared tables.
    RangeTable exp512Table, exp8Table, exp10Table, tangentTable, sineTable;
};

class FilterModule {
public:
    static constexpr int32_t kFm1Slot = 13, kFm2Slot = 14, kFm3Slot = 15, kRmSlot = 16, kAudioSlot = 17;
    static constexpr int32_t kInitialType = 6;  // low-pass

    int32_t init(const FilterSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const FilterSettings& s, int32_t localCode);

    SignalPort* getOutput(int32_t voice);
    void releaseOutput(int32_t voice);
    void bindInput(int32_t slot, const SignalPort* source, int32_t voice);
    void bindAudioInput(const SignalPort* source, int32_t voice);
    void clearInput(int32_t slot, int32_t voice);

    int32_t isActive() const { return out_.active; }
    int32_t connectionCount() const { return out_.connectionTotal; }
    int32_t voiceState(int32_t v) const { return voices_.state[v]; }
    const SignalPort& port(int32_t voice) const { return out_.ports[0][voice]; }
    const SignalPort* input(int32_t slot, int32_t voice) const { return in_.slots[slot - kFm1Slot][voice]; }

private:
    OutputBank<1> out_;
    InputBank<5> in_;  // FM 1..3, RM, audio
    VoiceStates voices_;
    FilterSettings tables_;
    float sampleRate_ = 0;
    float fmAmount_[3] = {1, 1, 1};
    float rmAmount_ = 1;
    float driftRate_ = 0, driftDepth_ = 0;
    int32_t type_[kVoiceSlots] = {};
    float cutoff_[kVoiceSlots] = {};
    int32_t allVoices_ = 0;
};

}  // namespace ostinar
