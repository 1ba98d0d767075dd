#pragma once
// Fourteen-band equaliser of a VCA bus, run in place on the bus's mono sum: a low shelf at 80 Hz,
// twelve bells from 125 Hz to 5.6 kHz and a high shelf at 6.4 kHz, in series. Each band is a
// direct-form-I biquad in double precision (designBankBand, engine/dsp/biquad_design.h); a cut of
// x dB is the exact inverse of a boost of x dB. The bells' width comes from one quality knob:
//   knob > 0.5: Q = base (1 + 20 (knob - 0.5));  knob < 0.5: Q = base / (1 + 20 (0.5 - knob))
// with base = the band's frequency over the frequency below it, so the knob spans 1/11 .. 11 times.
// A band at 0 dB is skipped and its memory and coefficients freeze; a new design is approached
// per sample with a 1.7389 ms one-pole, so moving a band never clicks. Each band's input carries a
// dither of 1e-30, which keeps the recursions out of subnormal numbers on any host.
//
// The dither would keep a silent bus stirring for ever, and everything after the bank running on
// it. So a block of silence that finds every band's memory below kQuietMemory (nothing but the
// dither's own stir, hundreds of decibels down) gives silence: the memories are cleared and the
// dither generator steps on as if the bands had run.
#include <cstdint>

#include "engine/dsp/biquad.h"

namespace ostinar {

inline constexpr int32_t kFilterBankCodeBand = 3;  // gain and quality knob of settings.band

struct FilterBankSettings {
    int32_t band = 0;   // 0..13
    float quality = 0;  // knob 0..1
    float gainDb = 0;
};

class FilterBankEffect {
public:
    static constexpr int32_t kBands = 14;
    static constexpr float kGlideSeconds = 0.0017389f;
    static constexpr double kSettled = 1e-5f;
    static constexpr float kDitherLevel = 1e-30f;
    static constexpr double kQuietMemory = 1e-24;
    // Band frequencies are held below this share of the sample rate, where the pre-warping still
    // gives a stable design.
    static constexpr float kMaxFrequencyShare = 0.45f;
    // The gains the panel reaches; a command beyond them is held there.
    static constexpr float kMinGainDb = -60.0f;
    static constexpr float kMaxGainDb = 24.0f;

    int32_t init(int32_t sampleRate);
    // Every band is designed again for the new rate from its stored gain and knob.
    void setSampleRate(float sr);
    void freeBuffers() {}
    void process(float* samples, int32_t count);
    int32_t handleMessage(const FilterBankSettings& s, int32_t code);

    bool bandEnabled(int32_t band) const { return band >= 0 && band < kBands && enabled_[band]; }

private:
    void design(int32_t band);
    bool quietBlock(const float* samples, int32_t count) const;
    void runBand(int32_t band, float* samples, int32_t count);

    float sampleRate_ = 0;
    float smoothCoef_ = 0;
    BiquadMemory memory_[kBands];
    BiquadCoefficients current_[kBands];
    BiquadCoefficients target_[kBands];
    int32_t enabled_[kBands] = {};
    float gainDb_[kBands] = {};
    float knob_[kBands] = {};
    uint32_t noise_ = 1;  // dither generator, shared by the bands
    // Set by a quiet block, cleared by anything that could make the next one not quiet: while it
    // holds, the memories are zeros and the designs settled, and a block of zeros skips the
    // dither by restingFactor_ (restingCount_ samples through every enabled band).
    bool resting_ = false;
    int32_t restingCount_ = 0;
    uint32_t restingFactor_ = 1;
};

}  // namespace ostinar
