#include "engine/dsp/saturator.h"

#include <array>
#include <cmath>
#include <cstring>
#include <new>

namespace ostinar {

namespace {

float* allocateZeroedFloats(std::size_t count) {
    float* p = new (std::nothrow) float[count];
    if (p) std::memset(p, 0, count * sizeof(float));
    return p;
}

void releaseFloats(float*& p) {
    delete[] p;
    p = nullptr;
}

// First half of the symmetric half-band-like low-pass (h[65 - k] = h[k]): pass band to about
// 18 kHz and more than 78 dB of rejection from 22.05 kHz up, at an 88.2 kHz doubled rate.
constexpr double kHalfTaps[OversampledSaturator::kPhaseLength] = {
    -0.000404385841527682, -0.000726230961160342, 4.83662115820775e-05,  0.00185822333490595,
    0.00247612221839208,   0.000295580321019466,  -0.0021763898660213,   -0.00086460752295453,
    0.00299427574780429,   0.00298724661574068,   -0.00242004509072902,  -0.00513120670083245,
    0.000826966198767658,  0.00728081524803676,   0.00237858278217639,   -0.00844812024045896,
    -0.00701133049168691,  0.00780981077931836,   0.0126821654423405,    -0.00440606640828357,
    -0.0184736139604669,   -0.00255584166515306,  0.0230506029365308,    0.0137314876882914,
    -0.0245846448923371,   -0.0298017110595947,   0.0204749146196215,    0.0523946745359997,
    -0.00572614119920118,  -0.0882307071001242,   -0.0374637061816171,   0.185831745443371,
    0.404464895440028,
};

constexpr double tap(int32_t k) {
    return k < OversampledSaturator::kPhaseLength ? kHalfTaps[k]
                                                  : kHalfTaps[OversampledSaturator::kTaps - 1 - k];
}

constexpr int32_t kUpTaps = OversampledSaturator::kPhaseLength - 1;  // 32 samples per phase

// Coefficients laid out in the order of the samples they multiply (oldest first), so each sum
// is one straight dot product over the delay line.
struct FirLayout {
    double up0[kUpTaps];  // first (earlier) output phase: h[63], h[61], ..., h[1]
    double up1[kUpTaps];  // second phase: h[64], h[62], ..., h[2]
    double down[OversampledSaturator::kTaps];  // h[65], ..., h[0]
};

constexpr FirLayout makeLayout() {
    FirLayout l{};
    for (int32_t j = 0; j < kUpTaps; ++j) {
        l.up0[j] = tap(63 - 2 * j);
        l.up1[j] = tap(64 - 2 * j);
    }
    for (int32_t j = 0; j < OversampledSaturator::kTaps; ++j) l.down[j] = tap(65 - j);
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

// atan over [-10, 10) every 20/16384, computed in double. Built once for the whole process on
// first use (thread-safe static initialisation) and shared by every saturator.
using ShapeTable = std::array<float, OversampledSaturator::kTableSize>;

const ShapeTable& shapeTable() {
    static const ShapeTable table = [] {
        ShapeTable t{};
        const int32_t half = OversampledSaturator::kTableSize / 2;
        const double step = 2.0 * OversampledSaturator::kTableRange / OversampledSaturator::kTableSize;
        for (int32_t i = 0; i < OversampledSaturator::kTableSize; ++i) {
            t[static_cast<std::size_t>(i)] = static_cast<float>(std::atan((i - half) * step));
        }
        return t;
    }();
    return table;
}

// Writes one sample at both the main and the mirror position of a mirrored line.
inline void writeMirrored(float* line, int32_t& main, int32_t& mirror, float x) noexcept {
    line[main++] = x;
    line[mirror++] = x;
}

inline void wrapMirrored(int32_t& main, int32_t& mirror) noexcept {
    if (main >= OversampledSaturator::kLineLength) {
        main = OversampledSaturator::kLineHalf;
        mirror = 0;
    }
}

}  // namespace

DspAllocator defaultDspAllocator() { return DspAllocator{allocateZeroedFloats, releaseFloats}; }

OversampledSaturator::~OversampledSaturator() { freeBuffers(); }

int32_t OversampledSaturator::init(int32_t sampleRate, DspAllocator alloc) {
    freeBuffers();
    alloc_ = alloc;
    sampleRate_ = static_cast<float>(sampleRate);
    shapeTable();
    for (ChannelPositions& p : positions_) p = ChannelPositions{};
    for (bool& d : dirty_) d = false;
    lines_ = alloc_.allocate(static_cast<std::size_t>(kChannels) * 2 * kLineLength);
    if (!lines_) return 1;
    std::memset(lines_, 0, static_cast<std::size_t>(kChannels) * 2 * kLineLength * sizeof(float));
    return 0;
}

void OversampledSaturator::freeBuffers() {
    if (lines_ && alloc_.release) alloc_.release(lines_);
    lines_ = nullptr;
}

float OversampledSaturator::shape(float value) noexcept {
    const ShapeTable& t = shapeTable();
    if (value >= kTableRange) return t[kTableSize - 1];
    if (value < -kTableRange) return t[0];
    if (value != value) return 0.0f;
    constexpr float kTableScale = kTableSize / (2.0f * kTableRange);  // 819.2 entries per unit
    const float q = value * kTableScale + static_cast<float>(kTableSize / 2);
    int32_t k = static_cast<int32_t>(q);
    // Rounding can carry a value just below 10 onto the end of the table; the last entry then
    // stands in for its own successor.
    if (k < 0) k = 0;
    if (k >= kTableSize - 1) return t[kTableSize - 1];
    const float f = q - static_cast<float>(k);
    return (1.0f - f) * t[static_cast<std::size_t>(k)] + f * t[static_cast<std::size_t>(k) + 1];
}

double OversampledSaturator::coefficient(int32_t k) noexcept {
    return (k >= 0 && k < kTaps) ? tap(k) : 0.0;
}

void OversampledSaturator::process(float* samples, int32_t count, int32_t channel) noexcept {
    if (channel < 0 || channel >= kChannels || !lines_ || !samples) return;
    dirty_[channel] = true;
    float* up = upLine(channel);
    float* down = downLine(channel);
    ChannelPositions pos = positions_[channel];
    for (int32_t i = 0; i < count; ++i) {
        writeMirrored(up, pos.upMain, pos.upMirror, clampFinite(samples[i], kInputLimit));
        wrapMirrored(pos.upMain, pos.upMirror);
        // The newest sample (at upMain - 1) does not enter either phase.
        const float* window = up + pos.upMain - kPhaseLength;
        const float u0 = 2.0f * static_cast<float>(dot(window, kFir.up0, kUpTaps));
        const float u1 = 2.0f * static_cast<float>(dot(window, kFir.up1, kUpTaps));

        writeMirrored(down, pos.downMain, pos.downMirror, shape(u0));
        writeMirrored(down, pos.downMain, pos.downMirror, shape(u1));
        wrapMirrored(pos.downMain, pos.downMirror);
        samples[i] = static_cast<float>(dot(down + pos.downMain - kTaps, kFir.down, kTaps));
    }
    positions_[channel] = pos;
}

void OversampledSaturator::reset(int32_t channel) noexcept {
    if (channel < 0 || channel >= kChannels || !lines_ || !dirty_[channel]) return;
    std::memset(upLine(channel), 0, 2 * kLineLength * sizeof(float));
    dirty_[channel] = false;
}

void OversampledSaturator::resetAll() noexcept {
    for (int32_t c = 0; c < kChannels; ++c) reset(c);
}

}  // namespace ostinar
