// ostinar-host run as a process on the fixture plug-in; its WAV output is
// measured against what the fixture is defined to play.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "platform_test_support.h"

namespace ostinar {
namespace {

using test::ProcessResult;

// Starts the host program as a separate process and judges it from outside, by exit code, captured
// text and the files it leaves behind. The HostRun fixture supplies a fresh folder that serves
// both as the child's working directory and as the place path() points into, so a bare name on the
// command line and path() of that name mean the same file. A test writes its input files first,
// runs the host, asserts the exit code and then reads the WAV, because readWav throws when the
// file is absent. Rendered audio is compared with levels from fixtureRms, pitches from note
// numbers and exact frame positions.
bool exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// gtest builds a new HostRun for each test, so dir is a new folder per test. Several host() calls
// inside one test share it, which lets a later run read a file that an earlier run wrote.
struct HostRun : ::testing::Test {
    // The list is taken by value, so the insertion does not touch the caller's copy. The
    // executable has to come first because runProcess executes args[0], and the plug-in path
    // follows it. Captured output goes to fixed file names in dir that the next call overwrites,
    // so use the returned result rather than those files.
    ProcessResult host(std::vector<std::string> args) {
        args.insert(args.begin(), {OSTINAR_HOST_EXE, SINE_FIXTURE_SO});
        return test::runProcess(args, dir);
    }
    // Needed on the test's side because the change of directory happens in the child process
    // alone.
    std::string path(const std::string& name) const { return dir + "/" + name; }
    std::string dir = test::makeTempDir();
};

// The fixture plays gain * velocity / 127 at the note's pitch; gain 0.5 by default.
double fixtureRms(int velocity, double gain = 0.5) { return gain * velocity / 127.0 / std::sqrt(2.0); }

TEST_F(HostRun, NoteRendersA440HzToneOfTheExpectedLevelAndLength) {
    // The fields are note, velocity, start and length, the last two in seconds.
    const ProcessResult run = host({"--note", "69:100:0:1", "-o", "a.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("a.wav"), std::string::npos);
    const test::Wav wav = test::readWav(path("a.wav"));
    EXPECT_EQ(wav.rate, 44100);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_EQ(wav.left.size(), 88200u) << "2 seconds by default";
    // Frames 4410 to 39690 are 0.1 s to 0.9 s, well inside the one-second note, so neither its
    // start nor its end enters the measurement.
    EXPECT_NEAR(test::frequencyHz(wav.left, 44100, 4410, 39690), 440.0, 0.5);
    // fixtureRms(100) is 0.5 * 100 / 127 / sqrt(2), about 0.278.
    EXPECT_NEAR(test::rms(wav.left, 4410, 39690), fixtureRms(100), 0.002);
    EXPECT_NEAR(test::rms(wav.right, 4410, 39690), fixtureRms(100), 0.002);
    EXPECT_EQ(test::peak(wav.left, 44100, wav.left.size()), 0.0) << "the note ends at 1 s";
}

TEST_F(HostRun, RateChangesTheFileButNotThePitch) {
    // 0.5 s at 96000 Hz gives 48000 frames, and note 81 is an octave above 69, so 880 Hz. A
    // plug-in left at 44100 Hz while the file says 96000 would measure about 1916 Hz.
    const ProcessResult run =
        host({"--rate", "96000", "--seconds", "0.5", "--note", "81:127:0:0.5", "-o", "b.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const test::Wav wav = test::readWav(path("b.wav"));
    EXPECT_EQ(wav.rate, 96000);
    ASSERT_EQ(wav.left.size(), 48000u);
    EXPECT_NEAR(test::frequencyHz(wav.left, 96000, 1000, 47000), 880.0, 0.5);
}

TEST_F(HostRun, NoteOffsetsAreSampleAccurateForAnyBlockSize) {
    // 0.01234 s at 44100 Hz is frame 544; 0.3 s later the note ends at frame 13774.
    std::vector<std::vector<float>> renders;
    // The sizes put the note-on in different places: at offset 0 of a one-frame block, offset 44
    // of the sixth block of 100, offset 32 of the second block of 512, and offset 544 of the first
    // block of 4096.
    for (const char* block : {"1", "100", "512", "4096"}) {
        SCOPED_TRACE(block);
        const std::string out = std::string("block") + block + ".wav";
        const ProcessResult run =
            host({"--block", block, "--seconds", "0.5", "--note", "60:127:0.01234:0.3", "-o", out});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const test::Wav wav = test::readWav(path(out));
        // The sample at frame 544 must itself be non-zero, so the fixture's note may not begin
        // with an exact zero.
        EXPECT_EQ(test::firstAbove(wav.left, 1e-6), 544);
        EXPECT_EQ(test::peak(wav.left, 13774, wav.left.size()), 0.0);
        // The window is 74 frames of a 261.6 Hz tone whose period is about 168.6 frames. Wherever
        // the phase falls, that stretch reaches at least 0.97 of the 0.5 peak, so 0.45 is a sure
        // lower bound.
        EXPECT_GT(test::peak(wav.left, 13700, 13774), 0.45) << "still sounding up to the note-off";
        renders.push_back(wav.left);
    }
    // Exact comparison with the one-frame render, without tolerance: splitting the time
    // differently may not change a single sample value.
    for (std::size_t i = 1; i < renders.size(); ++i) EXPECT_EQ(renders[i], renders[0]);
}

TEST_F(HostRun, ChunkRoundTripsAndParamsApplyAfterIt) {
    // Both values differ from the defaults, -6.02 dB and 0.0 cent, so the next run can show them
    // only if the chunk carried them over.
    ProcessResult run = host({"--param", "0=0.25", "--param", "1=1", "--chunk-out", "state.bin", "--seconds",
                              "0.1", "-o", "x.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(exists(path("state.bin")));

    run = host({"--chunk-in", "state.bin", "--list-params"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A gain of 0.25 reads as 20 log10(0.25) = -12.04 dB.
    EXPECT_EQ(test::lines(run.out),
              (std::vector<std::string>{"0\tGain\t-12.04\tdB", "1\tTune\t100.0\tcent"}));

    // The order of application shows in the level: with the chunk applied last, gain would be 0.25
    // and the RMS about 0.177 instead of 0.707. Tune is not given again, so it has to survive from
    // the chunk.
    run = host({"--chunk-in", "state.bin", "--param", "0=1", "--note", "69:127:0:1", "--seconds", "1", "-o",
                "y.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const test::Wav wav = test::readWav(path("y.wav"));
    // Tune +100 cents from the chunk, gain 1 from the later --param.
    EXPECT_NEAR(test::frequencyHz(wav.left, 44100, 4410, 40000), 440.0 * std::pow(2.0, 1.0 / 12.0), 0.5);
    EXPECT_NEAR(test::rms(wav.left, 4410, 40000), fixtureRms(127, 1.0), 0.002);
}

TEST_F(HostRun, InfoAndListParamsDescribeThePluginWithoutRendering) {
    const ProcessResult run = host({"--info", "--list-params"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> out = test::lines(run.out);
    // Each entry must equal a whole output line, but the order of lines and any extra ones are
    // left open. The unique id is four characters packed with the first in the highest byte, so
    // 0x4F667853 is 'OfxS'; the flags are 0x10 replacing, 0x20 chunks and 0x100 synth.
    for (const char* expected :
         {"effect: Sine Fixture", "vendor: Corvane", "product: Ostinar test fixture", "vendor-version: 1000",
          "unique-id: 1332115539 'OfxS'", "params: 2", "inputs: 2", "outputs: 2",
          "flags: 0x130 replacing chunks synth", "can-do receiveVstMidiEvent: 1", "can-do offline: -1",
          "0\tGain\t-6.02\tdB", "1\tTune\t0.0\tcent"}) {
        EXPECT_NE(std::find(out.begin(), out.end(), expected), out.end()) << expected;
    }
    EXPECT_FALSE(exists(path("out.wav")));
}

TEST_F(HostRun, InputWavReachesThePluginInputs) {
    std::vector<float> left, right;
    // Half a second with different content per channel, a 1000 Hz sine on the left and a constant
    // on the right, so swapped or mixed channels fail the checks below.
    for (int i = 0; i < 22050; ++i) {
        left.push_back(0.25f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 1000.0 * i / 44100.0)));
        right.push_back(-0.125f);
    }
    test::writeStereoWav(path("in.wav"), left, right, 44100);
    ProcessResult run = host({"--input", "in.wav", "-o", "through.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const test::Wav wav = test::readWav(path("through.wav"));
    EXPECT_EQ(wav.rate, 44100) << "the input's rate when --rate is not given";
    // The render keeps its default 2 s though the input has 0.5 s; from frame 22050 on the plug-in
    // must be fed silence.
    ASSERT_EQ(wav.left.size(), 88200u);
    EXPECT_NEAR(test::frequencyHz(wav.left, 44100, 0, 22050), 1000.0, 0.5);
    EXPECT_NEAR(test::rms(wav.left, 0, 22050), 0.25 / std::sqrt(2.0), 0.001);
    EXPECT_NEAR(test::rms(wav.right, 0, 22050), 0.125, 1e-6);
    EXPECT_EQ(test::peak(wav.left, 22050, wav.left.size()), 0.0);

    // An explicit rate that differs from the input's is an error, not a request to resample, and
    // the message has to name the rate asked for.
    run = host({"--input", "in.wav", "--rate", "48000", "-o", "mismatch.wav"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("48000"), std::string::npos) << run.err;
}

// A one-track standard MIDI file: 480 ticks per quarter, the default 120 BPM,
// note 69 on at 0.5 s and off at 1.0 s.
void writeMidiFile(const std::string& file) {
    // Delta times carry seven bits per byte with the top bit set on all but the last: 0x83 0x60 is
    // 3 * 128 + 96 = 480 ticks, one quarter or 0.5 s.
    const std::vector<std::uint8_t> track = {0x83, 0x60, 0x90, 69,  100,  // delta 480: note on
                                             0x83, 0x60, 0x80, 69,  0,    // delta 480: note off
                                             0x00, 0xFF, 0x2F, 0x00};     // end of track
    // Header length 6, format 0, one track, and 0x01E0 = 480 ticks per quarter. Only the low byte
    // of the big-endian track length is filled, which suits these 14 bytes and would fail for a
    // track above 255.
    std::vector<std::uint8_t> data = {
        'M', 'T',  'h',  'd', 0,   0,   0,   6, 0, 0, 0,
        1,   0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, static_cast<std::uint8_t>(track.size())};
    data.insert(data.end(), track.begin(), track.end());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a host process opens the file.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

TEST_F(HostRun, MidiFilePlaysAtItsTimes) {
    writeMidiFile(path("song.mid"));
    // With blocks of 300 the note-on at frame 22050 falls at offset 150 inside a block, while the
    // note-off at 44100 falls exactly on a block boundary.
    const ProcessResult run = host({"--midi", "song.mid", "--block", "300", "-o", "song.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const test::Wav wav = test::readWav(path("song.wav"));
    ASSERT_EQ(wav.left.size(), 88200u) << "at least 2 s; the file ends at 1 s";
    EXPECT_EQ(test::firstAbove(wav.left, 1e-6), 22050);
    EXPECT_NEAR(test::frequencyHz(wav.left, 44100, 23000, 43000), 440.0, 0.5);
    EXPECT_NEAR(test::rms(wav.left, 23000, 43000), fixtureRms(100), 0.002);
    EXPECT_EQ(test::peak(wav.left, 44100, wav.left.size()), 0.0);
}

TEST_F(HostRun, BenchReportsTheRealtimeFactorLastAndWritesNothing) {
    const ProcessResult run = host({"--bench", "--seconds", "5", "--note", "60:100:0:4"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> out = test::lines(run.out);
    ASSERT_FALSE(out.empty());
    const std::string prefix = "realtime-factor: ";
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test.
    ASSERT_EQ(out.back().rfind(prefix, 0), 0u) << out.back();
    // The factor depends on the machine, so it need only be positive; stod throws, and so fails
    // the test, if no number follows the prefix.
    EXPECT_GT(std::stod(out.back().substr(prefix.size())), 0.0);
    EXPECT_FALSE(exists(path("out.wav")));
}

TEST_F(HostRun, ErrorsPrintOneLineAndFail) {
    // Written for the --input case below, which needs a file that exists but is not audio.
    writeMidiFile(path("song.mid"));
    // Full command lines rather than host() arguments, since some cases replace the plug-in or
    // leave it out. Bare names resolve in dir, where missing.mid and missing.bin do not exist.
    const std::vector<std::vector<std::string>> cases = {
        {OSTINAR_HOST_EXE, "/nonexistent/plugin.so"},
        {OSTINAR_HOST_EXE, NO_ENTRY_FIXTURE_SO},
        {OSTINAR_HOST_EXE, BAD_MAGIC_FIXTURE_SO},
        {OSTINAR_HOST_EXE},
        {OSTINAR_HOST_EXE, SINE_FIXTURE_SO, "--frobnicate"},
        {OSTINAR_HOST_EXE, SINE_FIXTURE_SO, "--note", "69:100:0"},
        {OSTINAR_HOST_EXE, SINE_FIXTURE_SO, "--note", "128:100:0:1"},
        {OSTINAR_HOST_EXE, SINE_FIXTURE_SO, "--note", "69:0:0:1"},
        {OSTINAR_HOST_EXE, SINE_FIXTURE_SO, "--note", "69:100:x:1"},
        {OSTINAR_HOST_EXE, SINE_FIXTURE_SO, "--block", "0"},
        {OSTINAR_HOST_EXE, SINE_FIXTURE_SO, "--rate"},
        {OSTINAR_HOST_EXE, SINE_FIXTURE_SO, "--param", "1"},
        {OSTINAR_HOST_EXE, SINE_FIXTURE_SO, "--midi", "missing.mid"},
        {OSTINAR_HOST_EXE, SINE_FIXTURE_SO, "--midi", SINE_FIXTURE_SO},
        {OSTINAR_HOST_EXE, SINE_FIXTURE_SO, "--chunk-in", "missing.bin"},
        {OSTINAR_HOST_EXE, SINE_FIXTURE_SO, "--input", "song.mid"},
        {OSTINAR_HOST_EXE, SINE_FIXTURE_SO, "-o", "/nonexistent/dir/out.wav"},
    };
    for (const auto& args : cases) {
        std::string joined;
        for (std::size_t i = 1; i < args.size(); ++i) joined += " " + args[i];
        SCOPED_TRACE(joined);
        const ProcessResult run = test::runProcess(args, dir);
        EXPECT_NE(run.exitCode, 0);
        const std::vector<std::string> err = test::lines(run.err);
        // The assertion guards the access to err[0]; when it fails, the whole test ends and the
        // remaining cases do not run.
        ASSERT_EQ(err.size(), 1u) << run.err;
        EXPECT_EQ(err[0].rfind("ostinar-host: ", 0), 0u) << err[0];
        EXPECT_EQ(run.out.find("wrote"), std::string::npos) << run.out;
    }
}

TEST_F(HostRun, HostileFilesAndTimesGiveOneErrorLineAndExitOne) {
    const std::string midi = MIDI_FILE_CORPUS;
    const std::string hostile = HOSTILE_FIXTURES;
    // No case gives --seconds, so the length has to follow from the events, and an event too far
    // out is an error. FarEventsPlayNothingWithinAGivenLength covers the same inputs with a fixed
    // length.
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--midi", midi + "/truncated-event.mid"}, "truncated event"},
        {{"--midi", midi + "/truncated-track.mid"}, "past the end of the file"},
        {{"--midi", midi + "/huge-track-length.mid"}, "past the end of the file"},
        {{"--midi", midi + "/far-event.mid"}, "longer than the longest render"},
        {{"--note", "60:100:1e9:1"}, "longer than the longest render"},
        {{"--note", "60:100:0:1e300"}, "longer than the longest render"},
        {{"--input", hostile + "/rate-1hz.wav"}, "sample rate 1 Hz"},
        {{"--input", hostile + "/rate-2ghz.wav"}, "sample rate 2000000000 Hz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ProcessResult run = host(c.args);
        // Exactly 1 matters: runProcess reports death by a signal as 128 plus its number, so a
        // crash cannot pass as a refusal.
        EXPECT_EQ(run.exitCode, 1);
        const std::vector<std::string> err = test::lines(run.err);
        ASSERT_EQ(err.size(), 1u) << run.err;
        EXPECT_NE(err[0].find(c.reason), std::string::npos) << err[0];
        EXPECT_FALSE(exists(path("out.wav")));
    }
}

TEST_F(HostRun, FarEventsPlayNothingWithinAGivenLength) {
    // With --seconds the length no longer depends on the events, so those beyond 0.5 s are
    // accepted and stay unheard. A start frame that wrapped round into the first 22050 frames
    // would show up as sound.
    const ProcessResult run = host({"--midi", std::string(MIDI_FILE_CORPUS) + "/far-event.mid", "--note",
                                    "60:100:1e9:1", "--seconds", "0.5", "-o", "far.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const test::Wav wav = test::readWav(path("far.wav"));
    ASSERT_EQ(wav.left.size(), 22050u);
    EXPECT_EQ(test::peak(wav.left, 0, wav.left.size()), 0.0);
}

TEST_F(HostRun, LargeMidiFileLoadsAndPlays) {
    // 400,000 events: note 69 on and off, one tick apart at 480 ticks per quarter.
    std::vector<std::uint8_t> track;
    // Each event takes four bytes: delta, status, note, velocity. One tick is 0.5 s / 480, about
    // 46 frames at 44100 Hz, so the song runs for some 417 s and the render covers just its first
    // 480 ticks.
    for (int i = 0; i < 200000; ++i) {
        const std::uint8_t pair[] = {1, 0x90, 69, 100, 1, 0x80, 69, 0};
        track.insert(track.end(), std::begin(pair), std::end(pair));
    }
    track.insert(track.end(), {0, 0xFF, 0x2F, 0});
    // 200000 * 8 + 4 = 1600004 bytes, or 0x00186A04, so the length field needs more than its low
    // byte here.
    const auto n = static_cast<std::uint32_t>(track.size());
    std::vector<std::uint8_t> data = {'M',
                                      'T',
                                      'h',
                                      'd',
                                      0,
                                      0,
                                      0,
                                      6,
                                      0,
                                      0,
                                      0,
                                      1,
                                      0x01,
                                      0xE0,
                                      'M',
                                      'T',
                                      'r',
                                      'k',
                                      static_cast<std::uint8_t>(n >> 24),
                                      static_cast<std::uint8_t>(n >> 16),
                                      static_cast<std::uint8_t>(n >> 8),
                                      static_cast<std::uint8_t>(n)};
    data.insert(data.end(), track.begin(), track.end());
    std::ofstream(path("large.mid"), std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    const ProcessResult run = host({"--midi", "large.mid", "--seconds", "0.5", "-o", "large.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const test::Wav wav = test::readWav(path("large.wav"));
    EXPECT_GT(test::peak(wav.left, 0, wav.left.size()), 0.0);
}

TEST_F(HostRun, InfoEscapesTheUniqueIdsUnprintableCharacters) {
    ::setenv("XDG_DATA_HOME", dir.c_str(), 1);  // the instrument reads its data folder when it opens
    // Runs the instrument itself instead of the fixture, hence no host(). The child inherits the
    // environment variable set above, so it has to be set before this call.
    const ProcessResult run = test::runProcess({OSTINAR_HOST_EXE, OSTINAR_SO, "--info"}, dir);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> out = test::lines(run.out);
    // 4928585 is 0x004B3449: a zero byte, then 'K', '4', 'I'. The zero byte is expected as the
    // four visible characters \x00.
    EXPECT_NE(std::find(out.begin(), out.end(), "unique-id: 4928585 '\\x00K4I'"), out.end()) << run.out;
}

}  // namespace
}  // namespace ostinar
