#pragma once
// The queue of MIDI events between processEvents and the render loop. The host
// hands its MIDI for a block before rendering that block; every event waits
// here with its frame offset, in arrival order, so the render can apply each
// one at the engine block where it falls: a controller or a bend sent after a
// note in the same block never acts before that note.
//
// A fixed ring inside the plug-in object: nothing is allocated, and the render
// empties it at the end of each callback. Both sides run on the host's audio
// thread. When it is full, the oldest waiting event is applied at once to make
// room: it acts early, but none is lost and none overtakes another.

#include <cstdint>

#include "plugin/midi_event.h"

namespace ostinar {

class MidiEventQueue {
public:
    // Far more events than a host hands over for one block.
    static constexpr uint32_t kCapacity = 1024;

    // Adds an event behind the waiting ones; on a full queue `apply` takes the
    // oldest first.
    template <typename Apply>
    void push(const MidiEvent& event, Apply&& apply) {
        if (tail_ - head_ >= kCapacity) apply(ring_[head_++ % kCapacity]);
        ring_[tail_++ % kCapacity] = event;
    }

    // Hands `apply` the events, in order, whose frame offset is at or before
    // `frame`; an event not yet due holds back the ones behind it.
    template <typename Apply>
    void applyDue(int32_t frame, Apply&& apply) {
        while (head_ != tail_ && ring_[head_ % kCapacity].deltaFrames <= frame) {
            const MidiEvent event = ring_[head_++ % kCapacity];
            apply(event);
        }
    }

    // Hands `apply` every waiting event, in order, whatever its offset.
    template <typename Apply>
    void applyAll(Apply&& apply) {
        while (head_ != tail_) {
            const MidiEvent event = ring_[head_++ % kCapacity];
            apply(event);
        }
    }

    bool empty() const noexcept { return head_ == tail_; }

    // Drops every waiting event.
    void clear() noexcept {
        head_ = 0;
        tail_ = 0;
    }

private:
    MidiEvent ring_[kCapacity] = {};
    uint32_t head_ = 0;  // next event to apply
    uint32_t tail_ = 0;  // next slot to write
};

}  // namespace ostinar
