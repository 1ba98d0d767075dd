#include "engine/dsp/halfband_fir.h"

#include <algorithm>
#include <cstring>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/wide_kernel.h"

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

// Four independent partial sums keep the adds out of one long dependency chain. Taps past the last
// whole group of four go into the first.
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

// Appends n samples at both the main and the mirror positions of a mirrored line, as writeMirrored
// and wrapMirrored sample by sample do (the main position reaches the end exactly, in steps of one
// or of two from its even start).
inline void appendMirrored(float* line, int32_t& main, int32_t& mirror, const float* x, int32_t n) noexcept {
    while (n > 0) {
        const int32_t run = std::min(n, HalfBandFir::kLineLength - main);
        std::memcpy(line + main, x, sizeof(float) * size_t(run));
        std::memcpy(line + mirror, x, sizeof(float) * size_t(run));
        main += run;
        mirror += run;
        wrapMirrored(main, mirror);
        x += run;
        n -= run;
    }
}

// The outputs of the block forms, W at a time: W sums of dot side by side in vectors of W doubles,
// lane t the sum of the output t places on.
// (Spelled out per width: the compiler ignores a vector size that depends on a template argument.)
template <int W>
struct VectorsOf;
template <>
struct VectorsOf<4> {
    using Doubles = double __attribute__((vector_size(4 * sizeof(double))));
    using Floats = float __attribute__((vector_size(4 * sizeof(float))));
};
template <>
struct VectorsOf<8> {
    using Doubles = double __attribute__((vector_size(8 * sizeof(double))));
    using Floats = float __attribute__((vector_size(8 * sizeof(float))));
};
template <>
struct VectorsOf<16> {
    using Doubles = double __attribute__((vector_size(16 * sizeof(double))));
    using Floats = float __attribute__((vector_size(16 * sizeof(float))));
};
template <int W>
using DoublesOf = typename VectorsOf<W>::Doubles;
template <int W>
using FloatsOf = typename VectorsOf<W>::Floats;

template <int W>
struct SideBySideDots {
    DoublesOf<W> sum[4] = {};

    // Partial sum k takes the tap c times the W samples from `from` on, one to each lane.
    OSTINAR_LANE_BODY void add(int k, const double* from, double c) {
        DoublesOf<W> x;
        wide::loadLanes(x, from);
        sum[k] += x * c;
    }
    OSTINAR_LANE_BODY void total(FloatsOf<W>& out) const {
        out = __builtin_convertvector((sum[0] + sum[1]) + (sum[2] + sum[3]), FloatsOf<W>);
    }
};

// Both phases of every output from `window`, which holds the 32 samples before the block and then
// the block's (each made a double once, not at every tap), padded to whole groups: output i's
// window starts at window + i.
template <int W>
OSTINAR_LANE_BODY void interpolateGroups(const double* window, int32_t n, float* u) {
    for (int32_t i = 0; i < n; i += W) {
        SideBySideDots<W> first, second;
        for (int32_t j = 0; j < kUpTaps; ++j) {
            first.add(j & 3, window + i + j, kFir.up0[j]);
            second.add(j & 3, window + i + j, kFir.up1[j]);
        }
        FloatsOf<W> u0, u1;
        first.total(u0);
        second.total(u1);
        u0 = 2.0f * u0;
        u1 = 2.0f * u1;
        for (int t = 0; t < W; ++t) {
            u[2 * (i + t)] = u0[t];
            u[2 * (i + t) + 1] = u1[t];
        }
    }
}

// Every decimated output from the sub-samples parted into the even and the odd ones (each stream
// the 32 before the block, then the block's, padded): tap j of output i reads entry i + j / 2 of
// the stream j picks.
template <int W>
OSTINAR_LANE_BODY void decimateGroups(const double* even, const double* odd, int32_t n, float* z) {
    constexpr int32_t kGrouped = HalfBandFir::kTaps / 4 * 4;
    for (int32_t i = 0; i < n; i += W) {
        SideBySideDots<W> d;
        for (int32_t j = 0; j < HalfBandFir::kTaps; ++j)
            d.add(j < kGrouped ? (j & 3) : 0, ((j & 1) ? odd : even) + i + j / 2, kFir.down[j]);
        FloatsOf<W> r;
        d.total(r);
        wide::storeLanes(z + i, r);
    }
}

// Outputs side by side: two registers' worth in each build, so that each of the four partial sums
// is two chains of adds that do not wait on each other (one chain per sum leaves the adders idle
// while each add waits for the one before).
constexpr int32_t kWidest = 16;

// Floats as doubles, into a window of the block forms.
inline void widen(const float* x, int32_t n, double* to) noexcept {
    for (int32_t i = 0; i < n; ++i) to[i] = static_cast<double>(x[i]);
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

void HalfBandFir::interpolateBlock(float* line, Line& pos, const float* x, int32_t n, float* u) noexcept {
    for (; n > kMaxBlock; n -= kMaxBlock, x += kMaxBlock, u += 2 * kMaxBlock)
        interpolateBlock(line, pos, x, kMaxBlock, u);
    if (n <= 0) return;
    constexpr int32_t kHistory = kUpTaps;
    double window[kHistory + kMaxBlock + kWidest];
    widen(line + pos.main - kHistory, kHistory, window);
    widen(x, n, window + kHistory);
    std::fill_n(window + kHistory + n, kWidest, 0.0);
    float padded[2 * (kMaxBlock + kWidest)];
    runLaneKernelOfBuild<interpolateGroups<4>, interpolateGroups<8>, interpolateGroups<kWidest>>(
        laneBuild(), static_cast<const double*>(window), n, static_cast<float*>(padded));
    std::memcpy(u, padded, sizeof(float) * 2 * size_t(n));
    appendMirrored(line, pos.main, pos.mirror, x, n);
}

void HalfBandFir::decimateBlock(float* line, Line& pos, const float* y, int32_t n, float* z) noexcept {
    for (; n > kMaxBlock; n -= kMaxBlock, y += 2 * kMaxBlock, z += kMaxBlock)
        decimateBlock(line, pos, y, kMaxBlock, z);
    if (n <= 0) return;
    constexpr int32_t kHistory = (kTaps - 2) / 2;  // pairs of sub-samples before the block's first
    double even[kHistory + kMaxBlock + kWidest], odd[kHistory + kMaxBlock + kWidest];
    const float* behind = line + pos.main - 2 * kHistory;
    for (int32_t k = 0; k < kHistory; ++k) {
        even[k] = static_cast<double>(behind[2 * k]);
        odd[k] = static_cast<double>(behind[2 * k + 1]);
    }
    for (int32_t i = 0; i < n; ++i) {
        even[kHistory + i] = static_cast<double>(y[2 * i]);
        odd[kHistory + i] = static_cast<double>(y[2 * i + 1]);
    }
    std::fill_n(even + kHistory + n, kWidest, 0.0);
    std::fill_n(odd + kHistory + n, kWidest, 0.0);
    float padded[kMaxBlock + kWidest];
    runLaneKernelOfBuild<decimateGroups<4>, decimateGroups<8>, decimateGroups<kWidest>>(
        laneBuild(), static_cast<const double*>(even), static_cast<const double*>(odd), n,
        static_cast<float*>(padded));
    std::memcpy(z, padded, sizeof(float) * size_t(n));
    appendMirrored(line, pos.main, pos.mirror, y, 2 * n);
}

double HalfBandFir::coefficient(int32_t k) noexcept { return (k >= 0 && k < kTaps) ? tap(k) : 0.0; }

}  // namespace ostinar
