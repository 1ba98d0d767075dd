#pragma once
// Dual trigger delay: per voice, each trigger input re-appears on its output after its own delay.
// Until its timing is wired in, both outputs stay closed.
#include <cstdint>

#include "engine/modules/module_jacks.h"

namespace ostinar {

struct TriggerDelaySettings {
    int32_t voiceCount = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    int32_t unread1 = 0;
    int32_t unread2 = 0;
    float time1 = 0;
    float time2 = 0;
    int32_t mode = 0;
};

class TriggerDelayModule {
public:
    static constexpr int32_t kInitCode = 128;
    static constexpr int32_t kOutput1 = 1, kOutput2 = 2;
    static constexpr int32_t kInput1 = 1, kInput2 = 2;

    int32_t init(const TriggerDelaySettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const TriggerDelaySettings& s, int32_t localCode);

    SignalPort* getOutput(int32_t selector, int32_t voice);
    // Both outputs share one count, so releasing takes no selector.
    void releaseOutput(int32_t voice);
    void bindInput(int32_t slot, const SignalPort* source, int32_t voice);
    void clearInput(int32_t slot, int32_t voice);

    int32_t isActive() const { return out_.active; }
    int32_t connectionCount() const { return out_.connectionTotal; }
    const SignalPort& port(int32_t output, int32_t voice) const { return out_.ports[output - 1][voice]; }
    const SignalPort* input(int32_t slot, int32_t voice) const { return in_.slots[slot - 1][voice]; }

private:
    OutputBank<2> out_;
    InputBank<2> in_;
    VoiceStates voices_;
    float sampleRate_ = 0;
    float time_[2] = {};
    int32_t delayBlocks_[2] = {};
    int32_t mode_ = 0;
};

}  // namespace ostinar
