#include "engine/dsp/saturator.h"

#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/dsp/clamp_lanes.h"
#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/wide_kernel.h"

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

// One group of samples, as many as V holds, from i: clamped, times `scale` where kScaled, and added
// into `sum` as well where kSum.
template <bool kScaled, bool kSum, typename V>
OSTINAR_LANE_BODY void clampFiniteGroup(const float* x, float limit, float scale, float* y, float* sum,
                                        int32_t i) {
    using wide::loadLanes, wide::storeLanes;
    V out;
    loadLanes(out, x + i);
    clampFiniteLanes(out, limit);
    if constexpr (kScaled) out *= scale;
    storeLanes(y + i, out);
    if constexpr (kSum) {
        V total;
        loadLanes(total, sum + i);
        storeLanes(sum + i, total + out);
    }
}

// Eight samples at a time, then four where as many are left (a block of 44 is five groups of eight
// and one of four), so that the usual block leaves no sample to be done one by one; returns how
// many were done.
template <bool kScaled, bool kSum>
OSTINAR_LANE_BODY int32_t clampFiniteGroups(const float* x, float limit, float scale, float* y, float* sum,
                                            int32_t n) {
    using Quarter = float __attribute__((vector_size(4 * sizeof(float))));
    int32_t i = 0;
    for (; i + wide::kWidth <= n; i += wide::kWidth)
        clampFiniteGroup<kScaled, kSum, wide::Floats>(x, limit, scale, y, sum, i);
    if (i + 4 <= n) {
        clampFiniteGroup<kScaled, kSum, Quarter>(x, limit, scale, y, sum, i);
        i += 4;
    }
    return i;
}

// One voice's block of scaleClampedBlock, the samples the groups leave one by one.
OSTINAR_LANE_BODY void scaleClampedVoice(const float* x, float limit, float scale, float* y, float* sum,
                                         int32_t n) {
    if (sum) {
        for (int32_t i = clampFiniteGroups<true, true>(x, limit, scale, y, sum, n); i < n; ++i) {
            y[i] = scale * clampFinite(x[i], limit);
            sum[i] += y[i];
        }
        return;
    }
    for (int32_t i = clampFiniteGroups<true, false>(x, limit, scale, y, sum, n); i < n; ++i)
        y[i] = scale * clampFinite(x[i], limit);
}

// Every voice of a run, one after the other, in one call of the build.
OSTINAR_LANE_BODY void scaleClampedVoices(const ScaledClampRun& run, float limit, int32_t n) {
    for (int32_t k = 0; k < run.count; ++k)
        scaleClampedVoice(run.x[k], limit, run.scale[k], run.y[k], run.sum[k], n);
}

}  // namespace

void clampFiniteBlock(const float* x, float limit, float* y, int32_t n) noexcept {
    for (int32_t i = runLaneKernel<clampFiniteGroups<false, false>>(x, limit, 1.0f, y, nullptr, n); i < n;
         ++i)
        y[i] = clampFinite(x[i], limit);
}

void scaleClampedBlock(const float* x, float limit, float scale, float* y, float* sum, int32_t n) noexcept {
    runLaneKernel<scaleClampedVoice>(x, limit, scale, y, sum, n);
}

void scaleClampedBlocks(const ScaledClampRun& run, float limit, int32_t n) noexcept {
    if (run.count > 0) runLaneKernel<scaleClampedVoices>(run, limit, n);
}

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

namespace {

// Eight values at a time, as many as make whole groups (returned): the table reads at indices held
// within the table, the ends and NaN chosen afterwards, as shape does one value at a time.
OSTINAR_LANE_BODY int32_t shapeGroups(const float* t, float* x, int32_t n) {
    using wide::Floats, wide::Signed, wide::kWidth, wide::loadLanes, wide::storeLanes;
    constexpr int32_t kLast = OversampledSaturator::kTableSize - 1;
    constexpr float kRange = OversampledSaturator::kTableRange;
    constexpr float kTableScale = OversampledSaturator::kTableSize / (2.0f * kRange);
    const Floats first = Floats{} + t[0], last = Floats{} + t[kLast], zero = Floats{};
    const Signed lastIndex = Signed{} + kLast, below = Signed{} + (kLast - 1), none = Signed{};
    int32_t i = 0;
    for (; i + kWidth <= n; i += kWidth) {
        Floats v;
        loadLanes(v, x + i);
        const Floats q = v * kTableScale + static_cast<float>(OversampledSaturator::kTableSize / 2);
        Signed k = __builtin_convertvector(q, Signed);
        k = k < none ? none : k;
        const Floats f = q - __builtin_convertvector(k, Floats);
        const Signed atEnd = k >= lastIndex;
        const Signed at = k < below ? k : below;
        Floats a, b;
        for (int j = 0; j < kWidth; ++j) a[j] = t[at[j]], b[j] = t[at[j] + 1];
        Floats r = (1.0f - f) * a + f * b;
        r = atEnd ? last : r;
        r = v == v ? r : zero;
        r = v < -kRange ? first : r;
        r = v >= kRange ? last : r;
        storeLanes(x + i, r);
    }
    return i;
}

// shape for n values in place.
void shapeBlock(float* values, int32_t n) noexcept {
    for (int32_t i = runLaneKernel<shapeGroups>(shapeTable().data(), values, n); i < n; ++i)
        values[i] = OversampledSaturator::shape(values[i]);
}

}  // namespace

double OversampledSaturator::coefficient(int32_t k) noexcept { return HalfBandFir::coefficient(k); }

// The upsampler reads only the inputs, so a stretch of samples is upsampled whole, its sub-samples
// shaped together, then decimated: each value meets the same operations as sample by sample.
void OversampledSaturator::process(float* samples, int32_t count, int32_t channel) noexcept {
    if (channel < 0 || channel >= kChannels || !lines_ || !samples) return;
    dirty_[channel] = true;
    float* up = upLine(channel);
    float* down = downLine(channel);
    ChannelPositions pos = positions_[channel];
    constexpr int32_t kStretch = HalfBandFir::kMaxBlock;
    float clamped[kStretch], sub[kFactor * kStretch];
    for (int32_t start = 0; start < count; start += kStretch) {
        const int32_t n = count - start < kStretch ? count - start : kStretch;
        clampFiniteBlock(samples + start, kInputLimit, clamped, n);
        HalfBandFir::interpolateBlock(up, pos.up, clamped, n, sub);
        shapeBlock(sub, kFactor * n);
        HalfBandFir::decimateBlock(down, pos.down, sub, n, samples + start);
    }
    positions_[channel] = pos;
}

void OversampledSaturator::clearChannel(int32_t channel) noexcept {
    if (!lines_) return;
    std::memset(upLine(channel), 0, 2 * kLineLength * sizeof(float));
    dirty_[channel] = false;
}

void OversampledSaturator::resetAll() noexcept {
    for (int32_t c = 0; c < kChannels; ++c) reset(c);
}

}  // namespace ostinar
