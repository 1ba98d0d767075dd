#pragma once
// Stereo delay of a VCA bus, run last on the bus's left and right buffers, with feedback, cross
// feedback and tempo sync. Its two lines hold up to three seconds at up to 96 kHz.
#include <cstdint>

#include "engine/modules/delay_line.h"

namespace ostinar {

struct DelaySettings {
    float timeLeftMs = 0;
    int32_t beatMultiplierLeft = 0;
    float feedbackLeftDb = 0;
    int32_t beatMultiplierRight = 0;
    float timeRightMs = 0;
    float feedbackRightDb = 0;
    float crossIntoLeftDb = 0;
    float crossIntoRightDb = 0;
    int32_t tempoSync = 0;
    float tempo = 0;
    float wetDb = 0;
    float dryDb = 0;
};

class DelayEffect {
public:
    static constexpr float kMaxTimeMs = 3000.0f;

    int32_t init(int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    void clear();
    // Until the delay taps are wired in, the bus passes unchanged.
    void process(const float* inL, const float* inR, float* outL, float* outR, int32_t count);
    int32_t handleMessage(const DelaySettings& s, int32_t code);

    const DelayLine& line(int i) const { return lines_[i]; }

private:
    float sampleRate_ = 0;
    DelayLine lines_[2];
    DelaySettings settings_;
};

}  // namespace ostinar
