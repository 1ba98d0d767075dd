#pragma once
// Dual trigger delay: per voice slot, each output is a gate that opens a set time after its
// source's gate opened and closes as soon as that gate closes. The mode decides where output 2
// takes its trigger from: input 2 (separate), input 1 with its own delay (parallel), or the
// opening of output 1 (series).
//
// Delays are counted in whole blocks: a delayed gate opens in the (delay + 1)-th consecutive block
// of its source's gate, so a delay of 0 opens in the same block. The times arrive in milliseconds
// and become blocks at the current rate, delay = round(time x sampleRate / (1000 x blockSize)),
// recomputed when the rate changes.
#include <cstdint>

#include "engine/modules/module_jacks.h"

namespace ostinar {

struct TriggerDelaySettings {
    int32_t voiceCount = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    int32_t unread1 = 0;
    int32_t unread2 = 0;
    float time1 = 0;  // ms
    float time2 = 0;  // ms
    int32_t mode = 0;
};

// Module-local command codes.
inline constexpr int32_t kTriggerDelayCodeVoiceCount = 128;  // voices <- settings.voiceCount
inline constexpr int32_t kTriggerDelayCodeSettings = 130;    // time1, time2, mode

// Where output 2 takes its trigger from.
enum TriggerDelayMode : int32_t {
    kTriggerDelaySeparate = 0,
    kTriggerDelayParallel = 1,
    kTriggerDelaySeries = 2,
};

class TriggerDelayModule {
public:
    TriggerDelayModule() = default;
    TriggerDelayModule(const TriggerDelayModule&) = delete;
    TriggerDelayModule& operator=(const TriggerDelayModule&) = delete;
    ~TriggerDelayModule() { freeBuffers(); }

    static constexpr int32_t kInitCode = kTriggerDelayCodeVoiceCount;
    static constexpr int32_t kOutput1 = 1, kOutput2 = 2;
    static constexpr int32_t kInput1 = 1, kInput2 = 2;

    // 0, or 1 after freeing everything when an allocation fails.
    int32_t init(const TriggerDelaySettings& config, int32_t code, int32_t sampleRate);
    // Keeps both times in milliseconds: the delays in blocks are recomputed at the new rate.
    void setSampleRate(float sr);
    void freeBuffers();
    // Runs every block; while no output is taken it only clears the counters.
    void process();
    int32_t handleMessage(const TriggerDelaySettings& s, int32_t localCode);

    SignalPort* getOutput(int32_t selector, int32_t voice);
    // Both outputs share one count, so releasing takes no selector.
    void releaseOutput(int32_t voice);
    void bindInput(int32_t slot, const SignalPort* source, int32_t voice);
    void clearInput(int32_t slot, int32_t voice);

    int32_t isActive() const { return out_.active; }
    int32_t connectionCount() const { return out_.connectionTotal; }
    int32_t delayBlocks(int32_t output) const { return delayBlocks_[output - 1]; }
    const SignalPort& port(int32_t output, int32_t voice) const { return out_.ports[output - 1][voice]; }
    const SignalPort* input(int32_t slot, int32_t voice) const { return in_.slots[slot - 1][voice]; }

private:
    void computeDelays();
    // One counter step towards a delayed gate: counts while the source's gate is on, clears when
    // it is off; the result is the delayed gate. An absent source holds the output off and the
    // counter where it was.
    static int32_t countTowards(const GateRecord* source, int32_t& counter, int32_t delay);
    static int32_t advance(int32_t& counter, int32_t delay);

    OutputBank<2> out_;
    InputBank<2> in_;
    VoiceStates voices_;
    float sampleRate_ = 0;
    float time_[2] = {};
    int32_t delayBlocks_[2] = {};
    int32_t mode_ = kTriggerDelaySeparate;
    int32_t counter_[2][kVoiceSlots] = {};
};

}  // namespace ostinar
