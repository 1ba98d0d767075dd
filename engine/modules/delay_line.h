#pragma once
// Single-channel delay memory shared by the stereo delay and the chorus: written one sample at a
// time, read at a fractional delay in milliseconds.
//
// Every sample is stored twice, `capacity` floats apart (the write position and its mirror), so a
// read of up to capacity - 1 samples back never wraps. The ring holds exactly what the longest
// delay needs at the current rate, so clearing it costs only that; the buffer behind it is
// allocated for 96 kHz at least and grows when a higher rate needs more. Reads are bounded to the
// ring, whatever delay is asked for.
//
// Interpolation modes: linear; a first-order allpass; nearest-newer sample; and the one both
// effects use, a quadratic B-spline whose weights are negated (they sum to -1): the delayed signal
// comes back inverted and half a sample later than asked, which is part of the effects' sound.
#include <cstdint>

namespace ostinar {

inline constexpr int32_t kDelayLineCodeMode = 2;

inline constexpr int32_t kDelayLineModeLinear = 1;
inline constexpr int32_t kDelayLineModeAllpass = 2;
inline constexpr int32_t kDelayLineModeInvertedSpline = 4;
inline constexpr int32_t kDelayLineModeNewer = 5;

struct DelayLineCommand {
    int32_t unused = 0;
    int32_t mode = kDelayLineModeInvertedSpline;
};

class DelayLine {
public:
    // The buffer is sized for at least this rate, so common rate changes never reallocate.
    static constexpr float kAllocatedRateHz = 96000.0f;
    // A read touches three neighbouring samples.
    static constexpr int32_t kReadSpan = 3;

    DelayLine() = default;
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;
    ~DelayLine() { free(); }

    // Sizes the line for maxMs at this rate (the buffer for at least 96 kHz) and allocates it,
    // zeroed. Returns 0, or 1 when the allocation fails.
    int32_t configure(float sampleRate, float maxMs);
    // Resizes the ring for the new rate and clears it; grows the buffer when the rate needs more
    // than it holds (callers keep the render away). When growing fails the old buffer stays and
    // the longest delay is what it holds; returns 1 then, else 0.
    int32_t setSampleRate(float sr);
    int32_t handleMessage(const DelayLineCommand& command, int32_t code);
    // Zeroes the part of the buffer the ring uses.
    void clear();
    void free();

    inline void write(float x);
    inline float read(float ms);
    // A read's delay in samples, within the line (negative and NaN read at 0).
    inline float delaySamples(float ms) const;
    // write() of n samples in turn.
    void writeBlock(const float* x, int32_t n);

    // A block of n samples written at once stands for writes and reads taken in turn when no read
    // of the block, up to `longestMs` back (NaN reads at 0), reaches what its later samples
    // overwrite.
    bool readsClearOf(float longestMs, int32_t n) const;
    // The reads of such a block, in the inverted-spline mode: read j at ms[j] sees the line as it
    // stood just after the block's sample j was written, the last being the newest now, and gives
    // what read() gave then. `into` gets the values, or has them added where `add`. Both arrays
    // are read and written to n rounded up to a multiple of eight (what lies past n is left
    // unspecified).
    void readBehind(const float* ms, float* into, int32_t n, bool add) const;
    // The reads of a block of n samples about to be written, each before its sample, when none
    // is shorter than `shortestMs` (NaN reads at 0): whether all of them reach only what stands
    // in the line now.
    bool readsBeforeClear(float shortestMs, int32_t n) const;
    // Those reads taken before the block is written, in the inverted-spline mode: read j at ms[j]
    // gives what read() gives once the block's first j samples are written. The arrays as for
    // readBehind.
    void readBefore(const float* ms, float* into, int32_t n) const;

    int32_t capacity() const { return capacity_; }
    int32_t allocatedCapacity() const { return allocated_; }
    bool allocated() const { return samples_ != nullptr; }
    int32_t mode() const { return mode_; }
    // The longest delay a read reaches at the current rate.
    float longestDelayMs() const { return msToSamples_ > 0.0f ? maxReadSamples_ / msToSamples_ : 0.0f; }

private:
    int32_t capacityFor(float sampleRate) const;
    void useRing(int32_t capacity);
    // Spline reads j = 0..n-1 with newest sample first + j.
    void readBlock(int32_t first, const float* ms, float* into, int32_t n, bool add) const;

    float* samples_ = nullptr;
    int32_t capacity_ = 0;   // ring in use, samples
    int32_t allocated_ = 0;  // ring the buffer could hold
    int32_t length_ = 0;     // 2 x capacity_
    int32_t newest_ = 0;
    int32_t write_ = 0;
    int32_t mirror_ = 0;
    float sampleRate_ = 0;
    float msToSamples_ = 0;
    float maxMs_ = 0;
    float maxReadSamples_ = 0;
    float allpassMemory_ = 0;
    int32_t mode_ = kDelayLineModeInvertedSpline;
};

inline void DelayLine::write(float x) {
    if (!samples_) return;
    samples_[write_] = x;
    samples_[mirror_] = x;
    ++mirror_;
    newest_ = write_;
    ++write_;
    if (write_ >= length_) {
        write_ = capacity_;
        mirror_ = 0;
    }
}

inline float DelayLine::delaySamples(float ms) const {
    float d = ms * msToSamples_;
    if (!(d >= 0.0f)) d = 0.0f;  // negative or NaN
    if (d > maxReadSamples_) d = maxReadSamples_;
    return d;
}

inline float DelayLine::read(float ms) {
    if (!samples_) return 0.0f;
    const float d = delaySamples(ms);
    const auto i = static_cast<int32_t>(d);
    const float f = d - static_cast<float>(i);
    const float* p = samples_ + (newest_ - i);
    const float p0 = p[0], p1 = p[-1];
    switch (mode_) {
        case kDelayLineModeAllpass: {
            const float r = (1.0f - f) * (p0 - allpassMemory_) + p1;
            allpassMemory_ = r;
            return r;
        }
        case kDelayLineModeInvertedSpline: {
            const float p2 = p[-2];
            const float g = 1.0f - f;
            const float c0 = -0.5f * g * g;
            const double fd = f;
            const double c1 = 1.5 * fd * fd - 0.5 * (fd + 1.0) * (fd + 1.0);
            const double c2 = -0.5 * fd * fd;
            return static_cast<float>(c0 * p0 + c1 * p1 + c2 * p2);
        }
        case kDelayLineModeNewer:
            return p0;
        default:
            return (1.0f - f) * p0 + f * p1;
    }
}

}  // namespace ostinar
