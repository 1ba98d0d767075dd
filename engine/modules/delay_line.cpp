#include "engine/modules/delay_line.h"

#include "engine/engine_alloc.h"

namespace ostinar {

int32_t DelayLine::configure(float sampleRate, float maxMs) {
    sampleRate_ = sampleRate;
    msToSamples_ = sampleRate * 0.001f;
    capacity_ = static_cast<int32_t>(maxMs * kSamplesPerMsCapacity);
    length_ = 2 * capacity_;
    free();
    mode_ = kDefaultMode;
    write_ = newest_ = capacity_;
    mirror_ = 0;
    return allocate();
}

int32_t DelayLine::allocate() {
    if (samples_) return 0;
    samples_ = allocateFloats(static_cast<std::size_t>(length_));
    return samples_ ? 0 : 1;
}

void DelayLine::setSampleRate(float sr) {
    sampleRate_ = sr;
    msToSamples_ = sr * 0.001f;
}

void DelayLine::write(float x) {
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

void DelayLine::clear() {
    if (!samples_) return;
    for (int32_t i = 0; i < length_; ++i) samples_[i] = 0.0f;
}

void DelayLine::free() { freeFloats(samples_); }

}  // namespace ostinar
