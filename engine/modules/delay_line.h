#pragma once
// Circular delay memory shared by the stereo delay and the chorus. The buffer holds two copies of
// the newest `capacity` samples (the write position and its mirror), so a read never wraps.
#include <cstdint>

namespace ostinar {

class DelayLine {
public:
    static constexpr float kSamplesPerMsCapacity = 96.0f;  // room for 96 kHz
    static constexpr int32_t kDefaultMode = 4;

    // Stores the rate, sizes the line for maxMs at up to 96 kHz and allocates it (zeroed).
    // Returns 0, or 1 when the allocation fails.
    int32_t configure(float sampleRate, float maxMs);
    // Allocates only when no buffer is held.
    int32_t allocate();
    void setSampleRate(float sr);
    void write(float x);
    void clear();
    void free();

    int32_t capacity() const { return capacity_; }
    int32_t length() const { return length_; }
    bool allocated() const { return samples_ != nullptr; }
    float msToSamples() const { return msToSamples_; }
    int32_t mode() const { return mode_; }
    void setMode(int32_t mode) { mode_ = mode; }
    // Sample written `age` writes ago (0 = newest), age < capacity.
    float tap(int32_t age) const { return samples_[newest_ - age]; }

private:
    float* samples_ = nullptr;
    float sampleRate_ = 0;
    float msToSamples_ = 0;
    int32_t capacity_ = 0;
    int32_t length_ = 0;
    int32_t write_ = 0;
    int32_t newest_ = 0;
    int32_t mirror_ = 0;
    int32_t mode_ = kDefaultMode;
};

}  // namespace ostinar
