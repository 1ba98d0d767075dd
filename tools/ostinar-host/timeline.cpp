/*
 * Turns notes and MIDI files into events placed by frame number. Both sources go through frameAt,
 * so equal times land on equal frames whichever source they come from. notesToEvents returns its
 * pairs note by note, not by time, so its list needs sortTimeline before it is in playing order.
 */
#include "tools/ostinar-host/timeline.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/ostinar-host/audio_files.h"
#include "tools/ostinar-host/midi_file.h"

namespace ostinar::host {

namespace {

// Times past the longest render all land beyond its end, where they are
// never played; the cut keeps the frame number a number.
std::int64_t frameAt(double seconds, double rate) {
    // At 44100 Hz, 0.5 s is frame 22050, and 7200 s is first cut to 3601 s.
    return static_cast<std::int64_t>(std::llround(std::min(seconds, kMaxSeconds + 1.0) * rate));
}

}  // namespace

// The mask drops the channel, so 0x93 with velocity 0 is a note-off just as 0x83 is.
bool isNoteOff(const TimedMidi& event) {
    const int kind = event.bytes[0] & 0xF0;
    return kind == 0x80 || (kind == 0x90 && event.bytes[2] == 0);
}

std::vector<TimedMidi> notesToEvents(const std::vector<NoteSpec>& notes, double rate) {
    std::vector<TimedMidi> events;
    events.reserve(notes.size() * 2);
    for (const NoteSpec& note : notes) {
        const auto key = static_cast<unsigned char>(note.note);
        events.push_back(
            {frameAt(note.startSeconds, rate), {0x90, key, static_cast<unsigned char>(note.velocity)}});
        events.push_back({frameAt(note.startSeconds + note.lengthSeconds, rate), {0x80, key, 0}});
    }
    return events;
}

std::vector<TimedMidi> readMidiFile(const std::string& path, double rate, double& endSeconds) {
    const std::vector<std::uint8_t> bytes = readBinaryFile(path);
    MidiFileContents contents;
    try {
        contents = parseMidiFile(bytes.data(), bytes.size());
    } catch (const MidiFileError& error) {
        // The parser sees only bytes, so the path is added here.
        throw std::runtime_error(path + ": " + error.what());
    }
    std::vector<TimedMidi> events;
    events.reserve(contents.events.size());
    for (const MidiFileEvent& event : contents.events) {
        events.push_back({frameAt(event.seconds, rate), {event.bytes[0], event.bytes[1], event.bytes[2]}});
    }
    // Stays in seconds, without frameAt's cut, and is set only when parsing succeeded.
    endSeconds = contents.endSeconds;
    return events;
}

// A note-on, a note-off and a program change at one frame come out in the reverse order.
void sortTimeline(std::vector<TimedMidi>& events) {
    // The plug-in takes events in the order they are handed over.
    const auto rank = [](const TimedMidi& e) {
        if ((e.bytes[0] & 0xF0) == 0xC0) return 0;
        return isNoteOff(e) ? 1 : 2;
    };
    std::stable_sort(events.begin(), events.end(), [&](const TimedMidi& a, const TimedMidi& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        return rank(a) < rank(b);
    });
}

}  // namespace ostinar::host
