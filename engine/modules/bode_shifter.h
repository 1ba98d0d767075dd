#pragma once
// Frequency shifter: per voice, the audio input shifted up (A) and down (B) and a mix of the two (M),
// with three FM inputs.
// Until its signal processing is wired in, taken outputs are silent and trigger outputs stay closed.
#include <cstdint>

#include "engine/modules/selector_jacks.h"

namespace ostinar {

// Engine-owned, shared by every instance of the kind; filled before each handleMessage.
struct BodeShifterSettings {
    float sampleRate = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    int32_t voiceCount = 0;
    RangeTable sineTable;
    float baseFrequency = 0;
    int32_t range = 0;
    float mix = 0;  // crossfade of output M from A (0) to B (1)
    float fmAmount1 = 0;
    float fmAmount2 = 0;
    float fmAmount3 = 0;
    int32_t voice = 0;
    int32_t voiceState = 0;
};

// Selectors of the outputs (in port order) and of the input slots, as the router passes them.
inline constexpr int32_t kBodeShifterOutputSelectors[3] = {5, 6, 7};
inline constexpr int32_t kBodeShifterInputSlots[4] = {1, 2, 3, 4};

class BodeShifterModule : public SelectorJacks<3, 4, kBodeShifterOutputSelectors, kBodeShifterInputSlots> {
public:
    static constexpr int32_t kPortA = 5, kPortB = 6, kPortM = 7;
    static constexpr int32_t kSlotAudio = 1, kSlotFm1 = 2, kSlotFm2 = 3, kSlotFm3 = 4;
    static constexpr int32_t kInitCode = 35;

    int32_t init(const BodeShifterSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr) { sampleRate_ = sr; }
    void freeBuffers() { out_.free(); }
    void process();
    int32_t handleMessage(const BodeShifterSettings& s, int32_t localCode);

private:
    BodeShifterSettings settings_;
    float sampleRate_ = 0;
};

}  // namespace ostinar
