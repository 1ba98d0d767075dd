#pragma once
// Envelope follower: per voice, the smoothed level of its audio input,
//
//   level <- level + (|x| - level) s,   s = 1 - e^(-1 / (time x 10 ms x rate))
//
// (a steady sine of amplitude 1 settles at its mean |x| = 2/pi), and a comparator with a trigger
// and an inverted trigger output. The comparator reads the control input when one is patched,
// otherwise the envelope, and switches with +/-1 dB of hysteresis around its threshold. Voice 0's
// records carry the any-voice flags: the gate of "some voice above the threshold", with its
// retrigger flag raised only in the block of a new crossing.
//
// A patched audio input alone makes the follower run, so the editor's lamp can follow it. Voices
// that do not sound close both gates, except voice 0 fed from a source that every voice shares:
// it follows that source regardless, so its trigger can start the voice.
#include <cstdint>

#include "engine/modules/selector_jacks.h"

namespace ostinar {

// Engine-owned, shared by every instance of the kind; filled before each handleMessage.
struct FollowerSettings {
    int32_t voiceCount = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    int32_t voice = 0;
    int32_t voiceState = 0;
    float time = 0;
    float thresholdDb = 0;
    int32_t unread = 0;
    int32_t mode = 0;
};

// Module-local codes of EnvFollowerModule::handleMessage.
enum FollowerLocalCode : int32_t {
    kFollowerCodeVoiceCount = 36,  // voiceCount
    kFollowerCodeVoiceState = 38,  // voice, voiceState
    kFollowerCodeSettings = 39,    // time, thresholdDb, mode
};

// Selectors of the outputs (in port order) and of the input slots, as the router passes them.
inline constexpr int32_t kEnvFollowerOutputSelectors[3] = {3, 4, 5};
inline constexpr int32_t kEnvFollowerInputSlots[2] = {1, 2};

class EnvFollowerModule : public SelectorJacks<3, 2, kEnvFollowerOutputSelectors, kEnvFollowerInputSlots> {
public:
    EnvFollowerModule() = default;
    EnvFollowerModule(const EnvFollowerModule&) = delete;
    EnvFollowerModule& operator=(const EnvFollowerModule&) = delete;
    ~EnvFollowerModule() { freeBuffers(); }

    static constexpr int32_t kPortEnvelope = 3, kPortTrigger = 4, kPortInvertedTrigger = 5;
    static constexpr int32_t kSlotAudio = 1, kSlotControl = 2;
    static constexpr int32_t kInitCode = kFollowerCodeVoiceCount;
    static constexpr float kTimeUnitSeconds = 0.01f;  // the time cell counts 10 ms steps
    static constexpr float kInitialTime = 20.0f;
    static constexpr float kInitialThreshold = 0.5f;
    static constexpr float kHysteresisDb = 1.0f;
    // Samples beyond this (and infinities) are clamped and NaN reads as 0.
    static constexpr float kInputLimit = 1.0e6f;

    int32_t init(const FollowerSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers() { out_.free(); }
    void process();
    int32_t handleMessage(const FollowerSettings& s, int32_t localCode);

    SignalPort* getOutput(int32_t selector, int32_t voice);
    void releaseOutput(int32_t selector, int32_t voice);
    void bindInput(int32_t slot, const SignalPort* source, int32_t voice);
    void clearInput(int32_t slot, int32_t voice);

    // Runs while an output is taken or an audio input is patched.
    int32_t isActive() const { return out_.active || audioCount_ > 0; }
    int32_t isOutputConnected() const { return isActive(); }
    // The comparator state shown by the editor lamp.
    int32_t getGate() const { return gateState_; }

private:
    void computeSmoothing();
    void silenceAll();
    bool followsSilentVoice(int32_t v) const;
    void followVoice(int32_t v);
    bool compareVoice(int32_t v);
    void setAnyVoiceFlags(bool above);

    float sampleRate_ = 0;
    float time_ = kInitialTime;
    float smoothing_ = 1.0f;
    float lowerThreshold_ = 0;
    float upperThreshold_ = 0;
    int32_t mode_ = 0;
    int32_t audioCount_ = 0;
    int32_t controlCount_ = 0;
    int32_t triggerCount_ = 0;
    int32_t gateState_ = 0;
    int32_t ranFlag_[kVoiceSlots] = {};
    float level_[kVoiceSlots] = {};
};

}  // namespace ostinar
