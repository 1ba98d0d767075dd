#pragma once
// Phaser of a VCA bus: two chains of allpass stages swept around a centre frequency, mixed into the
// bus's left and right buffers.
#include <cstdint>

namespace ostinar {

// Also the init configuration: sample rate and block size come first.
struct PhaserSettings {
    float sampleRate = 0;
    int32_t blockSize = 0;
    int32_t stages = 0;
    float centreHz = 0;
    float rate = 0;
    float depth = 0;
    float feedback = 0;
    float stereo = 0;
    float wetDb = 0;
    float dryDb = 0;
};

class PhaserEffect {
public:
    int32_t init(const PhaserSettings& config);
    void setSampleRate(float sr);
    void freeBuffers() {}
    void reset() {}
    // Until the allpass chains are wired in, the bus's left and right buffers pass unchanged.
    void process(const float* input, float* outL, float* outR, int32_t count);
    int32_t handleMessage(const PhaserSettings& s, int32_t code);

private:
    float sampleRate_ = 0;
    PhaserSettings settings_;
};

}  // namespace ostinar
