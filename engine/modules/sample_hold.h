#pragma once
// Sample-and-hold: per voice slot, samples its input on its own clock or on the opening of a
// trigger and glides its output towards the held value.
//
//   clock:   every sampleRate / rate samples, rate = rate x 64^(fm x fmAmount) (engine table),
//            counted per sample only in a block where the period can end;
//   trigger: the first sample of the input block when the trigger's gate opens (or re-opens);
//   output:  y <- y - (y - held) x c per sample, c from the glide time constant in ms.
//
// A voice slot runs while its voice sounds and its input holds a cable; when it stops its output
// drops to 0 once. An input that serves every voice from one shared port is sampled once, by slot
// 0, while any voice sounds, and every output port is then marked shared so consumers read slot 0;
// the mark follows the input bound at slot 0 block by block.
#include <cstdint>

#include "engine/dsp/range_table.h"
#include "engine/dsp/sample_hold_lanes.h"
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
    float glideTime = 0;  // ms
    float rate = 0;       // Hz
    int32_t triggerMode = 0;
    RangeTable exp64Table;
};

// Module-local command codes.
inline constexpr int32_t kSampleHoldCodeVoiceCount = 52;  // voices <- settings.voiceCount
inline constexpr int32_t kSampleHoldCodeVoiceState = 54;  // state of settings.voice
inline constexpr int32_t kSampleHoldCodeSettings = 55;    // rate, glide time, trigger mode, FM amount

// Selectors of the outputs (in port order) and of the input slots, as the router passes them.
inline constexpr int32_t kSampleHoldOutputSelectors[1] = {4};
inline constexpr int32_t kSampleHoldInputSlots[3] = {1, 2, 3};

class SampleHoldModule : public SelectorJacks<1, 3, kSampleHoldOutputSelectors, kSampleHoldInputSlots> {
public:
    SampleHoldModule() = default;
    SampleHoldModule(const SampleHoldModule&) = delete;
    SampleHoldModule& operator=(const SampleHoldModule&) = delete;
    ~SampleHoldModule() { freeBuffers(); }

    static constexpr int32_t kPortHeld = 4;
    static constexpr int32_t kSlotInput = 1, kSlotTrigger = 2, kSlotFm = 3;
    static constexpr int32_t kInitCode = kSampleHoldCodeVoiceCount;
    static constexpr float kMinRateHz = 1e-6f;
    // Above this modulated rate the output changes within a block and is marked audio rate.
    static constexpr float kControlRateLimitHz = 250.0f;

    // 0, or 1 after freeing everything when an allocation fails.
    int32_t init(const SampleHoldSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const SampleHoldSettings& s, int32_t localCode);

    float modulatedRate() const { return modulatedRate_; }

private:
    void startVoice(int32_t v, const float* input, SampleHoldLanes& b);
    void runVoices(const bool (&run)[kVoiceLanes]);
    // A slot that stops drops its output to 0 once; its clock phase and last gate stay.
    void idleVoice(int32_t v);
    void flush();

    ScaledRangeLookup exp64_;
    RangeTable ownTable_;
    float sampleRate_ = 0;
    float msSamples_ = 0;
    float rate_ = 1.0f;
    float modulatedRate_ = 1.0f;
    float glideTime_ = 0.01f;
    float glideCoefficient_ = 1.0f;
    float fmAmount_ = 0;
    int32_t triggerMode_ = 0;
    int32_t written_[kVoiceSlots] = {};
    int32_t lastGate_[kVoiceSlots] = {};
    float held_[kVoiceSlots] = {};
    float current_[kVoiceSlots] = {};
    float phase_[kVoiceSlots] = {};
};

}  // namespace ostinar
