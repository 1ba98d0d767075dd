#include "engine/dsp/halfband_fir.h"

namespace ostinar {

namespace {

// First half of the symmetric half-band-like low-pass (h[65 - k] = h[k]): pass band to about
// 18 kHz and more than 78 dB of rejection from 22.05 kHz up, at an 88.2 kHz doubled rate.
constexpr double kHalfTaps[HalfBandFir::kPhaseLength] = {
    -0.000404385841527682, -0.000726230961160342, 4.83662115820775e-05, 0.00185822333490595,
    0.00247612221839208,   0.000295580321019466,  -0.0021763898660213,  -0.00086460752295453,
    0.00299427574780429,   0.00298724661574068,   -0.00242004509072902, -0.00513120670083245,
    0.000826966198767658,  0.00728081524803676,   0.00237858278217639,  -0.00844812024045896,
    -0.00701133049168691,  0.00780981077931836,   0.0126821654423405,   -0.00440606640828357,
    -0.0184736139604669,   -0.00255584166515306,  0.0230506029365308,   0.0137314876882914,
    -0.0245846448923371,   -0.0298017110595947,   0.0204749146196215,   0.0523946745359997,
    -0.00572614119920118,  -0.0882307071001242,   -0.0374637061816171,  0.185831745443371,
    0.404464895440028,
};

constexpr double tap(int32_t k) {
    return k < HalfBandFir::kPhaseLength ? kHalfTaps[k] : kHalfTaps[HalfBandFir::kTaps - 1 - k];
}

constexpr int32_t kUpTaps = HalfBandFir::kPhaseLength - 1;  // 32 samples per phase

// Coefficients laid out in the order of the samples they multiply (oldest first), so each sum
// is one straight dot product over the delay line.
struct FirLayout {
    double up0[kUpTaps];              // first (earlier) output phase: h[63], h[61], ..., h[1]
    double up1[kUpTaps];              // second phase: h[64], h[62], ..., h[2]
    double down[HalfBandFir::kTaps];  // h[65], ..., h[0]
};

constexpr FirLayout makeLayout() {
    FirLayout l{};
    for (int32_t j = 0; j < kUpTaps; ++j) {
        l.up0[j] = tap(63 - 2 * j);
        l.up1[j] = tap(64 - 2 * j);
    }
    for (int32_t j = 0; j < HalfBandFir::kTaps; ++j) l.down[j] = tap(65 - j);
    return l;
}

constexpr FirLayout kFir = makeLayout();

// Four independent partial sums keep the adds out of one long dependency chain.
inline double dot(const float* x, const double* c, int32_t n) noexcept {
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    int32_t j = 0;
    for (; j + 4 <= n; j += 4) {
        a0 += static_cast<double>(x[j]) * c[j];
        a1 += static_cast<double>(x[j + 1]) * c[j + 1];
        a2 += static_cast<double>(x[j + 2]) * c[j + 2];
        a3 += static_cast<double>(x[j + 3]) * c[j + 3];
    }
    for (; j < n; ++j) a0 += static_cast<double>(x[j]) * c[j];
    return (a0 + a1) + (a2 + a3);
}

// Writes one sample at both the main and the mirror position of a mirrored line.
inline void writeMirrored(float* line, int32_t& main, int32_t& mirror, float x) noexcept {
    line[main++] = x;
    line[mirror++] = x;
}

inline void wrapMirrored(int32_t& main, int32_t& mirror) noexcept {
    if (main >= HalfBandFir::kLineLength) {
        main = HalfBandFir::kLineHalf;
        mirror = 0;
    }
}

}  // namespace

void HalfBandFir::interpolate(float* line, Line& pos, float x, float& u0, float& u1) noexcept {
    writeMirrored(line, pos.main, pos.mirror, x);
    wrapMirrored(pos.main, pos.mirror);
    // The newest sample (at main - 1) does not enter either phase.
    const float* window = line + pos.main - kPhaseLength;
    u0 = 2.0f * static_cast<float>(dot(window, kFir.up0, kUpTaps));
    u1 = 2.0f * static_cast<float>(dot(window, kFir.up1, kUpTaps));
}

float HalfBandFir::decimate(float* line, Line& pos, float y0, float y1) noexcept {
    writeMirrored(line, pos.main, pos.mirror, y0);
    writeMirrored(line, pos.main, pos.mirror, y1);
    wrapMirrored(pos.main, pos.mirror);
    return static_cast<float>(dot(line + pos.main - kTaps, kFir.down, kTaps));
}

double HalfBandFir::coefficient(int32_t k) noexcept { return (k >= 0 && k < kTaps) ? tap(k) : 0.0; }

}  // namespace ostinar
