// Mono and unison play, glide, keyboard followers and all notes off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "voices_rig.h"

namespace ostinar {
namespace {

using test::VoiceRig;

constexpr int32_t kMono = 0, kUnison = 1;

TEST(MonoVoices, NewestKeySoundsAndLettingItGoReturnsLegatoToTheKeyBelow) {
    VoiceRig rig;
    rig.playMode(kMono);
    rig.shape(0, 1.0f, 1.0f, 0.5f, 50.0f);
    rig.on(60);
    rig.block(10);
    rig.on(64);
    rig.on(67);
    EXPECT_EQ(rig.e.voiceNote[0], 67);
    rig.block(10);
    rig.off(64);  // not sounding: just forgotten
    EXPECT_EQ(rig.e.voiceNote[0], 67);
    rig.off(67);
    EXPECT_EQ(rig.e.voiceNote[0], 60);
    EXPECT_EQ(rig.keyboardGate(0), 1);
    rig.block(10);
    // Legato all along: the envelope never restarted or released.
    EXPECT_EQ(rig.e.envelopes[0].getStage(0), kStageSustain);
    EXPECT_NEAR(rig.last(0, 0), 0.5f, 0.01f);
    rig.off(60);
    EXPECT_EQ(rig.keyboardGate(0), 0);
    EXPECT_EQ(rig.releaseGate(0), 1);
    rig.block();
    EXPECT_EQ(rig.e.envelopes[0].getStage(0), kStageRelease);
}

// A second key is legato (the first goes on the stack) only while a VCA in use still sounds
// the first; an envelope that only modulates leaves every key a fresh note.
TEST(MonoVoices, SecondKeyIsLegatoOnlyWhileAVcaInUseSoundsTheFirst) {
    struct Case {
        std::string name;
        bool vca1InUse, vca2InUse;
        bool legato;
    };
    const Case cases[] = {
        {"VCA 1 in use", true, false, true},
        {"VCA 2 in use, VCA 1 unplugged", false, true, true},
        {"no VCA in use", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceRig rig;
        rig.playMode(kMono);
        rig.patch(1, test::kKeyboardGateOut);
        rig.shape(1, 1.0f, 1.0f, 1.0f, 50.0f);
        if (!c.vca1InUse) rig.fixture().unplug(test::kInVca1Audio);
        if (c.vca2InUse) rig.fixture().connect(test::kOutExtLeft, test::kInVca2Audio);
        rig.on(60);
        rig.block(10);
        ASSERT_EQ(rig.e.envelopes[0].getStage(0), kStageSustain);
        rig.on(64);
        EXPECT_EQ(rig.e.voiceNote[0], 64);
        EXPECT_EQ(rig.e.stackDepth, c.legato ? 1 : 0);
        if (c.legato) {
            EXPECT_EQ(rig.e.stackNote[0], 60);
        }
    }
}

TEST(MonoVoices, FirstKeyAfterPreparationClosesItsGateWhenLetGo) {
    VoiceRig rig;
    rig.playMode(kMono);
    rig.e.stackDepth = 2;  // as preparation leaves it: two empty entries
    rig.on(60);
    rig.block(10);
    rig.off(60);
    EXPECT_EQ(rig.keyboardGate(0), 0);
    EXPECT_EQ(rig.e.stackDepth, 0);
}

TEST(MonoVoices, WithoutLegatoTheSecondKeyRetriggersTheGate) {
    VoiceRig rig;
    rig.playMode(kMono);
    rig.fixture().message().legatoKeepsGate = 0;
    rig.command(ModuleCode::Glide);
    rig.shape(0, 1.0f, 1.0f, 0.5f, 50.0f);
    rig.on(60);
    rig.block(10);
    rig.on(64);
    EXPECT_EQ(rig.e.sources[kSourceKeyboardGate].gates[0].retrigger, 1);
    rig.block();
    EXPECT_EQ(rig.e.sources[kSourceKeyboardGate].gates[0].retrigger, 0);  // one block only
    rig.block(3);
    EXPECT_GT(rig.last(0, 0), 0.9f);  // the attack ran again from the sustain level
}

TEST(MonoVoices, UnisonPlaysTheNoteOnEveryActiveSlot) {
    VoiceRig rig;
    rig.voices(4);
    rig.playMode(kUnison);
    rig.on(62);
    for (int32_t v = 0; v < 4; ++v) {
        EXPECT_EQ(rig.e.voiceNote[v], 62) << v;
        EXPECT_EQ(rig.keyboardGate(v), 1) << v;
    }
    rig.block(10);
    rig.on(65);
    rig.off(65);
    for (int32_t v = 0; v < 4; ++v) EXPECT_EQ(rig.e.voiceNote[v], 62) << v;
    rig.off(62);
    for (int32_t v = 0; v < 4; ++v) EXPECT_EQ(rig.keyboardGate(v), 0) << v;
}

TEST(MonoVoices, GlideMovesByItsRatePerBlockAndAFreshNoteJumps) {
    VoiceRig rig;
    rig.playMode(kMono);
    ModuleMessage& m = rig.fixture().message();
    m.glideTime = 127.0f;  // 127 / (10 x 127) = 0.1 note per block
    m.busSwitch = 1;
    m.legatoKeepsGate = 1;
    rig.command(ModuleCode::Glide);
    rig.on(60);
    rig.block();
    EXPECT_FLOAT_EQ(rig.e.glidePosition[0], 60.0f);
    rig.on(72);
    rig.block(10);
    EXPECT_NEAR(rig.e.glidePosition[0], 61.0f, 1e-3f);
    rig.off(72);
    rig.off(60);
    rig.block(200);
    rig.on(48);  // fresh note
    rig.block();
    EXPECT_FLOAT_EQ(rig.e.glidePosition[0], 48.0f);
}

TEST(KeyboardFollowers, FollowerValueAndPitchFollowTheNote) {
    struct Case {
        int32_t pivot;
        float slope;
        int32_t note;
        float value;
        float ratio;  // frequency / base
    };
    const Case cases[] = {
        {60, 0.0f, 72, 0.0f, 1.0f},          // no slope: base pitch
        {60, 1.0f, 72, 0.2f, 2.0f},          // an octave above the pivot
        {60, 0.5f, 48, -0.1f, 0.70710678f},  // half slope below it
        {0, 1.0f, 72, 1.0f, 0.0f},           // pivot 0: finite, clamped value
        {60, 100.0f, 127, 1.0f, 0.0f},       // far beyond the table: clamped position
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pivot " << c.pivot << " slope " << c.slope << " note " << c.note);
        VoiceRig rig;
        ModuleMessage& m = rig.fixture().message();
        m.followThreshold = 0;
        m.followPivot = c.pivot;
        m.followSlope = c.slope;
        m.followTriggerLow = 0;
        m.followTriggerHigh = 127;
        m.followGlide = 0;
        rig.command(ModuleCode::KeyFollower1);
        rig.on(c.note);
        rig.block();
        EXPECT_NEAR(rig.e.followValue[0][0], c.value, 1e-5f);
        const float f = rig.e.followerFrequency(100.0f, 1, 0);
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_GE(rig.e.followIndex[0][0], 0.0f);
        EXPECT_LE(rig.e.followIndex[0][0], static_cast<float>(kSemitoneTableSize - 2));
        if (c.ratio > 0.0f) {
            EXPECT_NEAR(f / 100.0f, c.ratio, 1e-4f);
        }
        EXPECT_EQ(rig.e.followerFrequency(100.0f, 0, 0), 100.0f);  // no follower: the base
    }
}

TEST(KeyboardFollowers, WrappedTriggerRangeFiresOutsideTheGap) {
    const std::pair<int32_t, int32_t> cases[] = {{75, 1}, {40, 1}, {60, 0}, {70, 1}, {50, 1}};
    for (auto [note, fires] : cases) {
        VoiceRig rig;
        ModuleMessage& m = rig.fixture().message();
        m.followTriggerLow = 70;
        m.followTriggerHigh = 50;
        rig.command(ModuleCode::KeyFollower1);
        rig.on(note);
        EXPECT_EQ(rig.e.sources[kSourceFollowTrigger1].gates[0].gate, fires) << note;
        rig.off(note);
        EXPECT_EQ(rig.e.sources[kSourceFollowTrigger1].gates[0].gate, 0) << note;
    }
}

TEST(AllNotesOff, NothingSoundsUntilTheNextNote) {
    for (int32_t mode : {kMono, 2}) {
        SCOPED_TRACE(mode == kMono ? "mono" : "poly");
        VoiceRig rig;
        rig.playMode(mode);
        rig.patch(2, test::kReleaseTriggerOut);  // a release sound
        rig.patch(3, test::kFollowTrigger1Out);
        rig.shape(2, 1.0f, 1.0f, 1.0f, 50.0f);
        rig.shape(3, 1.0f, 1.0f, 1.0f, 50.0f);
        rig.on(62);  // poly: a key let go earlier leaves its release gate open on its slot
        rig.block(5);
        rig.off(62);
        rig.block(5);
        rig.hold(1);
        rig.on(60);
        rig.on(64);
        rig.block(5);
        rig.off(64);  // let go under hold, and its release not yet rendered
        rig.e.allNotesOff();
        rig.block(20);
        for (int32_t env : {0, 2, 3})
            for (int32_t v = 0; v < 3; ++v) {
                EXPECT_EQ(rig.last(env, v), 0.0f) << "envelope " << env << " voice " << v;
                EXPECT_TRUE(isRestingStage(rig.e.envelopes[env].getStage(v)));
            }
        for (int32_t v = 0; v < kVoiceSlots; ++v) {
            EXPECT_EQ(rig.keyboardGate(v), 0);
            EXPECT_EQ(rig.e.keyHeld[v], 0);
        }
        EXPECT_EQ(rig.e.stackDepth, 0);
        // Lifting the pedal afterwards wakes nothing either.
        rig.hold(0);
        rig.block(5);
        EXPECT_EQ(rig.last(0, 0), 0.0f);
        EXPECT_EQ(rig.last(2, 0), 0.0f);
        // The next note plays, and alone.
        rig.on(67);
        rig.block(10);
        EXPECT_GT(rig.last(0, 0), 0.9f);
        EXPECT_EQ(rig.e.voiceNote[0], 67);
        rig.off(67);
        EXPECT_EQ(rig.keyboardGate(0), 0);
    }
}

// A note-off for note -1 lets every key go as its own note-off would: the envelopes release
// (a release sound fires), whatever the mono stack holds after a key struck twice, and the
// stack is emptied; under the hold pedal the keys stay until it goes up.
TEST(AllNotesOff, ANoteOffForNoteMinusOneLetsEveryKeyGoWhateverTheStackHolds) {
    for (int32_t mode : {kMono, kUnison, 2}) {
        for (bool pedal : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << (pedal ? ", pedal down" : ""));
            VoiceRig rig;
            rig.playMode(mode);
            rig.voices(3);
            rig.shape(0, 1.0f, 1.0f, 1.0f, 5.0f);
            if (pedal) rig.hold(1);
            rig.on(60);
            rig.block(5);
            rig.on(60);
            rig.on(64);
            rig.block(5);
            rig.off(-1);
            EXPECT_EQ(rig.e.stackDepth, 0);
            for (int32_t v = 0; v < kVoiceSlots; ++v) EXPECT_EQ(rig.e.keyHeld[v], 0) << v;
            if (pedal) {
                rig.block(20);
                EXPECT_GT(rig.last(0, 0), 0.9f) << "the pedal holds the key";
                rig.hold(0);
            }
            EXPECT_EQ(rig.releaseGate(0), 1);
            rig.block(200);
            for (int32_t v = 0; v < 3; ++v) {
                EXPECT_EQ(rig.keyboardGate(v), 0) << v;
                EXPECT_LT(rig.last(0, v), 1e-3f) << v;
            }
        }
    }
}

}  // namespace
}  // namespace ostinar
