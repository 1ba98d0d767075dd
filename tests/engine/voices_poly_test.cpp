// Poly voices: which slot each note takes, clamps of notes and velocities, the release trigger,
// and a voice left above a reduced voice count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "voices_rig.h"

namespace ostinar {
namespace {

using test::VoiceRig;

// One keyboard event followed by a number of blocks; a note-on names the slot it must take.
struct Step {
    bool on;
    int32_t note;
    int32_t blocks;
    int32_t slot = -1;
};

struct AllocationCase {
    std::string name;
    int32_t voices;
    int32_t releaseLimit;
    std::vector<Step> steps;
};

TEST(PolyVoices, NotesTakeTheSlotsTheAllocationRulesGive) {
    const AllocationCase cases[] = {
        {"free slots from the lowest up", 3, 1, {{true, 60, 1, 0}, {true, 62, 1, 1}, {true, 64, 1, 2}}},
        {"every slot held: the oldest note is stolen",
         3,
         2,
         {{true, 60, 3, 0}, {true, 62, 2, 1}, {true, 64, 1, 2}, {true, 65, 1, 0}, {true, 67, 1, 1}}},
        {"more releasing than the limit: the longest released is taken",
         3,
         1,
         {{true, 60, 1, 0}, {false, 60, 3}, {true, 62, 1, 1}, {false, 62, 1}, {true, 64, 1, 0}}},
        {"more releasing than the limit: the same note is taken before an older release",
         3,
         1,
         {{true, 60, 1, 0}, {false, 60, 3}, {true, 62, 1, 1}, {false, 62, 1}, {true, 62, 1, 1}}},
        {"releasing within the limit: a free slot first",
         3,
         2,
         {{true, 60, 1, 0}, {false, 60, 2}, {true, 62, 1, 1}, {false, 62, 1}, {true, 64, 1, 2}}},
        {"no free slot: a releasing slot before a held one",
         3,
         2,
         {{true, 60, 3, 0}, {true, 62, 1, 1}, {true, 64, 1, 2}, {false, 64, 1}, {true, 65, 1, 2}}},
        {"a voice released in the same block is not releasing yet",
         2,
         1,
         {{true, 60, 3, 0}, {true, 62, 1, 1}, {false, 62, 0}, {true, 64, 1, 0}}},
    };
    for (const AllocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceRig rig;
        rig.voices(c.voices);
        rig.releaseLimit(c.releaseLimit);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            if (s.on) {
                rig.on(s.note);
                EXPECT_EQ(rig.e.voiceNote[s.slot], s.note) << "step " << i;
                EXPECT_EQ(rig.keyboardGate(s.slot), 1) << "step " << i;
            } else {
                rig.off(s.note);
            }
            rig.block(s.blocks);
        }
    }
}

// Slot 1 let go three blocks before slot 0, slot 2 held: slot 1 is the oldest release, slot 0
// the oldest note. A voice counts as releasing by the envelopes of the VCAs in use only: VCA 2's
// envelope cabled to an oscillator's pitch is a modulation, not a sounding voice.
TEST(PolyVoices, ReleasingVoicesAreJudgedByTheVcasInUse) {
    struct Case {
        std::string name;
        bool vca2InUse;
        int32_t vca2EnvelopeTrigger;  // -1: nothing
        int32_t slot;
    };
    const Case cases[] = {
        {"VCA 2 unplugged, its envelope resting and modulating: the oldest release", false, -1, 1},
        {"VCA 2 unplugged, its envelope following the keys: the oldest release", false,
         test::kKeyboardGateOut, 1},
        {"VCA 2 in use, its envelope resting: nothing releases, the oldest note", true, -1, 0},
        {"VCA 2 in use, its envelope following the keys: the oldest release", true, test::kKeyboardGateOut,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoiceRig rig;
        rig.fixture().connect(test::kEnvelopeOut0 + 1, test::kInOsc2Fm1);
        if (c.vca2EnvelopeTrigger >= 0) {
            rig.fixture().connect(c.vca2EnvelopeTrigger, test::kEnvelopeTrigger0 + 1);
            rig.shape(1, 1.0f, 1.0f, 1.0f, 2000.0f);
        }
        if (c.vca2InUse) rig.fixture().connect(test::kOutExtLeft, test::kInVca2Audio);
        ASSERT_EQ(rig.e.vcas[1].isActive() != 0, c.vca2InUse);
        rig.voices(3);
        rig.releaseLimit(1);
        for (int32_t note : {60, 62, 64}) {
            rig.on(note);
            rig.block();
        }
        rig.off(62);
        rig.block(3);
        rig.off(60);
        rig.block();
        ASSERT_GT(rig.e.envelopes[0].getReleaseAge(1), rig.e.envelopes[0].getReleaseAge(0));
        ASSERT_GT(rig.e.envelopes[0].getAge(0), rig.e.envelopes[0].getAge(1));
        rig.on(65);
        EXPECT_EQ(rig.e.voiceNote[c.slot], 65);
        EXPECT_EQ(rig.keyboardGate(c.slot), 1);
    }
}

TEST(PolyVoices, NotesAndVelocitiesAreClampedOnEntry) {
    struct Case {
        int32_t note, velocity, slotNote;
        float value;
    };
    const Case cases[] = {{10, 64, 21, 65.0f / 127.0f},
                          {200, 127, 127, 1.0f},
                          {60, 126, 60, 1.0f},
                          {60, 0, 60, 1.0f / 127.0f},
                          {-1, 200, 21, 1.0f}};
    for (const Case& c : cases) {
        VoiceRig rig;
        rig.on(c.note, c.velocity);
        EXPECT_EQ(rig.e.voiceNote[0], c.slotNote) << c.note;
        EXPECT_FLOAT_EQ(rig.e.voiceVelocity[0], c.value) << c.velocity;
    }
}

TEST(PolyVoices, ReleaseTriggerOpensWhenTheLastKeyGoesUp) {
    VoiceRig rig;
    rig.on(60);
    rig.on(64);
    rig.block();
    rig.off(60);
    EXPECT_EQ(rig.keyboardGate(0), 0);
    EXPECT_EQ(rig.releaseGate(0), 0);
    rig.off(64);
    EXPECT_EQ(rig.releaseGate(1), 1);
    // A second note-off of a key already up fires no second release.
    rig.block();
    rig.off(64);
    EXPECT_EQ(rig.e.sources[kSourceReleaseTrigger].gates[1].retrigger, 0);
}

// A key let go raises its slot's one-block flag, which goes down at the end of that block however
// long the engine was quiet before; a flag on a slot above a reduced voice count goes down at the
// first block after the count takes the slot in again.
TEST(PolyVoices, OneBlockFlagsGoDownAtTheEndOfTheirBlock) {
    VoiceRig rig;
    rig.voices(kVoiceSlots);
    rig.block(300);
    for (int32_t note = 60; note <= 80; ++note) rig.on(note);
    rig.block();
    const auto slotOf = [&](int32_t note) {
        for (int32_t v = 0; v < kVoiceSlots; ++v)
            if (rig.e.voiceNote[v] == note) return v;
        return -1;
    };
    const int32_t first = slotOf(80), second = slotOf(79);
    ASSERT_GT(first, 8);
    ASSERT_GT(second, 8);
    const GateRecord* gates = rig.e.sources[kSourceKeyboardGate].gates;
    rig.block(300);
    rig.off(80);
    EXPECT_EQ(gates[first].released, 1);
    rig.block();
    EXPECT_EQ(gates[first].released, 0);

    rig.off(79);
    rig.voices(8);
    rig.block(20);
    rig.voices(kVoiceSlots);
    rig.block();
    EXPECT_EQ(gates[second].released, 0);
}

TEST(PolyVoices, EnvelopeOnTheReleaseTriggerSoundsWhenTheKeyGoesUp) {
    VoiceRig rig;
    rig.patch(2, test::kReleaseTriggerOut);
    rig.shape(2, 1.0f, 1.0f, 1.0f, 50.0f);
    rig.on(60);
    rig.block(3);
    EXPECT_EQ(rig.last(2, 0), 0.0f);
    rig.shape(0, 1.0f, 1.0f, 1.0f, 10.0f);
    rig.off(60);
    rig.block(3);
    EXPECT_GT(rig.last(2, 0), 0.9f);
    // The VCA voice finishes and is freed, which idles all its envelopes, while the release gate
    // stays open: the release sound does not start again.
    rig.block(150);
    EXPECT_EQ(rig.e.voiceState[0], kVoiceFree);
    EXPECT_EQ(rig.e.envelopes[2].getStage(0), kStageIdle);
    EXPECT_EQ(rig.last(2, 0), 0.0f);
}

TEST(PolyVoices, HoldKeepsLetGoKeysUntilThePedalIsLifted) {
    VoiceRig rig;
    rig.hold(1);
    rig.on(60);
    rig.block();
    rig.off(60);
    rig.on(64);  // still down when the pedal lifts
    rig.block(10);
    EXPECT_EQ(rig.keyboardGate(0), 1);
    EXPECT_EQ(rig.e.envelopes[0].getStage(0), kStageSustain);
    rig.hold(0);
    EXPECT_EQ(rig.keyboardGate(0), 0);
    EXPECT_EQ(rig.keyboardGate(1), 1);
    rig.block();
    EXPECT_EQ(rig.e.envelopes[0].getStage(0), kStageRelease);
    EXPECT_EQ(rig.e.envelopes[0].getStage(1), kStageSustain);
}

TEST(PolyVoices, VoiceAboveAReducedCountIsReleasedByItsOwnKey) {
    VoiceRig rig;
    rig.shape(0, 1.0f, 1.0f, 1.0f, 20.0f);
    rig.voices(3);
    rig.on(60);
    rig.on(62);
    rig.on(64);
    rig.block(10);
    rig.voices(2);
    rig.off(64);  // slot 2, above the new count
    rig.block();
    EXPECT_EQ(rig.e.envelopes[0].getStage(2), kStageRelease);
    EXPECT_EQ(rig.e.envelopes[0].getStage(1), kStageSustain);  // slot 1 is still held
    EXPECT_EQ(rig.keyboardGate(1), 1);
    rig.block(250);  // a block is 1 ms: over twelve release time constants
    EXPECT_TRUE(isRestingStage(rig.e.envelopes[0].getStage(2)));
    EXPECT_LT(rig.last(0, 2), 1e-3f);
    EXPECT_GT(rig.last(0, 1), 0.9f);
}

}  // namespace
}  // namespace ostinar
