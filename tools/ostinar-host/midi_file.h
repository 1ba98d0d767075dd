// Standard MIDI files (formats 0, 1 and 2) read from memory. The file comes
// from the command line, so anything may be in it: every inconsistency ends
// in a MidiFileError naming it, never in a read outside the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace ostinar::host {

class MidiFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MidiFileEvent {
    double seconds;
    unsigned char bytes[3];  // status and up to two data bytes (unused ones 0)
};

struct MidiFileContents {
    // Channel messages of all tracks merged by time (at one time in track
    // order, then file order); meta and system-exclusive events are left out.
    std::vector<MidiFileEvent> events;
    // The time of the file's last event of any kind, end-of-track included.
    double endSeconds = 0.0;
};

// Times follow the tempo changes of every track (120 BPM until the first) for
// ticks per quarter note, or the frame rate for time-code divisions.
MidiFileContents parseMidiFile(const std::uint8_t* data, std::size_t size);

}  // namespace ostinar::host
