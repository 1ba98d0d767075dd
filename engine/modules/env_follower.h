#pragma once
// Envelope follower: per voice, the smoothed level of its audio input, and a comparator with a
// trigger and an inverted trigger output.
// Until its signal processing is wired in, taken outputs are silent and trigger outputs stay closed.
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

// Selectors of the outputs (in port order) and of the input slots, as the router passes them.
inline constexpr int32_t kEnvFollowerOutputSelectors[3] = {3, 4, 5};
inline constexpr int32_t kEnvFollowerInputSlots[2] = {1, 2};

class EnvFollowerModule : public SelectorJacks<3, 2, kEnvFollowerOutputSelectors, kEnvFollowerInputSlots> {
public:
    static constexpr int32_t kPortEnvelope = 3, kPortTrigger = 4, kPortInvertedTrigger = 5;
    static constexpr int32_t kSlotAudio = 1, kSlotControl = 2;
    static constexpr int32_t kInitCode = 36;

    int32_t init(const FollowerSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr) { sampleRate_ = sr; }
    void freeBuffers() { out_.free(); }
    void process();
    int32_t handleMessage(const FollowerSettings& s, int32_t localCode);

    int32_t isOutputConnected() const { return out_.active; }
    // The comparator state shown by the editor lamp.
    int32_t getGate() const { return gateState_; }

private:
    FollowerSettings settings_;
    float sampleRate_ = 0;
    int32_t gateState_ = 0;
};

}  // namespace ostinar
