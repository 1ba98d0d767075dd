#pragma once
// Noise source: per voice slot two independent white noises, a pink noise from each, and two
// utility one-pole filters with inputs of their own.
//
//   white:     the sine of a phase drawn uniformly at every sample (own generator per voice and
//              stream): mean 0 and RMS 1/sqrt(2), with no correlation from one sample to the next;
//   pink:      white through a sum of seven one-pole sections (Kellet's refined filter), -3 dB
//              per octave, scaled by 1/4;
//   low-pass:  y <- x - (x - y) c,                  c = (2f/sr - 1)^2, f in 0..sr/2;
//   high-pass: y <- (y + x - xPrevious) c,          the same c from its own frequency.
// The filter coefficients glide towards their targets once per block (5 ms time constant).
// Only taken outputs are computed, for every voice slot at once (see noise_lanes.h); only
// sounding voices move and are written, so a silent voice keeps its state and last block.
#include <cstdint>

#include "engine/dsp/noise_lanes.h"
#include "engine/modules/selector_jacks.h"

namespace ostinar {

// Engine-owned, shared by every instance of the kind; filled before each handleMessage.
struct NoiseSettings {
    int32_t voiceCount = 0;
    int32_t voice = 0;
    int32_t voiceState = 0;
    float lowPassFrequency = 0;   // Hz
    float highPassFrequency = 0;  // Hz
    int32_t blockSize = 0;
    int32_t history = 0;
};

// Module-local command codes.
inline constexpr int32_t kNoiseCodeVoiceCount = 36;  // voices <- settings.voiceCount
inline constexpr int32_t kNoiseCodeVoiceState = 38;  // state of settings.voice
inline constexpr int32_t kNoiseCodeFilters = 39;     // the two filter frequencies

// Selectors of the outputs (in port order) and of the input slots, as the router passes them.
inline constexpr int32_t kNoiseOutputSelectors[6] = {3, 5, 4, 6, 8, 7};
inline constexpr int32_t kNoiseInputSlots[2] = {1, 2};

class NoiseModule : public SelectorJacks<6, 2, kNoiseOutputSelectors, kNoiseInputSlots> {
public:
    NoiseModule() = default;
    NoiseModule(const NoiseModule&) = delete;
    NoiseModule& operator=(const NoiseModule&) = delete;
    ~NoiseModule() { freeBuffers(); }

    static constexpr int32_t kPortWhite0 = 3, kPortPink0 = 5, kPortWhite1 = 4, kPortPink1 = 6,
                             kPortLowPass = 8, kPortHighPass = 7;
    static constexpr int32_t kSlotHighPassInput = 1, kSlotLowPassInput = 2;
    static constexpr int32_t kInitCode = kNoiseCodeVoiceCount;
    static constexpr float kCoefficientGlideMs = 5.0f;

    // 0, or 1 after freeing everything when an allocation fails.
    int32_t init(const NoiseSettings& config, int32_t code, int32_t sampleRate);
    // Keeps both filter frequencies in Hz: their coefficients are recomputed at the new rate.
    void setSampleRate(float sr);
    void freeBuffers() { out_.free(); }
    void process();
    int32_t handleMessage(const NoiseSettings& s, int32_t localCode);
    // What the voice-state code sets, which the render sends for every sounding voice at every block:
    // inline, outside the message switch.
    void setVoiceState(int32_t v, int32_t state) { voices_.set(v, state); }

    float lowPassTarget() const { return lowPass_.target; }
    float highPassTarget() const { return highPass_.target; }

private:
    struct Coefficient {
        float hz = 0;
        float value = 1.0f;
        float target = 1.0f;
    };
    // Output blocks and filter inputs of the voice slots that move this block (null elsewhere).
    struct BlockPlan {
        float* white[2][kVoiceSlots] = {};
        float* pink[2][kVoiceSlots] = {};
        float* lowPass[kVoiceSlots] = {};
        float* highPass[kVoiceSlots] = {};
        const float* lowPassIn[kVoiceSlots] = {};
        const float* highPassIn[kVoiceSlots] = {};
    };
    void computeTargets();
    void planBlock(BlockPlan& plan);
    void runChunk(const BlockPlan& plan, int32_t start, int n);

    float sampleRate_ = 0;
    float coefficientGlide_ = 1.0f;
    Coefficient lowPass_, highPass_;
    alignas(64) WhiteLaneState white_[2] = {};
    alignas(64) PinkLaneState pink_[2] = {};
    alignas(64) LowPassLaneState lowPassState_ = {};
    alignas(64) HighPassLaneState highPassState_ = {};
};

}  // namespace ostinar
