#pragma once
// Formant filter: per voice, four peaking bands in series set from the panel or a vowel table,
// with per-band frequency, gain and resonance modulation and a vowel modulation input.
// Until its signal processing is wired in, taken outputs are silent and trigger outputs stay closed.
#include <cstdint>

#include "engine/modules/selector_jacks.h"

namespace ostinar {

// Engine-owned, shared by every instance of the kind; filled before each handleMessage.
struct FormantSettings {
    int32_t voiceCount = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    int32_t index = 0;
    int32_t voiceState = 0;
    float frequency = 0;
    float gainDb = 0;
    float q = 0;
    float vowel = 0;
    int32_t unread = 0;
    float fmAmount = 0;
    float gmAmount = 0;
    float rmAmount = 0;
    float vowelModAmount = 0;
    RangeTable exp512Table;
    RangeTable exp10Table;
    RangeTable tangentTable;
};

// Selectors of the outputs (in port order) and of the input slots, as the router passes them.
inline constexpr int32_t kFormantOutputSelectors[1] = {21};
inline constexpr int32_t kFormantInputSlots[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19, 20};

class FormantModule : public SelectorJacks<1, 14, kFormantOutputSelectors, kFormantInputSlots> {
public:
    static constexpr int32_t kPortOutput = 21;
    static constexpr int32_t kSlotAudio = 1, kSlotFm1 = 2, kSlotFm2 = 3, kSlotFm3 = 4, kSlotFm4 = 5, kSlotGm1 = 6, kSlotGm2 = 7, kSlotGm3 = 8, kSlotGm4 = 9, kSlotRm1 = 16, kSlotRm2 = 17, kSlotRm3 = 18, kSlotRm4 = 19, kSlotVowel = 20;
    static constexpr int32_t kInitCode = 132;

    int32_t init(const FormantSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr) { sampleRate_ = sr; }
    void freeBuffers() { out_.free(); }
    void process();
    int32_t handleMessage(const FormantSettings& s, int32_t localCode);

    static constexpr int kBands = 4;
    // Current setting of band 0..3 for the editor; other bands read as band 0 or 3.
    void getBand(int32_t band, float& frequency, float& gain, float& width) const;

private:
    FormantSettings settings_;
    float sampleRate_ = 0;
    float bandFrequency_[kBands] = {100, 100, 100, 100};
    float bandGain_[kBands] = {};
    float bandQ_[kBands] = {1, 1, 1, 1};
};

}  // namespace ostinar
