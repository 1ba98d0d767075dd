// MIDI events placed on the render's frame timeline.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ostinar-host/options.h"

namespace ostinar::host {

struct TimedMidi {
    std::int64_t frame;
    unsigned char bytes[3];
};

// A note-on/off pair per note, at the frames nearest to its times.
std::vector<TimedMidi> notesToEvents(const std::vector<NoteSpec>& notes, double rate);

// Channel messages of a standard MIDI file, all tracks merged by time;
// meta events and system-exclusive messages are left out. `endSeconds`
// receives the time of the file's last event. Throws std::runtime_error.
std::vector<TimedMidi> readMidiFile(const std::string& path, double rate, double& endSeconds);

// Time order; at one frame program changes come first, so the notes there
// play the sound chosen, then note-offs, so a note ending where the same note
// starts again is retriggered, not cut. Otherwise stable.
void sortTimeline(std::vector<TimedMidi>& events);

bool isNoteOff(const TimedMidi& event);

}  // namespace ostinar::host
