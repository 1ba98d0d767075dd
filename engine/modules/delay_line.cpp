#include "engine/modules/delay_line.h"

#include <algorithm>
#include <cmath>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/wide_kernel.h"
#include "engine/engine_alloc.h"

namespace ostinar {

namespace {
// Rings longer than this are refused (a rate no host runs at); the buffer then stays as it is.
constexpr int64_t kLongestRing = int64_t{1} << 28;

// Read j of a block finds its newest sample at first + j. That may lie in the ring's lower copy
// (behind a block that wrapped), which holds the same samples as the upper one; the clear tests
// keep every read inside the buffer.
struct BlockReads {
    const float* samples;
    int32_t first;
    float msToSamples, maxRead;
};

// DelayLine::read in the inverted-spline mode, eight reads side by side, each lane by the same
// operations. ms and into are read and written eight values at a time (see readBehind); lanes past
// n read at delay 0 from the first read's newest sample.
template <bool kAdd>
OSTINAR_LANE_BODY void splineReads(const BlockReads& r, const float* ms, float* into, int32_t n) {
    using wide::Floats, wide::Signed, wide::Doubles, wide::kWidth, wide::loadLanes, wide::storeLanes;
    const Signed lane = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int32_t j = 0; j < n; j += kWidth) {
        const Signed inside = lane < n - j;
        Floats d;
        loadLanes(d, ms + j);
        d *= r.msToSamples;
        d = d >= 0.0f ? d : Floats{};  // negative or NaN
        d = d > r.maxRead ? Floats{} + r.maxRead : d;
        d = inside ? d : Floats{};
        const Signed i = __builtin_convertvector(d, Signed);
        const Floats f = d - __builtin_convertvector(i, Floats);
        const Signed at = (inside ? r.first + j + lane : Signed{} + r.first) - i;
        Floats p0, p1, p2;
        for (int k = 0; k < kWidth; ++k) {
            const float* p = r.samples + at[k];
            p0[k] = p[0];
            p1[k] = p[-1];
            p2[k] = p[-2];
        }
        const Floats g = 1.0f - f;
        const Floats c0 = -0.5f * g * g;
        const Doubles fd = __builtin_convertvector(f, Doubles);
        const Doubles c1 = 1.5 * fd * fd - 0.5 * (fd + 1.0) * (fd + 1.0);
        const Doubles c2 = -0.5 * fd * fd;
        const Doubles sum = __builtin_convertvector(c0 * p0, Doubles) +
                            c1 * __builtin_convertvector(p1, Doubles) +
                            c2 * __builtin_convertvector(p2, Doubles);
        Floats v = __builtin_convertvector(sum, Floats);
        if constexpr (kAdd) {
            Floats before;
            loadLanes(before, into + j);
            v += before;
        }
        storeLanes(into + j, v);
    }
}

}  // namespace

void DelayLine::writeBlock(const float* x, int32_t n) {
    if (!samples_) return;
    // Runs up to the ring's end, each copied to the write position and its mirror.
    while (n > 0) {
        const int32_t run = n < length_ - write_ ? n : length_ - write_;
        std::copy_n(x, run, samples_ + write_);
        std::copy_n(x, run, samples_ + mirror_);
        write_ += run;
        mirror_ += run;
        newest_ = write_ - 1;
        if (write_ >= length_) {
            write_ = capacity_;
            mirror_ = 0;
        }
        x += run;
        n -= run;
    }
}

bool DelayLine::readsClearOf(float longestMs, int32_t n) const {
    const float d = delaySamples(longestMs);
    // A read reaches two samples behind its index; the block's later samples overwrite the ring
    // slots up to n - 1 ahead of the earliest reader's newest.
    return samples_ && static_cast<int64_t>(d) + n + 1 < capacity_;
}

bool DelayLine::readsBeforeClear(float shortestMs, int32_t n) const {
    const float d = delaySamples(shortestMs);
    // Read j's newest stands j samples past the newest now; reaching back at least n - 1, it reads
    // nothing the block writes.
    return samples_ && static_cast<int64_t>(d) >= n - 1;
}

void DelayLine::readBlock(int32_t first, const float* ms, float* into, int32_t n, bool add) const {
    const BlockReads r{samples_, first, msToSamples_, maxReadSamples_};
    if (add)
        runLaneKernel<splineReads<true>>(r, ms, into, n);
    else
        runLaneKernel<splineReads<false>>(r, ms, into, n);
}

void DelayLine::readBehind(const float* ms, float* into, int32_t n, bool add) const {
    readBlock(newest_ - (n - 1), ms, into, n, add);
}

void DelayLine::readBefore(const float* ms, float* into, int32_t n) const {
    readBlock(newest_, ms, into, n, false);
}

int32_t DelayLine::capacityFor(float sampleRate) const {
    const double samples = static_cast<double>(maxMs_) * static_cast<double>(sampleRate * 0.001f);
    const double ring =
        std::min(static_cast<double>(kLongestRing), std::max(std::ceil(samples), 0.0)) + kReadSpan;
    return static_cast<int32_t>(ring);
}

void DelayLine::useRing(int32_t capacity) {
    capacity_ = capacity;
    length_ = 2 * capacity;
    write_ = newest_ = capacity;
    mirror_ = 0;
    maxReadSamples_ = static_cast<float>(std::max(capacity - kReadSpan, 0));
}

int32_t DelayLine::configure(float sampleRate, float maxMs) {
    free();
    sampleRate_ = sampleRate;
    msToSamples_ = sampleRate * 0.001f;
    maxMs_ = maxMs;
    mode_ = kDelayLineModeInvertedSpline;
    allpassMemory_ = 0.0f;
    const int32_t room = capacityFor(std::max(sampleRate, kAllocatedRateHz));
    samples_ = allocateFloats(2 * static_cast<std::size_t>(room));
    allocated_ = samples_ ? room : 0;
    useRing(samples_ ? capacityFor(sampleRate) : 0);
    return samples_ ? 0 : 1;
}

int32_t DelayLine::setSampleRate(float sr) {
    sampleRate_ = sr;
    msToSamples_ = sr * 0.001f;
    if (!samples_) return 0;
    int32_t need = capacityFor(sr);
    int32_t result = 0;
    if (need > allocated_) {
        float* grown = allocateFloats(2 * static_cast<std::size_t>(need));
        if (grown) {
            freeFloats(samples_);
            samples_ = grown;
            allocated_ = need;
        } else {
            need = allocated_;
            result = 1;
        }
    }
    useRing(need);
    clear();
    return result;
}

int32_t DelayLine::handleMessage(const DelayLineCommand& command, int32_t code) {
    if (code == kDelayLineCodeMode) mode_ = command.mode;
    return 0;
}

void DelayLine::clear() {
    if (samples_) std::fill(samples_, samples_ + length_, 0.0f);
}

void DelayLine::free() {
    freeFloats(samples_);
    allocated_ = 0;
    useRing(0);
}

}  // namespace ostinar
