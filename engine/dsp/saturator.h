#pragma once
// Oversampled soft saturation: a 2x polyphase FIR upsampler, an arctangent shaper read from one
// process-wide table, and a 2x FIR decimator, with state for each of the 32 voice slots.
//
//   x --up(h, 2 phases)--> u0, u1 --atan--> --h, keep 1 of 2--> y
//
// The same 66-tap symmetric low-pass h serves both directions. Small signals therefore pass with
// (almost exactly) unity gain and a latency of 65 samples at the doubled rate, i.e. 32.5 samples
// at the base rate (kLatencySamples). Large signals are bounded by atan(10) times the decimator's
// overshoot, and the harmonics the shaper creates above the base rate's Nyquist frequency are
// removed before decimation instead of folding back as aliases.
//
// Delay lines are mirrored (entries 0..255 repeat 256..511), so every FIR sum reads consecutive
// memory behind the write position without wrap-around tests.
#include <cstddef>
#include <cstdint>

#include "engine/dsp/halfband_fir.h"
#include "engine/engine_constants.h"

namespace ostinar {

// Allocation seam for DSP kernels: the engine passes its own allocator (so failures can be
// injected in tests); the default uses plain nothrow new/delete. `allocate` returns zeroed floats
// or null; `release` frees and nulls, and accepts null.
struct DspAllocator {
    float* (*allocate)(std::size_t count);
    void (*release)(float*& p);
};
DspAllocator defaultDspAllocator();

// NaN becomes 0 and anything beyond +/-limit (infinity included) becomes +/-limit, so a value
// that leaves a kernel is always finite whatever reached its input.
inline float clampFinite(float x, float limit) noexcept {
    if (x > limit) return limit;
    if (x >= -limit) return x;
    return x < -limit ? -limit : 0.0f;
}

// y[i] = clampFinite(x[i], limit) for n samples, several at a time.
void clampFiniteBlock(const float* x, float limit, float* y, int32_t n) noexcept;
// y[i] = scale * clampFinite(x[i], limit), and sum[i] += y[i] where `sum` (a block apart from y) is
// given, several samples at a time.
void scaleClampedBlock(const float* x, float limit, float scale, float* y, float* sum, int32_t n) noexcept;

// The blocks of up to kVoiceSlots voices for scaleClampedBlock, each with its scale and its sum
// (or null). Only the first `count` entries are read.
struct ScaledClampRun {
    int32_t count = 0;
    const float* x[kVoiceSlots];
    float* y[kVoiceSlots];
    float* sum[kVoiceSlots];
    float scale[kVoiceSlots];

    void add(const float* in, float* out, float* into, float s) {
        x[count] = in;
        y[count] = out;
        sum[count] = into;
        scale[count] = s;
        ++count;
    }
};
// scaleClampedBlock for every voice of the run in turn, in one call of the lane kernels.
void scaleClampedBlocks(const ScaledClampRun& run, float limit, int32_t n) noexcept;

class OversampledSaturator {
public:
    static constexpr int32_t kChannels = kVoiceSlots;  // one state per voice slot
    static constexpr int32_t kTaps = HalfBandFir::kTaps;
    static constexpr int32_t kFactor = 2;
    static constexpr int32_t kPhaseLength = HalfBandFir::kPhaseLength;
    static constexpr int32_t kLineLength = HalfBandFir::kLineLength;
    static constexpr int32_t kLineHalf = HalfBandFir::kLineHalf;
    static constexpr int32_t kTableSize = 16384;
    static constexpr float kTableRange = 10.0f;  // the table spans atan over [-10, 10)
    static constexpr double kLatencySamples = 32.5;
    // Samples entering the upsampler are clamped to this; far beyond anything the shaper can
    // tell apart, it only keeps infinities and NaN out of the delay lines.
    static constexpr float kInputLimit = 1.0e6f;

    OversampledSaturator() = default;
    ~OversampledSaturator();
    OversampledSaturator(const OversampledSaturator&) = delete;
    OversampledSaturator& operator=(const OversampledSaturator&) = delete;

    // Allocates and zeroes the delay lines of every channel; 0, or 1 (with nothing held) when an
    // allocation fails. May be called again: the old lines are freed first.
    int32_t init(int32_t sampleRate, DspAllocator alloc = defaultDspAllocator());
    void setSampleRate(float rate) { sampleRate_ = rate; }
    void freeBuffers();
    bool prepared() const { return lines_ != nullptr; }

    // Saturates `count` samples of `channel` in place. A channel outside 0..kChannels-1, or a
    // saturator without lines, leaves the samples unchanged.
    void process(float* samples, int32_t count, int32_t channel) noexcept;
    // Zeroes the delay lines of one channel (positions stay). Inline, as resting voices ask it at
    // every block: only a channel written since its last reset is cleared.
    void reset(int32_t channel) noexcept {
        if (channel >= 0 && channel < kChannels && dirty_[channel]) clearChannel(channel);
    }
    void resetAll() noexcept;

    // The arctangent shaper on its own: values at or above 10 give the table's last entry, below
    // -10 its first, NaN gives 0.
    static float shape(float value) noexcept;
    // h[k], k = 0..65.
    static double coefficient(int32_t k) noexcept;

private:
    struct ChannelPositions {
        HalfBandFir::Line up;
        HalfBandFir::Line down;
    };

    void clearChannel(int32_t channel) noexcept;
    float* upLine(int32_t c) const { return lines_ + static_cast<std::size_t>(c) * 2 * kLineLength; }
    float* downLine(int32_t c) const { return upLine(c) + kLineLength; }

    float sampleRate_ = 44100.0f;
    float* lines_ = nullptr;  // per channel: up line, then down line, kLineLength floats each
    DspAllocator alloc_{};
    ChannelPositions positions_[kChannels];
    bool dirty_[kChannels] = {};
};

}  // namespace ostinar
