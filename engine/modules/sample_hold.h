#pragma once
// Sample-and-hold: per voice, samples its input on its trigger or its own clock and glides to
// the held value.
// Until its signal processing is wired in, taken outputs are silent and trigger outputs stay closed.
#include <cstdint>

#include "engine/modules/module_jacks.h"

namespace ostinar {

// Engine-owned, shared by every instance of the kind; filled before each handleMessage.
struct SampleHoldSettings {
    int32_t voiceCount = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    int32_t voice = 0;
    int32_t voiceState = 0;
    float fmAmount = 0;
    float glideTime = 0;
    float rate = 0;
    int32_t triggerMode = 0;
    RangeTable exp64Table;
};

class SampleHoldModule {
public:
    static constexpr int32_t kPortHeld = 4;
    static constexpr int32_t kSlotInput = 1, kSlotTrigger = 2, kSlotFm = 3;
    static constexpr int32_t kInitCode = 52;

    int32_t init(const SampleHoldSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const SampleHoldSettings& s, int32_t localCode);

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
    static constexpr int32_t kInputSlots[3] = {1, 2, 3};

    OutputBank<1> out_;
    InputBank<3> in_;
    VoiceStates voices_;
    SampleHoldSettings settings_;
    float sampleRate_ = 0;
};

}  // namespace ostinar
