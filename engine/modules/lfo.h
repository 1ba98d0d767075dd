#pragma once
// Low-frequency oscillator: sine, ramp, square, triangle and sample-and-hold outputs per voice,
// a cycle trigger, FM and PWM inputs, delay and fade per voice.
// Until its signal processing is wired in, taken outputs are silent and trigger outputs stay closed.
#include <cstdint>

#include "engine/modules/selector_jacks.h"

namespace ostinar {

// Engine-owned, shared by every instance of the kind; filled before each handleMessage.
struct LfoSettings {
    float rate = 0;
    float width = 0;
    float fadeTime = 0;
    float delayTime = 0;
    float fmAmount = 0;
    float pwmAmount = 0;
    int32_t voiceState = 0;
    int32_t voiceCount = 0;
    int32_t voice = 0;
    int32_t tempoSync = 0;
    float tempo = 0;
    int32_t tempoRatio = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    RangeTable sineTable;
};

// Selectors of the outputs (in port order) and of the input slots, as the router passes them.
inline constexpr int32_t kLfoOutputSelectors[6] = {67, 66, 69, 65, 70, 71};
inline constexpr int32_t kLfoInputSlots[2] = {71, 72};

class LfoModule : public SelectorJacks<6, 2, kLfoOutputSelectors, kLfoInputSlots> {
public:
    static constexpr int32_t kPortRamp = 67, kPortSquare = 66, kPortTriangle = 69, kPortSine = 65,
                             kPortSampleHold = 70, kPortTrigger = 71;
    static constexpr int32_t kSlotFm = 71, kSlotPwm = 72;
    static constexpr int32_t kInitCode = 5;

    int32_t init(const LfoSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr) { sampleRate_ = sr; }
    void freeBuffers() { out_.free(); }
    void process();
    int32_t handleMessage(const LfoSettings& s, int32_t localCode);

    // 1 when the sine passed the end of its cycle since the last call (editor lamp), then cleared.
    int32_t takeTick();

private:
    LfoSettings settings_;
    float sampleRate_ = 0;
    int32_t tick_ = 0;
};

}  // namespace ostinar
