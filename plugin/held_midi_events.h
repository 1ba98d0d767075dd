#pragma once
// MIDI events that arrive while a program change is loading. The load runs on
// the program-change worker; every event after the program change must land on
// the loaded preset, so from the program change on the events wait here, in
// arrival order, and are handled as if they had just arrived once the load has
// landed. They then take effect at their recorded frame offsets within the
// first block after the load, as events sent while the render is held off do.
//
// A fixed ring inside the plug-in object, used by the host's audio thread only:
// nothing is allocated. When it is full the newest events are dropped.

#include <cstdint>

#include "plugin/midi_event.h"

namespace ostinar {

class HeldMidiEvents {
public:
    static constexpr uint32_t kCapacity = 1024;

    // From a program change on, events wait until release().
    void hold() noexcept { holding_ = true; }
    bool isHolding() const noexcept { return holding_; }

    void push(const MidiEvent& event) noexcept {
        if (head_ - tail_ >= kCapacity) return;
        ring_[head_ % kCapacity] = event;
        ++head_;
    }

    // Hands the waiting events to `handle` in order. Handling one may start a new
    // hold (a later program change): the events behind it keep waiting.
    template <typename Handle>
    void release(Handle&& handle) {
        holding_ = false;
        while (!holding_ && tail_ != head_) {
            const MidiEvent event = ring_[tail_ % kCapacity];
            ++tail_;
            handle(event);
        }
    }

private:
    MidiEvent ring_[kCapacity] = {};
    uint32_t head_ = 0;
    uint32_t tail_ = 0;
    bool holding_ = false;
};

}  // namespace ostinar
