#pragma once
// Biquad coefficients from an analogue prototype H(s) = (N2 s^2 + N1 s + N0) / (D2 s^2 + D1 s + D0)
// by the bilinear transform, with the cutoff pre-warped:
//
//   g = tan(pi fc / sr) sr / pi (through the tangent table, rounded to float), W = 2 pi g
//   B0 = N2 + N1 k + N0 k^2, B1 = 2 (N0 k^2 - N2), B2 = N2 - N1 k + N0 k^2, k = 1 / (2 sr)
//   (the same for A from D), every coefficient divided by A0
//
// A cut (gain below 0 dB) of the bell and the shelves exchanges numerator and denominator, so a cut
// of x dB is the exact inverse of a boost of x dB.
//
// The filter, the formant bands and the bus filter bank each have their own designer: they round
// differently (the filter bounds Q and the pre-warped low-pass and high-pass cutoffs, the formant
// does not, the bank pre-warps with the exact tangent and rounds the shelves' middle term), and each
// keeps its sound.
#include <cstdint>

#include "engine/dsp/biquad.h"
#include "engine/dsp/range_table.h"

namespace ostinar {

// The filter's responses by type code; the Zorm models (12..15) are not biquads.
enum class FilterType : int32_t {
    Bell = 4,
    HighPass = 5,
    LowPass = 6,
    BandPass = 7,
    HighShelf = 8,
    LowShelf = 9,
    Notch = 10,
    Bypass = 11,
    ZormLowPass = 12,
    ZormHighPass = 13,
    ZormBandPass = 14,
    ZormBandReject = 15,
};

struct BiquadRate {
    float sampleRate = 44100.0f;
    float samplePeriod = 1.0f / 44100.0f;
    ScaledRangeLookup tangent;  // tan over [0, pi/2)
};

// The filter's seven responses (type codes 4..11); any other code gives the identity.
BiquadCoefficients designFilterBiquad(int32_t type, float cutoffHz, float q, float gainDb,
                                      const BiquadRate& rate);

// One voice's design for designFilterBiquads; the coefficients go to `out`.
struct FilterBiquadRequest {
    int32_t type = 0;
    float cutoffHz = 0.0f, q = 0.0f, gainDb = 0.0f;
    BiquadCoefficients* out = nullptr;
};

// designFilterBiquad for each of count voices, several side by side (engine/dsp/lane_dispatch.h):
// the same operations in the same order on each voice, so the same coefficients to the bit.
void designFilterBiquads(const FilterBiquadRequest* requests, int32_t count, const BiquadRate& rate);

// One formant band: the bell with Q taken as given; exactly 0 dB gives the identity.
BiquadCoefficients designFormantBell(float frequencyHz, float gainDb, float q, const BiquadRate& rate);

// One band of the bus filter bank: a bell, a low shelf or a high shelf (any other type designs the
// bell); exactly 0 dB gives the identity. The caller keeps the frequency below half the rate.
BiquadCoefficients designBankBand(FilterType type, float frequencyHz, float q, float gainDb,
                                  float sampleRate);

}  // namespace ostinar
