#pragma once
// Envelope follower: per voice, the smoothed level of its audio input, and a comparator with a
// trigger and an inverted trigger output.
// Until its signal processing is wired in, taken outputs are silent and trigger outputs stay closed.
#include <cstdint>

#include "engine/modules/module_jacks.h"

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

class EnvFollowerModule {
public:
    static constexpr int32_t kPortEnvelope = 3, kPortTrigger = 4, kPortInvertedTrigger = 5;
    static constexpr int32_t kSlotAudio = 1, kSlotControl = 2;
    static constexpr int32_t kInitCode = 36;

    int32_t init(const FollowerSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const FollowerSettings& s, int32_t localCode);

    SignalPort* getOutput(int32_t selector, int32_t voice);
    void releaseOutput(int32_t selector, int32_t voice);
    void bindInput(int32_t slot, const SignalPort* source, int32_t voice);
    void clearInput(int32_t slot, int32_t voice);

    int32_t isActive() const { return out_.active; }
    int32_t connectionCount() const { return out_.connectionTotal; }
    int32_t voiceCount() const { return voices_.voices; }
    int32_t voiceState(int32_t v) const { return voices_.state[v]; }
    const SignalPort* port(int32_t selector, int32_t voice) const;
    const SignalPort* input(int32_t slot, int32_t voice) const;
    int32_t isOutputConnected() const { return out_.active; }
    // The comparator state shown by the editor lamp.
    int32_t getGate() const { return gateState_; }

private:
    static constexpr int32_t kOutputSelectors[3] = {3, 4, 5};
    static constexpr int32_t kInputSlots[2] = {1, 2};

    OutputBank<3> out_;
    InputBank<2> in_;
    VoiceStates voices_;
    FollowerSettings settings_;
    float sampleRate_ = 0;
    int32_t gateState_ = 0;
};

}  // namespace ostinar
