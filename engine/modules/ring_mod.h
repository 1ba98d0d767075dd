#pragma once
// Ring modulator: per voice, the audio input times a multiplier input or its own sine oscillator,
// with FM and depth inputs.
// Until its signal processing is wired in, taken outputs are silent and trigger outputs stay closed.
#include <cstdint>

#include "engine/modules/selector_jacks.h"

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

// Selectors of the outputs (in port order) and of the input slots, as the router passes them.
inline constexpr int32_t kRingModOutputSelectors[1] = {4};
inline constexpr int32_t kRingModInputSlots[4] = {1, 2, 3, 5};

class RingModModule : public SelectorJacks<1, 4, kRingModOutputSelectors, kRingModInputSlots> {
public:
    static constexpr int32_t kPortOutput = 4;
    static constexpr int32_t kSlotAudio = 1, kSlotFm = 2, kSlotDepth = 3, kSlotMultiplier = 5;
    static constexpr int32_t kInitCode = 35;

    int32_t init(const RingModSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr) { sampleRate_ = sr; }
    void freeBuffers() { out_.free(); }
    void process();
    int32_t handleMessage(const RingModSettings& s, int32_t localCode);

private:
    RingModSettings settings_;
    float sampleRate_ = 0;
};

}  // namespace ostinar
