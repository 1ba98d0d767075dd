#pragma once
// Noise source: two white and two pink streams per voice and a low-pass and a high-pass noise
// whose filters take an input each.
// Until its signal processing is wired in, taken outputs are silent and trigger outputs stay closed.
#include <cstdint>

#include "engine/modules/module_jacks.h"

namespace ostinar {

// Engine-owned, shared by every instance of the kind; filled before each handleMessage.
struct NoiseSettings {
    int32_t voiceCount = 0;
    int32_t voice = 0;
    int32_t voiceState = 0;
    float lowPassFrequency = 0;
    float highPassFrequency = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
};

class NoiseModule {
public:
    static constexpr int32_t kPortWhite0 = 3, kPortPink0 = 5, kPortWhite1 = 4, kPortPink1 = 6, kPortLowPass = 8, kPortHighPass = 7;
    static constexpr int32_t kSlotHighPassInput = 1, kSlotLowPassInput = 2;
    static constexpr int32_t kInitCode = 36;

    int32_t init(const NoiseSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const NoiseSettings& s, int32_t localCode);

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
    static constexpr int32_t kOutputSelectors[6] = {3, 5, 4, 6, 8, 7};
    static constexpr int32_t kInputSlots[2] = {1, 2};

    OutputBank<6> out_;
    InputBank<2> in_;
    VoiceStates voices_;
    NoiseSettings settings_;
    float sampleRate_ = 0;
};

}  // namespace ostinar
