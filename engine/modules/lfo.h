#pragma once
// Low-frequency oscillator computed once per block and shared by all voices: sine, ramp, square,
// triangle, a chaotic sample-and-hold value and a cycle trigger. Each voice hears the common value
// times its own fade-in level, which starts a delay after the voice is struck.
//
// Per block, with dt = blockSize / sampleRate and the rate and width recomputed from the panel
// values and the FM and PWM inputs:
//   rate  = baseRate x 64^(fm),            within kMinRateHz .. half the block rate;
//   width = baseWidth + pwm / 2,           within kMinWidth .. kMaxWidth, taken at a cycle start;
//   sine:  table phase += size x dt x rate, wrapped into one table length;
//   ramp:  falls at 2 rate / (1 - w) from +1 to -1 over (1 - w) T, wraps to +1 (cycle start), then
//          falls on over the high half w T to 1 - 2w / (1 - w); the triangle follows the ramp over
//          the first part and rises from -1 to +1 over the high half; the square is 1 in the high
//          half; the trigger's gate is on in the first part, its any-voice flag in the high half;
//   sample-and-hold: every period, x <- 4 r x (1 - x) with r = w / 2 + 0.749999 (below 1).
// Fade: once a sounding voice's delay has passed, fade <- fade + (1 - fade) c once per block,
// c = 1 - e^(-blockSize / (fadeTime x samplesPerMs)).
#include <cstdint>
#include <iterator>

#include "engine/dsp/range_table.h"
#include "engine/modules/selector_jacks.h"

namespace ostinar {

// Engine-owned, shared by every instance of the kind; filled before each handleMessage.
struct LfoSettings {
    float rate = 0;  // Hz
    float width = 0;
    float fadeTime = 0;   // ms
    float delayTime = 0;  // ms
    float fmAmount = 0;
    float pwmAmount = 0;
    int32_t voiceState = 0;
    int32_t voiceCount = 0;
    int32_t voice = 0;
    int32_t tempoSync = 0;
    float tempo = 0;  // beats per minute
    int32_t tempoRatio = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    RangeTable sineTable;
};

// Module-local command codes.
inline constexpr int32_t kLfoCodeSettings = 1;    // rate, width, fade, delay, amounts, tempo sync
inline constexpr int32_t kLfoCodeVoiceState = 3;  // state of settings.voice; free restarts its fade
inline constexpr int32_t kLfoCodeVoiceCount = 5;  // voices <- settings.voiceCount
inline constexpr int32_t kLfoCodeNoteOn = 6;      // settings.voice struck: delay and fade restart

// Selectors of the outputs (in port order) and of the input slots, as the router passes them.
inline constexpr int32_t kLfoOutputSelectors[6] = {67, 66, 69, 65, 70, 71};
inline constexpr int32_t kLfoInputSlots[2] = {71, 72};

class LfoModule : public SelectorJacks<6, 2, kLfoOutputSelectors, kLfoInputSlots> {
public:
    LfoModule() = default;
    LfoModule(const LfoModule&) = delete;
    LfoModule& operator=(const LfoModule&) = delete;
    ~LfoModule() { freeBuffers(); }

    static constexpr int32_t kPortRamp = 67, kPortSquare = 66, kPortTriangle = 69, kPortSine = 65,
                             kPortSampleHold = 70, kPortTrigger = 71;
    static constexpr int32_t kSlotFm = 71, kSlotPwm = 72;
    static constexpr int32_t kInitCode = kLfoCodeVoiceCount;
    static constexpr float kMinRateHz = 1e-5f;
    static constexpr float kMinWidth = 1e-6f;
    // The panel's widest setting: PWM sweeps within it, which keeps the ramp within -1..1 and the
    // sample-and-hold's map factor below 1.
    static constexpr float kMaxWidth = 0.5f;

    // 0, or 1 after freeing everything when an allocation fails.
    int32_t init(const LfoSettings& config, int32_t code, int32_t sampleRate);
    // Keeps the delay and fade times in milliseconds: both are recomputed at the new rate.
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const LfoSettings& s, int32_t localCode);
    // What the voice-state code sets, which the render sends for every sounding voice at every block:
    // inline, outside the message switch.
    // A voice that falls free fades in afresh when it sounds again.
    void setVoiceState(int32_t voice, int32_t state) {
        const int32_t v = voices_.clampVoice(voice);
        voices_.state[v] = state;
        if (state == kVoiceFree) fade_[v] = 0.0f, voiceBlocks_[v] = 0;
    }

    // 1 when a cycle started, the sine wrapped or the sample-and-hold stepped since the last
    // call (the editor's lamp), then cleared.
    int32_t takeTick();
    const float* sineTable() const { return sine_.data; }
    int32_t sineTableSize() const { return sine_.size; }
    float rate() const { return rate_; }
    float width() const { return width_; }

private:
    // The first sample of the source bound at voice 0; nothing (0) when unplugged or not finite.
    float modulation(int input) const;
    void updateRateAndWidth();
    void setWidth(float w);
    void computeVoiceTimes();
    float advanceSine(float dt);
    void advanceHold(float dt);
    void advanceRamp(float dt);
    void fillOutput(int output, float value);
    void forgetFills();
    void fadeVoices();

    RangeTable sine_;
    RangeTable ownSine_;
    float sampleRate_ = 0;
    float baseRate_ = 0.1f;
    float rate_ = 0.1f;
    float baseWidth_ = kMinWidth;
    float width_ = kMinWidth;
    float fadeTimeMs_ = 0;
    float delayTimeMs_ = 0;
    float fmAmount_ = 0;
    float pwmAmount_ = 0;
    float fadeCoefficient_ = 1.0f;
    int32_t delayBlocks_ = 0;
    int32_t tick_ = 0;

    int32_t half_ = 0;
    double fall_ = 0, rise_ = 0, highThreshold_ = 0;
    float sinePhase_ = 0;
    double ramp_ = 0, triangle_ = 0;
    double chaosValue_ = 0.1f;
    float holdTime_ = 0;

    float fade_[kVoiceSlots] = {};
    int32_t voiceBlocks_[kVoiceSlots] = {};

    // Per output and voice: the bits of the value filled last and how many fills in a row used it.
    // Apart, so that one pass over the voices finds whether any needs filling.
    uint32_t fillBits_[std::size(kLfoOutputSelectors)][kVoiceSlots] = {};
    int32_t fillCount_[std::size(kLfoOutputSelectors)][kVoiceSlots] = {};
};

}  // namespace ostinar
