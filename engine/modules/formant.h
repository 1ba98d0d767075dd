#pragma once
// Formant filter: per voice, the audio input through four peaking bands in series (bells designed
// by designFormantBell, engine/dsp/biquad_design.h). Each band's frequency, gain and Q come from
// the panel or from a row of the five-row vowel table, and are modulated at block rate:
//   frequency * 512^(amount FM) held to 30..20000 Hz, gain + 12 dB amount GM (at most 30 dB),
//   Q + 40 amount RM held to 0.01..40.
// The VM input moves a voice through the vowel table on its own: each voice keeps the row its
// position selects, while the panel's vowel loads its row for every voice (and for the editor's
// read-out, getBand). New coefficients are approached with a 5 ms one-pole per sample, so a moving
// band never clicks. A band at exactly 0 dB is skipped until its gain is set again.
#include <cstdint>

#include "engine/dsp/biquad.h"
#include "engine/dsp/biquad_design.h"
#include "engine/dsp/range_table.h"
#include "engine/modules/selector_jacks.h"

namespace ostinar {

// Module-local command codes.
inline constexpr int32_t kFormantCodeVoiceCount = 132;   // voiceCount (also the engine's init code)
inline constexpr int32_t kFormantCodeVoiceState = 134;   // voiceState of voice `index`
inline constexpr int32_t kFormantCodeBand = 135;         // frequency, gainDb, q of band `index`
inline constexpr int32_t kFormantCodeBandAmounts = 136;  // FM, GM, RM amounts of band `index`
inline constexpr int32_t kFormantCodeVowel = 137;        // vowel position and VM amount

// Engine-owned, shared by every instance of the kind; filled before each handleMessage.
struct FormantSettings {
    int32_t voiceCount = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    int32_t index = 0;
    int32_t voiceState = 0;
    float frequency = 0;  // Hz
    float gainDb = 0;
    float q = 0;
    float vowel = 0;  // 0..1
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
    static constexpr int32_t kSlotAudio = 1, kSlotFm1 = 2, kSlotFm2 = 3, kSlotFm3 = 4, kSlotFm4 = 5,
                             kSlotGm1 = 6, kSlotGm2 = 7, kSlotGm3 = 8, kSlotGm4 = 9, kSlotRm1 = 16,
                             kSlotRm2 = 17, kSlotRm3 = 18, kSlotRm4 = 19, kSlotVowel = 20;
    static constexpr int32_t kInitCode = kFormantCodeVoiceCount;
    static constexpr int kBands = 4;

    FormantModule() = default;
    FormantModule(const FormantModule&) = delete;
    FormantModule& operator=(const FormantModule&) = delete;
    ~FormantModule() { freeBuffers(); }

    int32_t init(const FormantSettings& config, int32_t code, int32_t sampleRate);
    // New rate: every band already set up is designed again from its last values.
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const FormantSettings& s, int32_t localCode);
    // What the voice-state code sets, which the render sends for every sounding voice at every block:
    // inline, outside the message switch.
    void setVoiceState(int32_t v, int32_t state) { voices_.set(v, state); }

    // Current setting of band 0..3 for the editor (frequency Hz, gain dB, Q); other bands read as
    // band 0 or 3.
    void getBand(int32_t band, float& frequency, float& gain, float& q) const;

private:
    // Rows of the input bank.
    static constexpr int kAudio = 0, kFm = 1, kGm = 5, kRm = 9, kVm = 13;

    void setRate(float sr);
    BiquadRate rate() const { return BiquadRate{sampleRate_, samplePeriod_, tangent_}; }
    void runVoice(int32_t v);
    void runBand(int b, int32_t v, float* samples);
    // Row of the vowel table at position p into voice v's bands.
    void loadVoiceVowel(int32_t v, float position);
    void setVoiceBand(int b, int32_t v, float frequency, float gainDb, float q);
    float firstSample(int row, int32_t v) const;

    float sampleRate_ = 0, samplePeriod_ = 0, coefficientSmoothing_ = 0;
    int32_t blockSize_ = kBlockSize;

    // Panel or panel-vowel settings, as the editor reads them back.
    float bandFrequency_[kBands] = {};
    float bandGain_[kBands] = {};
    float bandQ_[kBands] = {};
    float fmAmount_[kBands] = {}, gmAmount_[kBands] = {}, rmAmount_[kBands] = {};
    float vowelModAmount_ = 0, vowel_ = 0, currentVowel_ = 0;

    // What each voice uses.
    float voiceFrequency_[kBands][kVoiceSlots] = {};
    float voiceGain_[kBands][kVoiceSlots] = {};
    float voiceQ_[kBands][kVoiceSlots] = {};
    float voiceVowel_[kVoiceSlots] = {};
    int32_t ranFlag_[kVoiceSlots] = {};
    int32_t bandRunState_[kBands][kVoiceSlots] = {};
    int32_t bandActive_[kBands][kVoiceSlots] = {};
    float lastFrequency_[kBands][kVoiceSlots] = {};
    float lastGain_[kBands][kVoiceSlots] = {};
    float lastQ_[kBands][kVoiceSlots] = {};
    BiquadMemory memory_[kBands][kVoiceSlots];
    BiquadCoefficients current_[kBands][kVoiceSlots];
    BiquadCoefficients target_[kBands][kVoiceSlots];

    ScaledRangeLookup exp512_, tangent_;
    RangeTable ownExp512_, ownTangent_;
};

}  // namespace ostinar
