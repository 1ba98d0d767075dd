#pragma once
// The queue of note events between processEvents and the render loop. The host
// hands its MIDI for a block before rendering that block; notes (and the
// all-notes-off controllers) wait here with their frame offsets so the render
// can play each one at the engine block where it falls.
//
// Fixed arrays inside the plug-in object: nothing is allocated, and the render
// empties it by resetting the count. Both sides run on the host's audio thread.

#include <cstdint>

namespace ostinar {

struct MidiEventQueue {
    static constexpr int kCapacity = 128;
    // Entries applied per drain; later events of the same block all land in the
    // last slot, which is never applied.
    static constexpr int kApplied = kCapacity - 1;
    // The note of an entry that releases every note.
    static constexpr int kAllNotes = -1;

    int note[kCapacity] = {};
    int velocity[kCapacity] = {};  // 0 is a note off
    int channel[kCapacity] = {};
    int deltaFrames[kCapacity] = {};
    int count = 0;
    int readIndex = 0;

    void push(int noteNumber, int noteVelocity, int midiChannel, int frameOffset) noexcept {
        note[count] = noteNumber;
        velocity[count] = noteVelocity;
        channel[count] = midiChannel;
        deltaFrames[count] = frameOffset;
        if (++count >= kCapacity) count = kApplied;
    }

    // Calls play(note, velocity, channel) for the entries, in order, whose frame
    // offset is at or before `frame`; an entry not yet due holds back the ones
    // behind it.
    template <typename Play>
    void applyDue(int frame, Play&& play) {
        while (readIndex < count && deltaFrames[readIndex] <= frame) {
            const int i = readIndex++;
            play(note[i], velocity[i], channel[i]);
        }
    }

    // Drops every entry, applied or not.
    void clear() noexcept {
        count = 0;
        readIndex = 0;
    }
};

}  // namespace ostinar
