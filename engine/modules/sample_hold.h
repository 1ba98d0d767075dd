#pragma once
// Sample-and-hold: per voice, samples its input on its trigger or its own clock and glides to
// the held value.
// Until its signal processing is wired in, taken outputs are silent and trigger outputs stay closed.
#include <cstdint>

#include "engine/modules/selector_jacks.h"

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

// Selectors of the outputs (in port order) and of the input slots, as the router passes them.
inline constexpr int32_t kSampleHoldOutputSelectors[1] = {4};
inline constexpr int32_t kSampleHoldInputSlots[3] = {1, 2, 3};

class SampleHoldModule : public SelectorJacks<1, 3, kSampleHoldOutputSelectors, kSampleHoldInputSlots> {
public:
    static constexpr int32_t kPortHeld = 4;
    static constexpr int32_t kSlotInput = 1, kSlotTrigger = 2, kSlotFm = 3;
    static constexpr int32_t kInitCode = 52;

    int32_t init(const SampleHoldSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr) { sampleRate_ = sr; }
    void freeBuffers() { out_.free(); }
    void process();
    int32_t handleMessage(const SampleHoldSettings& s, int32_t localCode);

private:
    SampleHoldSettings settings_;
    float sampleRate_ = 0;
};

}  // namespace ostinar
