// The MIDI file reader on the committed files: times through tempo changes
// and time-code divisions, running status, and every damaged file refused
// with its reason.
#include "tools/ostinar-host/midi_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ostinar::host {
namespace {

// Reads MIDI files and checks the events, their times in seconds and the reasons for refusal.
// Valid files come from the corpus folder through corpusFile(), while small damaged ones are
// written out as bytes in the test. Both go through parse(), and expectEvents() compares the
// result with a list of times and message bytes.
std::vector<std::uint8_t> corpusFile(const std::string& name) {
    std::ifstream in(std::string(MIDI_FILE_CORPUS) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

MidiFileContents parse(const std::vector<std::uint8_t>& bytes) {
    return parseMidiFile(bytes.data(), bytes.size());
}

// The bytes may be fewer than three; expectEvents() then requires the unused places of the event
// to be 0.
struct Expected {
    double seconds;
    std::vector<int> bytes;
};

void expectEvents(const MidiFileContents& got, const std::vector<Expected>& expected) {
    // A different count ends this helper at once, so the loop does not read past the shorter list.
    ASSERT_EQ(got.events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got.events[i].seconds, expected[i].seconds, 1e-9);
        for (std::size_t b = 0; b < 3; ++b) {
            EXPECT_EQ(got.events[i].bytes[b], b < expected[i].bytes.size() ? expected[i].bytes[b] : 0);
        }
    }
}

TEST(MidiFile, TempoChangesOfAnyTrackTimeTheEventsOfAllTracks) {
    // 96 ticks per quarter; 120 BPM, then 240 BPM from tick 192 (set in the first track).
    const MidiFileContents file = parse(corpusFile("tempo-changes.mid"));
    // At 120 BPM a quarter lasts 0.5 s, so tick 96 falls at 0.5 s and the tempo change at 1.0 s.
    // From there a quarter lasts 0.25 s, which puts tick 288 at 1.25 s.
    expectEvents(file, {{0.0, {0xC0, 2}},
                        {0.0, {0x90, 60, 100}},
                        {0.5, {0x90, 62, 100}},  // running status
                        {1.25, {0x90, 60, 0}},
                        {1.25, {0xE0, 127, 127}},
                        {1.25, {0xB0, 1, 64}}});
    EXPECT_NEAR(file.endSeconds, 1.25, 1e-9);
}

TEST(MidiFile, TimeCodeDivisionCountsTicksPerFrame) {
    // 25 frames of 40 ticks each second.
    const MidiFileContents file = parse(corpusFile("time-code.mid"));
    // That makes 1,000 ticks a second with no tempo involved, so tick 1000 is at 1.0 s.
    expectEvents(file, {{1.0, {0x90, 64, 100}}, {2.0, {0x80, 64, 0}}});
    EXPECT_NEAR(file.endSeconds, 2.0, 1e-9);
}

TEST(MidiFile, DamagedFilesAreRefusedWithTheirReason) {
    // Each handwritten case has one fault: a division of 0, a header length of 2, two tracks
    // announced but one present, a data byte 0x40 with no status before it, the status 0xF3, a
    // delta time with four continuation bytes, and a wrong file mark.
    const struct {
        std::vector<std::uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {corpusFile("truncated-event.mid"), "truncated event"},
        {corpusFile("truncated-track.mid"), "past the end"},
        {corpusFile("huge-track-length.mid"), "past the end"},
        {{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0}, "0 ticks per quarter"},
        {{'M', 'T', 'h', 'd', 0, 0, 0, 2, 0, 0}, "shorter than six"},
        {{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 2, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 0},
         "1 of 2 tracks"},
        {{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 2, 0, 0x40},
         "without a status"},
        {{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 2, 0, 0xF3},
         "no place"},
        {{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0,    0,    0,    1,    0, 96,
          'M', 'T', 'r', 'k', 0, 0, 0, 5, 0x80, 0x80, 0x80, 0x80, 0},
         "longer than four"},
        {{'R', 'I', 'F', 'F'}, "no MThd"},
    };
    for (const auto& c : cases) {
        try {
            parse(c.bytes);
            // Reached only if parse() did not throw, which means that a damaged file was accepted.
            ADD_FAILURE() << "accepted; expected: " << c.reason;
        } catch (const MidiFileError& error) {
            // The reason is searched for within the message, so the reader may add details around
            // it.
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

TEST(MidiFile, EventPastAnyRenderKeepsItsTime) {
    // Delta 0x0FFFFFFF ticks at 480 per quarter and 120 BPM.
    const MidiFileContents file = parse(corpusFile("far-event.mid"));
    ASSERT_EQ(file.events.size(), 1u);
    // 480 ticks per quarter at two quarters a second make 960 ticks a second, so the event lies at
    // about 279,620 s, more than 77 hours in. The delta is the largest that four bytes of 7 bits
    // can hold.
    EXPECT_NEAR(file.events[0].seconds, 268435455.0 / 960.0, 1e-6);
}

}  // namespace
}  // namespace ostinar::host
