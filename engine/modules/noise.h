#pragma once
// Noise source: two white and two pink streams per voice and a low-pass and a high-pass noise
// whose filters take an input each.
// Until its signal processing is wired in, taken outputs are silent and trigger outputs stay closed.
#include <cstdint>

#include "engine/modules/selector_jacks.h"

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

// Selectors of the outputs (in port order) and of the input slots, as the router passes them.
inline constexpr int32_t kNoiseOutputSelectors[6] = {3, 5, 4, 6, 8, 7};
inline constexpr int32_t kNoiseInputSlots[2] = {1, 2};

class NoiseModule : public SelectorJacks<6, 2, kNoiseOutputSelectors, kNoiseInputSlots> {
public:
    static constexpr int32_t kPortWhite0 = 3, kPortPink0 = 5, kPortWhite1 = 4, kPortPink1 = 6, kPortLowPass = 8, kPortHighPass = 7;
    static constexpr int32_t kSlotHighPassInput = 1, kSlotLowPassInput = 2;
    static constexpr int32_t kInitCode = 36;

    int32_t init(const NoiseSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr) { sampleRate_ = sr; }
    void freeBuffers() { out_.free(); }
    void process();
    int32_t handleMessage(const NoiseSettings& s, int32_t localCode);

private:
    NoiseSettings settings_;
    float sampleRate_ = 0;
};

}  // namespace ostinar
