#pragma once
// The jack side most modules share: outputs and inputs addressed by the selectors the router
// passes, per-voice states, and the block geometry taken from the engine's settings at init.
// A module derives from it (no virtual calls) and adds its own settings, state and processing.
#include <cstdint>

#include "engine/modules/module_jacks.h"

namespace ostinar {

// Block geometry of a module prepared outside the engine (init with another code).
inline constexpr int32_t kOwnHistoryLength = 12;

template <int kOutputs, int kInputs, const int32_t (&kOutputSelectors)[kOutputs],
          const int32_t (&kInputSlots)[kInputs]>
class SelectorJacks {
public:
    SignalPort* getOutput(int32_t selector, int32_t voice) {
        const int o = selectorIndex(kOutputSelectors, selector);
        return o < 0 ? nullptr : out_.take(o, voice);
    }
    void releaseOutput(int32_t selector, int32_t voice) {
        const int o = selectorIndex(kOutputSelectors, selector);
        if (o >= 0) out_.drop(o, voice);
    }
    void bindInput(int32_t slot, const SignalPort* source, int32_t voice) {
        const int i = selectorIndex(kInputSlots, slot);
        if (i >= 0) in_.bind(i, source, voice);
    }
    void clearInput(int32_t slot, int32_t voice) {
        const int i = selectorIndex(kInputSlots, slot);
        if (i >= 0) in_.clear(i, voice);
    }

    int32_t isActive() const { return out_.active; }
    int32_t connectionCount() const { return out_.connectionTotal; }
    int32_t voiceCount() const { return voices_.voices; }
    int32_t voiceState(int32_t v) const { return voices_.state[v]; }
    const SignalPort* port(int32_t selector, int32_t voice) const {
        const int o = selectorIndex(kOutputSelectors, selector);
        return o < 0 ? nullptr : &out_.ports[o][voice];
    }
    const SignalPort* input(int32_t slot, int32_t voice) const {
        const int i = selectorIndex(kInputSlots, slot);
        return i < 0 ? nullptr : in_.slots[i][voice];
    }

protected:
    // Voices and geometry from the engine's settings block when `engineConfig`, otherwise one
    // voice, 44 samples and 12 of history; inputs cleared, output buffers allocated.
    template <typename Settings>
    int32_t initJacks(const PortSpec (&specs)[kOutputs], const Settings& config, bool engineConfig) {
        voices_.reset(engineConfig ? config.voiceCount : 1);
        in_.clearAll();
        return out_.allocate(specs, engineConfig ? config.history : kOwnHistoryLength,
                             engineConfig ? config.blockSize : kBlockSize);
    }

    OutputBank<kOutputs> out_;
    InputBank<kInputs> in_;
    VoiceStates voices_;
};

}  // namespace ostinar
