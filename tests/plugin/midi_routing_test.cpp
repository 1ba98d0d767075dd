// MIDI through the exported entry: the channel setting, all-notes-off, the
// sustain pedal, pitch bend measured on the output, and MIDI start and stop.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "audio_host_rig.h"

namespace ostinar::test {
namespace {

constexpr std::size_t kMidiChannelOffset = 3384;
constexpr long kTenthSecond = 4410;
constexpr double kSilent = 1e-6;
constexpr double kSounding = 0.05;

class MidiRouting : public AudioHostRig {
protected:
    void setMidiChannel(float channel) {
        std::vector<std::uint8_t> chunk = plugin->getChunk();
        ASSERT_GE(chunk.size(), kMidiChannelOffset + sizeof(float));
        std::memcpy(chunk.data() + kMidiChannelOffset, &channel, sizeof channel);
        plugin->setChunk(chunk);
    }
    // Level over the last 0.1 s of `seconds` rendered after the events.
    double levelAfter(const std::vector<MidiAt>& events, double seconds = 0.3) {
        const long frames = static_cast<long>(seconds * kRate);
        const std::vector<float> out = render(frames, 512, events);
        return rms(out, static_cast<std::size_t>(frames - kTenthSecond));
    }
};

TEST_F(MidiRouting, TheMidiChannelSettingFiltersNotes) {
    struct Case {
        float setting;
        unsigned char status;
        bool sounds;
    };
    for (const Case& c :
         {Case{3, 0x90, false}, Case{3, 0x92, true}, Case{3, 0x9F, false}, Case{16, 0x9F, true},
          Case{0, 0x90, true}, Case{0, 0x95, true}, Case{-1, 0x9A, true}}) {
        SCOPED_TRACE(::testing::Message() << "setting " << c.setting << " status " << int(c.status));
        setMidiChannel(c.setting);
        const double level = levelAfter({{0, c.status, 69, 100}});
        if (c.sounds) {
            EXPECT_GT(level, kSounding);
        } else {
            EXPECT_LT(level, kSilent);
        }
        // Note off on every channel, then let the release finish.
        std::vector<MidiAt> offs;
        for (int ch = 0; ch < 16; ++ch) offs.push_back({0, static_cast<unsigned char>(0x80 | ch), 69, 0});
        setMidiChannel(0);
        EXPECT_LT(levelAfter(offs), kSilent);
    }
}

TEST_F(MidiRouting, LaterEventsOfTheRightChannelStillPlayAfterFilteredOnes) {
    setMidiChannel(3);
    EXPECT_GT(levelAfter({{0, 0x90, 60, 100}, {10, 0x91, 62, 100}, {20, 0x92, 64, 100}}), kSounding);
}

TEST_F(MidiRouting, AllNotesOffControllersReleaseEveryHeldNote) {
    for (unsigned char controller : {123, 124, 125, 126, 127}) {
        SCOPED_TRACE(int(controller));
        EXPECT_GT(
            levelAfter({{0, 0x90, 60, 100}, {0, 0x90, 64, 100}, {0, 0x90, 67, 100}, {0, 0x90, 21, 100}}),
            kSounding);
        EXPECT_LT(levelAfter({{100, 0xB0, controller, 0}}), kSilent);
    }
}

// A key struck again before it was let go (two notes of one pitch overlapping in a sequencer)
// leaves a second entry on the mono note stack: all notes off ends it whatever the stack holds,
// and so do as many note-offs as there were note-ons.
TEST_F(MidiRouting, ARepeatedKeyEndsByAllNotesOffOrItsNoteOffsInEveryVoiceMode) {
    constexpr VstInt32 kPlayMode = 381;
    struct Mode {
        const char* name;
        float value;
    };
    struct Ending {
        const char* name;
        std::vector<MidiAt> events;
    };
    const Ending endings[] = {
        {"all notes off", {{0, 0xB0, 123, 0}}},
        {"two note-offs", {{0, 0x80, 60, 0}, {10, 0x80, 60, 0}}},
    };
    for (const Mode& mode : {Mode{"mono", 0.0f}, Mode{"unison", 0.5f}, Mode{"poly", 1.0f}}) {
        for (const Ending& ending : endings) {
            SCOPED_TRACE(::testing::Message() << mode.name << ", " << ending.name);
            plugin->setParameter(kPlayMode, mode.value);
            EXPECT_GT(levelAfter({{0, 0x90, 60, 100}, {100, 0x90, 60, 100}}), kSounding);
            EXPECT_LT(levelAfter(ending.events), kSilent);
            // A fresh note afterwards plays and ends as usual.
            EXPECT_GT(levelAfter({{0, 0x90, 64, 100}}), kSounding);
            EXPECT_LT(levelAfter({{0, 0x80, 64, 0}}), kSilent);
        }
    }
}

TEST_F(MidiRouting, NoteOnWithVelocityZeroReleasesTheNote) {
    EXPECT_GT(levelAfter({{0, 0x90, 69, 100}}), kSounding);
    EXPECT_LT(levelAfter({{0, 0x90, 69, 0}}), kSilent);
}

TEST_F(MidiRouting, SustainHoldsReleasedNotesUntilThePedalGoesUp) {
    struct Case {
        unsigned char down, up;
    };
    for (const Case& c : {Case{127, 0}, Case{64, 63}}) {
        SCOPED_TRACE(int(c.down));
        EXPECT_GT(levelAfter({{0, 0xB0, 64, c.down}, {10, 0x90, 69, 100}}), kSounding);
        EXPECT_GT(levelAfter({{0, 0x80, 69, 0}}, 1.0), kSounding);
        EXPECT_LT(levelAfter({{0, 0xB0, 64, c.up}}), kSilent);
    }
    // All-notes-off under the pedal releases the keys; the pedal still holds them.
    EXPECT_GT(levelAfter({{0, 0xB0, 64, 127}, {10, 0x90, 69, 100}, {20, 0xB0, 123, 0}}), kSounding);
    EXPECT_LT(levelAfter({{0, 0xB0, 64, 0}}), kSilent);
}

TEST_F(MidiRouting, PitchBendMovesThePitchByTheRangeSet) {
    constexpr VstInt32 kBendRange = 344;
    for (int semitones : {2, 7, 12}) {
        SCOPED_TRACE(semitones);
        plugin->setParameter(kBendRange, static_cast<float>(semitones) / 48.0f);
        const auto pitchAt = [&](unsigned char lsb, unsigned char msb) {
            const std::vector<float> out = render(static_cast<long>(0.5 * kRate), 512, {{0, 0xE0, lsb, msb}});
            return frequency(out, 11025, out.size());
        };
        render(512, 512, {{0, 0x90, 69, 100}});
        const double centre = pitchAt(0x00, 0x40);
        const double up = pitchAt(0x7F, 0x7F);
        const double down = pitchAt(0x00, 0x00);
        ASSERT_GT(centre, 100.0);
        // Full up is 8191/8192 of the range (the centre is 8192 of 0..16383).
        EXPECT_NEAR(up / centre, std::pow(2.0, semitones * (8191.0 / 8192.0) / 12.0), 0.002);
        EXPECT_NEAR(down / centre, std::pow(2.0, -semitones / 12.0), 0.002);
        render(512, 512, {{0, 0xE0, 0x00, 0x40}, {0, 0x80, 69, 0}});
    }
}

// A host whose transport says nothing: MIDI start and stop alone drive it.
class SilentTransportHost : public Vst2HostCallback {
public:
    VstIntPtr handle(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                     float opt) override {
        if (opcode == audioMasterGetTime) return 0;
        return Vst2HostCallback::handle(effect, opcode, index, value, ptr, opt);
    }
};

class MidiTransport : public MidiRouting {
protected:
    void SetUp() override {
        PrivateDataFolder::SetUp();
        openPlugin(silentHost);
        // The external start trigger opens VCA 1.
        patchGate("OUT_TRIGG_EXTERN1");
    }
    SilentTransportHost silentHost;
};

TEST_F(MidiTransport, StartAndStopWorkWhateverTheChannelSetting) {
    for (float channel : {0.0f, 1.0f, 3.0f, 16.0f}) {
        SCOPED_TRACE(channel);
        setMidiChannel(channel);
        EXPECT_LT(levelAfter({}), kSilent);
        EXPECT_GT(levelAfter({{0, 0xFA, 0, 0}}), kSounding);
        // A second start changes nothing; stop closes the gate.
        EXPECT_GT(levelAfter({{0, 0xFA, 0, 0}}), kSounding);
        EXPECT_LT(levelAfter({{0, 0xFC, 0, 0}}), kSilent);
    }
}

TEST_F(MidiRouting, HostPlaybackStartsAndStopsTheTransportAndMidiStartSurvivesAStandingHost) {
    patchGate("OUT_TRIGG_EXTERN1");
    // A host standing still does not cancel a MIDI start.
    EXPECT_GT(levelAfter({{0, 0xFA, 0, 0}}), kSounding);
    EXPECT_LT(levelAfter({{0, 0xFC, 0, 0}}), kSilent);
    host.setSamplePosition(0.0);
    host.setPlaying(true);
    EXPECT_GT(levelAfter({}), kSounding);
    host.setPlaying(false);
    EXPECT_LT(levelAfter({}), kSilent);
}

}  // namespace
}  // namespace ostinar::test
