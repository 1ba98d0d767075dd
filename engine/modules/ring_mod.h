#pragma once
// Ring modulator: per voice, the audio input times a multiplier input or its own sine oscillator,
// with FM and depth inputs.
// Until its signal processing is wired in, taken outputs are silent and trigger outputs stay closed.
#include <cstdint>

#include "engine/modules/module_jacks.h"

namespace ostinar {

// Engine-owned, shared by every instance of the kind; filled before each handleMessage.
struct RingModSettings {
    float unused0 = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    int32_t voiceCount = 0;
    RangeTable sineTable;
    float frequency = 0;
    float value = 0;
    int32_t voice = 0;
    int32_t selector = 0;
};

class RingModModule {
public:
    static constexpr int32_t kPortOutput = 4;
    static constexpr int32_t kSlotAudio = 1, kSlotFm = 2, kSlotDepth = 3, kSlotMultiplier = 5;
    static constexpr int32_t kInitCode = 35;

    int32_t init(const RingModSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const RingModSettings& s, int32_t localCode);

    SignalPort* getOutput(int32_t selector, int32_t voice);
    void releaseOutput(int32_t selector, int32_t voice);
    void bindInput(int32_t slot, const SignalPort* source, int32_t voice);
    void clearInput(int32_t slot, int32_t voice);

    int32_t isActive() const { return out_.active; }
    int32_t connectionCount() const { return out_.connectionTotal; }
    int32_t voiceCount() const { return voices_.voices; }
    int32_t voiceState(int32_t v) const { return voices_.state[v]; }
    const SignalPort* port(int32_t selector, int32_t voice) const;
    const SignalPort* input(int32_t slot, int32_t voice) const;

private:
    static constexpr int32_t kOutputSelectors[1] = {4};
    static constexpr int32_t kInputSlots[4] = {1, 2, 3, 5};

    OutputBank<1> out_;
    InputBank<4> in_;
    VoiceStates voices_;
    RingModSettings settings_;
    float sampleRate_ = 0;
};

}  // namespace ostinar
