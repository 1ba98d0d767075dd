#pragma once
// What the editor reads of the engine's state: lamps, the sequencer step, the keyboard gates and the
// formant bands. The engine's owner publishes them (engine/render_gate.h); any thread reads them
// without ever holding up the render. The four values of a formant band always come from one
// publication: they are read under a sequence count and read again when a publication overlapped.
#include <atomic>
#include <cstdint>
#include <thread>

#include "engine/engine_constants.h"

namespace ostinar {

class EngineReadouts {
public:
    static constexpr int32_t kFormantBands = 4;

    struct FormantBand {
        float frequency = 0, gain = 0, width = 0;
    };

    // ---- Any thread ----
    int32_t takeLfoTick(int32_t lfo) { return lfoTick_[lfo].exchange(0, std::memory_order_relaxed); }
    int32_t followerGate(int32_t follower) const {
        return followerGate_[follower].load(std::memory_order_relaxed);
    }
    int32_t sequencerStep() const { return sequencerStep_.load(std::memory_order_relaxed); }
    int32_t keyboardGate(int32_t voice) const {
        return static_cast<int32_t>((keyboardGates_.load(std::memory_order_relaxed) >> voice) & 1u);
    }
    FormantBand formantBand(int32_t band) const {
        for (;;) {
            const uint32_t before = formantVersion_.load(std::memory_order_acquire);
            FormantBand b;
            b.frequency = formant_[band][0].load(std::memory_order_relaxed);
            b.gain = formant_[band][1].load(std::memory_order_relaxed);
            b.width = formant_[band][2].load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if ((before & 1u) == 0 && formantVersion_.load(std::memory_order_relaxed) == before) return b;
            std::this_thread::yield();
        }
    }

    // ---- The engine's owner ----
    void setLfoTick(int32_t lfo) { lfoTick_[lfo].store(1, std::memory_order_relaxed); }
    void setFollowerGate(int32_t follower, int32_t gate) {
        followerGate_[follower].store(gate, std::memory_order_relaxed);
    }
    void setSequencerStep(int32_t step) { sequencerStep_.store(step, std::memory_order_relaxed); }
    void setKeyboardGates(uint32_t gates) { keyboardGates_.store(gates, std::memory_order_relaxed); }
    void setFormantBands(const FormantBand (&bands)[kFormantBands]) {
        const uint32_t v = formantVersion_.load(std::memory_order_relaxed);
        formantVersion_.store(v + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        for (int32_t b = 0; b < kFormantBands; ++b) {
            formant_[b][0].store(bands[b].frequency, std::memory_order_relaxed);
            formant_[b][1].store(bands[b].gain, std::memory_order_relaxed);
            formant_[b][2].store(bands[b].width, std::memory_order_relaxed);
        }
        formantVersion_.store(v + 2, std::memory_order_release);
    }

private:
    std::atomic<int32_t> lfoTick_[kLfoCount] = {};
    std::atomic<int32_t> followerGate_[kFollowerCount] = {};
    std::atomic<int32_t> sequencerStep_{0};
    std::atomic<uint32_t> keyboardGates_{0};
    std::atomic<uint32_t> formantVersion_{0};
    std::atomic<float> formant_[kFormantBands][3] = {};
};

}  // namespace ostinar
