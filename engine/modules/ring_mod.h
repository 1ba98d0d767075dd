#pragma once
// Ring modulator: per voice, the audio input x times a carrier c, crossfaded with the dry input by
// the depth g:
//
//   out = g c x + (1 - g) x
//
// The carrier is the multiplier input when patched, otherwise the module's own sine oscillator at
// 64^(fm amount x FM) x base frequency (0.01..5000 Hz). The depth target is 10^(2 depth amount x
// depth input) x (depth + 0.01) when the depth input is patched, held within 0..1 and smoothed
// (about 3 microseconds, so it settles within a block). FM and depth inputs are read once per
// block.
//
// With oversampling the product runs at twice the rate: x and an external carrier go through the
// half-band interpolator, the oscillator gives two values at half the increment, and the products
// come back through the decimator (engine/dsp/halfband_fir.h), so sum frequencies above the base
// rate's Nyquist frequency are removed instead of folding back. The dry part is added undelayed.
#include <cstdint>

#include "engine/dsp/halfband_fir.h"
#include "engine/dsp/range_table.h"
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

// Module-local codes of RingModModule::handleMessage.
enum RingModLocalCode : int32_t {
    kRingModCodeSettings = 34,     // frequency, value (depth), selector (oversampling)
    kRingModCodeVoiceCount = 35,   // voiceCount
    kRingModCodeVoiceState = 36,   // voice, selector (voice state)
    kRingModCodeFmAmount = 37,     // value
    kRingModCodeDepthAmount = 38,  // value
};

// Selectors of the outputs (in port order) and of the input slots, as the router passes them.
inline constexpr int32_t kRingModOutputSelectors[1] = {4};
inline constexpr int32_t kRingModInputSlots[4] = {1, 2, 3, 5};

class RingModModule : public SelectorJacks<1, 4, kRingModOutputSelectors, kRingModInputSlots> {
public:
    static constexpr int32_t kPortOutput = 4;
    static constexpr int32_t kSlotAudio = 1, kSlotFm = 2, kSlotDepth = 3, kSlotMultiplier = 5;
    static constexpr int32_t kInitCode = kRingModCodeVoiceCount;
    static constexpr float kMinFrequencyHz = 0.01f;
    static constexpr float kMaxFrequencyHz = 5000.0f;
    static constexpr double kFmOctaveBase = 64.0;  // FM of 1 at amount 1: six octaves up
    static constexpr double kDepthTimeConstantSeconds = 0.03 * 0.0001;
    static constexpr float kDepthSnap = 1e-4f;
    // Samples beyond this (and infinities) are clamped and NaN reads as 0 before they are
    // multiplied or filtered, so the output stays finite.
    static constexpr float kInputLimit = 1.0e6f;

    RingModModule() = default;
    ~RingModModule() { freeBuffers(); }
    RingModModule(const RingModModule&) = delete;
    RingModModule& operator=(const RingModModule&) = delete;

    int32_t init(const RingModSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const RingModSettings& s, int32_t localCode);
    // Letting go of the last output stops every voice at once: the render stops calling process
    // while nothing is taken, and the next cable must not start from the history of the last one.
    void releaseOutput(int32_t selector, int32_t voice);

private:
    // Per voice: audio interpolator, carrier interpolator and decimator lines.
    struct FirLines {
        HalfBandFir::Line audio, carrier, decimator;
    };
    static constexpr int32_t kAudioLine = 0, kCarrierLine = 1, kDecimatorLine = 2, kLinesPerVoice = 3;

    void runVoice(int32_t v);
    void stopVoice(int32_t v);
    float* line(int32_t v, int32_t k) const {
        return lines_ + (static_cast<std::size_t>(v) * kLinesPerVoice + k) * HalfBandFir::kLineLength;
    }
    float oscillator(float& phase, float increment) const;

    float sampleRate_ = 0;
    float samplePeriod_ = 0;
    float depthSmoothing_ = 0;
    int32_t oversampling_ = 0;
    RangeTable sine_;
    RangeTable ownSine_;  // built when init gets no engine table
    float* lines_ = nullptr;
    FirLines positions_[kVoiceSlots];
    int32_t ranFlag_[kVoiceSlots] = {};
    float phase_[kVoiceSlots] = {};
    float depth_[kVoiceSlots] = {};
    float baseFrequency_ = 100.0f;
    float fmAmount_ = 1.0f;
    float depthAmount_ = 1.0f;
    float baseDepth_ = 1.0f;
};

}  // namespace ostinar
