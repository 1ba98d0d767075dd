/*
 * Turns the bytes of a standard MIDI file into channel messages timed in seconds. parseMidiFile
 * reads the header and walks the chunks, and readTrack appends each track's events and tempo
 * changes, still in ticks, to two lists shared by all tracks. Ticks become seconds only after the
 * last track is read and both lists are sorted, because a tempo change in one track applies to the
 * others too. Reads go through a bounded reader, and malformed data ends in a MidiFileError.
 */
#include "tools/ostinar-host/midi_file.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ostinar::host {

namespace {

constexpr std::uint32_t kDefaultTempoMicros = 500000;  // 120 BPM
constexpr int kMetaEndOfTrack = 0x2F;
constexpr int kMetaTempo = 0x51;

// A bounded reader over one chunk's bytes.
class Bytes {
public:
    // Borrows the buffer without copying it, so the bytes must outlive the reader and the pointers
    // that take returns.
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool atEnd() const { return at_ >= size_; }
    std::size_t left() const { return size_ - at_; }
    // Leaves the position alone, which lets readTrack look at a byte before deciding whether it is
    // a status. The text only names the item in the error message.
    std::uint8_t peek(const char* what) const {
        if (atEnd()) throw MidiFileError(std::string("truncated ") + what);
        return data_[at_];
    }
    std::uint8_t byte(const char* what) {
        const std::uint8_t b = peek(what);
        ++at_;
        return b;
    }
    std::uint32_t bigEndian(int count, const char* what) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = (value << 8) | byte(what);
        return value;
    }
    // A variable-length quantity: at most four bytes of seven bits.
    std::uint32_t varLength(const char* what) {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t b = byte(what);
            // Seven bits per byte, highest group first: 81 48 gives 1 * 128 + 72 = 200. Four
            // groups make 28 bits, so the value cannot overflow.
            value = (value << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return value;
        }
        throw MidiFileError(std::string("variable-length number longer than four bytes in ") + what);
    }
    const std::uint8_t* take(std::size_t count, const char* what) {
        // Comparing with what is left, rather than adding to the position, keeps a huge count from
        // wrapping around.
        if (count > left()) throw MidiFileError(std::string("truncated ") + what);
        const std::uint8_t* p = data_ + at_;
        at_ += count;
        return p;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The tick counts from the start of the track, not from the previous event.
struct TickEvent {
    std::uint64_t tick;
    unsigned char bytes[3];
    bool channel;  // false: a meta or system-exclusive event (it only counts for the end time)
};

struct TempoChange {
    std::uint64_t tick;
    std::uint32_t microsPerQuarter;
};

// Program change and channel pressure carry one data byte, the other channel messages two: C5
// gives 1, 93 gives 2.
int dataByteCount(std::uint8_t status) {
    const int kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Decodes one track, up to its end-of-track event or the end of its bytes. The running status
// starts at 0, meaning none is in force.
void readTrack(Bytes track, std::vector<TickEvent>& events, std::vector<TempoChange>& tempos) {
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    while (!track.atEnd()) {
        tick += track.varLength("event time");
        std::uint8_t status = track.peek("event");
        if (status < 0x80) {
            if (running == 0) throw MidiFileError("data byte without a status byte");
            // The byte was only peeked at, so it is still there to be read as the first data byte.
            // After 90 3C 64, a later 3E 64 is another note-on.
            status = running;
        } else {
            track.byte("event");
        }
        if (status == 0xFF) {
            running = 0;
            const std::uint8_t type = track.byte("meta event");
            const std::uint32_t length = track.varLength("meta event");
            const std::uint8_t* body = track.take(length, "meta event");
            // Recorded although it is never played, so an end-of-track event after the last note
            // still extends the file's end time.
            events.push_back({tick, {status, type, 0}, false});
            // The length check guards the three bytes read below; 07 A1 20 gives 500000
            // microseconds per quarter note.
            if (type == kMetaTempo && length >= 3) {
                const std::uint32_t micros =
                    (std::uint32_t{body[0]} << 16) | (std::uint32_t{body[1]} << 8) | body[2];
                // A tempo of 0 would stop time: such a change is ignored.
                if (micros > 0) tempos.push_back({tick, micros});
            }
            if (type == kMetaEndOfTrack) return;
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            track.take(track.varLength("system-exclusive event"), "system-exclusive event");
            events.push_back({tick, {status, 0, 0}, false});
        } else if (status >= 0xF0) {
            throw MidiFileError("status byte " + std::to_string(status) + " has no place in a MIDI file");
        } else {
            running = status;
            TickEvent event{tick, {status, 0, 0}, true};
            for (int i = 1; i <= dataByteCount(status); ++i) event.bytes[i] = track.byte("event") & 0x7F;
            events.push_back(event);
        }
    }
}

}  // namespace

MidiFileContents parseMidiFile(const std::uint8_t* data, std::size_t size) {
    Bytes file(data, size);
    if (size < 4 || std::memcmp(data, "MThd", 4) != 0) {
        throw MidiFileError("not a standard MIDI file (no MThd header)");
    }
    file.take(4, "header");
    const std::uint32_t headerLength = file.bigEndian(4, "header");
    if (headerLength < 6) throw MidiFileError("header shorter than six bytes");
    // The header gets a reader of its own, so fields beyond the first six bytes are passed over.
    Bytes header(file.take(headerLength, "header"), headerLength);
    header.bigEndian(2, "header");  // the format changes nothing here: tracks are merged by time
    const std::uint32_t trackCount = header.bigEndian(2, "header");
    const std::uint32_t division = header.bigEndian(2, "header");

    double secondsPerTick = 0.0;  // time code: fixed; ticks per quarter: from the tempo
    double ticksPerQuarter = 0.0;
    if (division & 0x8000) {
        // The high byte is a negative frame rate. For E7 28 that is 25 frames of 40 ticks, or 1 ms
        // per tick. With the top bit set it cannot be zero; 29 stands for 29.97.
        const int framesPerSecond = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
        const int ticksPerFrame = static_cast<int>(division & 0xFF);
        if (ticksPerFrame == 0) throw MidiFileError("time division of 0 ticks per frame");
        const double rate = framesPerSecond == 29 ? 30000.0 / 1001.0 : framesPerSecond;
        secondsPerTick = 1.0 / (rate * ticksPerFrame);
    } else {
        if (division == 0) throw MidiFileError("time division of 0 ticks per quarter note");
        ticksPerQuarter = division;
    }

    std::vector<TickEvent> events;
    std::vector<TempoChange> tempos;
    // Only track chunks advance the count, so skipped chunks do not use up the number the header
    // announced.
    for (std::uint32_t read = 0; read < trackCount;) {
        if (file.atEnd()) {
            throw MidiFileError("truncated file: " + std::to_string(read) + " of " +
                                std::to_string(trackCount) + " tracks");
        }
        const std::uint8_t* id = file.take(4, "chunk header");
        const std::uint32_t length = file.bigEndian(4, "chunk header");
        if (length > file.left()) {
            throw MidiFileError("chunk of " + std::to_string(length) +
                                " bytes runs past the end of the file");
        }
        const std::uint8_t* body = file.take(length, "chunk");
        // Chunks of other kinds are skipped, as the format asks.
        if (std::memcmp(id, "MTrk", 4) != 0) continue;
        readTrack(Bytes(body, length), events, tempos);
        ++read;
    }

    // Track order, then file order, at one tick.
    std::stable_sort(events.begin(), events.end(),
                     [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });

    MidiFileContents contents;
    contents.events.reserve(events.size());
    std::size_t nextTempo = 0;
    std::uint64_t segmentTick = 0;
    double segmentSeconds = 0.0;
    double tickSeconds = secondsPerTick > 0.0 ? secondsPerTick : kDefaultTempoMicros * 1e-6 / ticksPerQuarter;
    for (const TickEvent& event : events) {
        if (secondsPerTick == 0.0) {
            while (nextTempo < tempos.size() && tempos[nextTempo].tick <= event.tick) {
                // Closes the stretch at the old tempo before switching. At 480 ticks per quarter,
                // tick 960 falls at 1 s under the default tempo; if 250000 microseconds applies
                // from there, tick 1440 falls at 1.25 s. Of several changes at one tick, the last
                // stays in force.
                segmentSeconds += static_cast<double>(tempos[nextTempo].tick - segmentTick) * tickSeconds;
                segmentTick = tempos[nextTempo].tick;
                tickSeconds = tempos[nextTempo].microsPerQuarter * 1e-6 / ticksPerQuarter;
                ++nextTempo;
            }
        }
        const double seconds = segmentSeconds + static_cast<double>(event.tick - segmentTick) * tickSeconds;
        contents.endSeconds = std::max(contents.endSeconds, seconds);
        // Meta and system-exclusive events have done their part in the end time and go no further.
        if (event.channel)
            contents.events.push_back({seconds, {event.bytes[0], event.bytes[1], event.bytes[2]}});
    }
    return contents;
}

}  // namespace ostinar::host
