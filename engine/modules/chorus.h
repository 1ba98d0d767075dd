#pragma once
// Chorus of a VCA bus: modulated taps of the bus's mono signal mixed into its left and right
// buffers. Its two lines hold up to one second at up to 96 kHz.
#include <cstdint>

#include "engine/modules/delay_line.h"

namespace ostinar {

// Also the init configuration: sample rate and block size come first.
struct ChorusSettings {
    float sampleRate = 0;
    int32_t blockSize = 0;
    int32_t taps = 0;
    float rate = 0;
    float depth = 0;
    float spreadRate = 0;
    float spreadAmount = 0;
    float delayMs = 0;
    float wetDb = 0;
    float dryDb = 0;
};

class ChorusEffect {
public:
    static constexpr float kMaxTimeMs = 1000.0f;

    int32_t init(const ChorusSettings& config);
    void setSampleRate(float sr);
    void freeBuffers();
    void clear();
    // Until the taps are wired in, the bus's left and right buffers pass unchanged.
    void process(const float* input, float* outL, float* outR, int32_t count);
    int32_t handleMessage(const ChorusSettings& s, int32_t code);

    const DelayLine& line(int i) const { return lines_[i]; }

private:
    float sampleRate_ = 0;
    DelayLine lines_[2];
    ChorusSettings settings_;
};

}  // namespace ostinar
