#include "tools/ostinar-host/timeline.h"

#include <smf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace ostinar::host {

namespace {

std::int64_t frameAt(double seconds, double rate) { return static_cast<std::int64_t>(std::llround(seconds * rate)); }

// The MIDI file library reports through the glib log; its complaints would
// add lines to our one-line error, so they are silenced while it reads.
void ignoreLog(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

int messageLength(unsigned char status) {
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
      return 2;
    default:
      return 3;
  }
}

}  // namespace

bool isNoteOff(const TimedMidi& event) {
  const int kind = event.bytes[0] & 0xF0;
  return kind == 0x80 || (kind == 0x90 && event.bytes[2] == 0);
}

std::vector<TimedMidi> notesToEvents(const std::vector<NoteSpec>& notes, double rate) {
  std::vector<TimedMidi> events;
  events.reserve(notes.size() * 2);
  for (const NoteSpec& note : notes) {
    const auto key = static_cast<unsigned char>(note.note);
    events.push_back({frameAt(note.startSeconds, rate), {0x90, key, static_cast<unsigned char>(note.velocity)}});
    events.push_back({frameAt(note.startSeconds + note.lengthSeconds, rate), {0x80, key, 0}});
  }
  return events;
}

std::vector<TimedMidi> readMidiFile(const std::string& path, double rate, double& endSeconds) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    throw std::runtime_error(path + ": no such file");
  }
  char magic[4] = {};
  std::ifstream(path, std::ios::binary).read(magic, sizeof magic);
  if (std::string(magic, sizeof magic) != "MThd") {
    throw std::runtime_error(path + ": not a standard MIDI file (no MThd header)");
  }
  const GLogFunc previous = g_log_set_default_handler(ignoreLog, nullptr);
  std::unique_ptr<smf_t, void (*)(smf_t*)> smf(smf_load(path.c_str()), smf_delete);
  g_log_set_default_handler(previous, nullptr);
  if (!smf) {
    throw std::runtime_error(path + ": not a readable standard MIDI file");
  }
  std::vector<TimedMidi> events;
  endSeconds = 0.0;
  while (smf_event_t* event = smf_get_next_event(smf.get())) {
    endSeconds = std::max(endSeconds, event->time_seconds);
    if (smf_event_is_metadata(event) || smf_event_is_sysex(event) || event->midi_buffer_length < 1) {
      continue;
    }
    const unsigned char status = event->midi_buffer[0];
    if (status < 0x80 || status >= 0xF0) {
      continue;
    }
    const int length = messageLength(status);
    if (event->midi_buffer_length < length) {
      continue;
    }
    TimedMidi timed{frameAt(event->time_seconds, rate), {status, 0, 0}};
    for (int i = 1; i < length; ++i) {
      timed.bytes[i] = event->midi_buffer[i] & 0x7F;
    }
    events.push_back(timed);
  }
  return events;
}

void sortTimeline(std::vector<TimedMidi>& events) {
  std::stable_sort(events.begin(), events.end(), [](const TimedMidi& a, const TimedMidi& b) {
    if (a.frame != b.frame) return a.frame < b.frame;
    return isNoteOff(a) && !isNoteOff(b);
  });
}

}  // namespace ostinar::host
