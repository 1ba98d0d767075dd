#include "engine/modules/delay_line.h"

#include <algorithm>
#include <cmath>

#include "engine/engine_alloc.h"

namespace ostinar {

namespace {
// Rings longer than this are refused (a rate no host runs at); the buffer then stays as it is.
constexpr int64_t kLongestRing = int64_t{1} << 28;
}  // namespace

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
