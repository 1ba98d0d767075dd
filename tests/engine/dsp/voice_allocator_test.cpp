// Voice allocation, the mono note stack, glide and keyboard followers, driven
// through a small model of the voice tables: a note-on opens the slot's key gate
// and starts its VCA envelope, a note-off closes the gate and releases it, and a
// block ages notes and releases as the envelopes do.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/dsp/envelope_core.h"
#include "engine/dsp/voice_allocator.h"

namespace ostinar::test {
namespace {

class PolyModel {
public:
    PolyModel(int voices, int releaseLimit) : voices_(voices), limit_(releaseLimit) {
        state_.fill(kVoiceFree);
        stage1_.fill(kStageIdle);
        stage2_.fill(kStageIdle);
        note_.fill(kNoNote);
    }

    int noteOn(int note) {
        const int f = choosePolyVoice(view(), note);
        gate_[f] = 1;
        state_[f] = kVoiceSounding;
        stage1_[f] = stage2_[f] = kStageAttack;
        noteAge_[f] = releaseAge_[f] = 0;
        note_[f] = clampNote(note);
        return f;
    }
    void noteOff(int note) {
        for (int j = 0; j < kVoiceSlots; ++j) {
            if (note_[j] != clampNote(note)) continue;
            gate_[j] = 0;
            stage1_[j] = stage2_[j] = kStageRelease;
        }
    }
    void block() {
        for (int v = 0; v < kVoiceSlots; ++v) {
            if (state_[v] == kVoiceSounding) ++noteAge_[v];
            if (stage1_[v] == kStageRelease) ++releaseAge_[v];
        }
    }

    PolyVoiceView view() const {
        PolyVoiceView p;
        p.keyboardGate = gate_.data();
        p.voiceState = state_.data();
        p.vca1Stage = stage1_.data();
        p.vca2Stage = vca2InUse ? stage2_.data() : nullptr;
        p.releaseAge = releaseAge_.data();
        p.noteAge = noteAge_.data();
        p.voiceNote = note_.data();
        p.activeVoices = voices_;
        p.releaseVoiceLimit = limit_;
        return p;
    }

    bool vca2InUse = false;
    std::array<std::int32_t, kVoiceSlots> stage2_{};

private:
    int voices_;
    int limit_;
    std::array<std::int32_t, kVoiceSlots> gate_{};
    std::array<std::int32_t, kVoiceSlots> state_{};
    std::array<std::int32_t, kVoiceSlots> stage1_{};
    std::array<std::int32_t, kVoiceSlots> releaseAge_{};
    std::array<std::int32_t, kVoiceSlots> noteAge_{};
    std::array<std::int32_t, kVoiceSlots> note_{};
};

// Events: "+60" note-on, "-60" note-off, "." one block. The slots taken by the
// note-ons, in order, are compared with `slots`.
struct AllocationCase {
    const char* name;
    int voices;
    int releaseLimit;
    std::vector<std::string> events;
    std::vector<int> slots;
};

class PolyAllocation : public ::testing::TestWithParam<AllocationCase> {};

TEST_P(PolyAllocation, NoteOnsTakeTheExpectedSlots) {
    const AllocationCase& c = GetParam();
    PolyModel model(c.voices, c.releaseLimit);
    std::vector<int> taken;
    for (const std::string& e : c.events) {
        if (e == ".")
            model.block();
        else if (e[0] == '+')
            taken.push_back(model.noteOn(std::stoi(e.substr(1))));
        else
            model.noteOff(std::stoi(e.substr(1)));
    }
    EXPECT_EQ(taken, c.slots);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PolyAllocation,
    ::testing::Values(
        // Three voices, one may release: struck and let go in turn, the third note
        // already steals the oldest release; the fifth takes the oldest release...
        AllocationCase{"FifthNoteTakesTheOldestRelease",
                       3,
                       1,
                       {"+60", ".", "-60", ".", "+62", ".", "-62", ".", "+64", ".", "-64", ".", "+65", ".",
                        "-65", ".", "+67"},
                       {0, 1, 0, 1, 0}},
        // ...or the releasing voice on its own note.
        AllocationCase{"FifthNoteTakesTheReleaseOnItsOwnNote",
                       3,
                       1,
                       {"+60", ".", "-60", ".", "+62", ".", "-62", ".", "+64", ".", "-64", ".", "+65", ".",
                        "-65", ".", "+65"},
                       {0, 1, 0, 1, 1}},
        AllocationCase{"AllKeysHeldTakesTheOldestNote",
                       3,
                       2,
                       {"+60", ".", "+62", ".", "+64", ".", "+65", ".", "+67"},
                       {0, 1, 2, 0, 1}},
        AllocationCase{"FreeVoiceBeatsAReleaseWithinTheLimit",
                       4,
                       3,
                       {"+60", ".", "-60", ".", "+62", ".", "+64"},
                       {0, 1, 2}},
        AllocationCase{
            "NoFreeVoiceTakesTheRelease", 2, 1, {"+60", ".", "+62", ".", "-60", ".", "+64"}, {0, 1, 0}},
        AllocationCase{"SameNoteBeatsAnOlderReleaseWhenNoneIsFree",
                       3,
                       2,
                       {"+60", ".", "+62", ".", "+64", ".", "-60", ".", "-62", ".", "+62"},
                       {0, 1, 2, 1}},
        // A release that has not aged a block is no candidate: past the limit the
        // allocation falls back to slot 0.
        AllocationCase{"UnagedReleaseIsNoCandidate", 2, 0, {"+60", ".", "+62", ".", "-62", "+64"}, {0, 1, 0}},
        AllocationCase{"OutOfRangeNotesSoundAtTheEnds", 2, 1, {"+5", ".", "-21", ".", "+200"}, {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two held notes; the second is let go while VCA 2's envelope either releases
// with VCA 1's or still sustains.
TEST(PolyAllocation, WhileVca2IsUsedBothEnvelopesMustRelease) {
    for (const bool vca2Sustains : {false, true}) {
        SCOPED_TRACE(vca2Sustains);
        PolyModel model(2, 1);
        model.vca2InUse = true;
        model.noteOn(60);
        model.block();
        model.noteOn(62);
        model.block();
        model.noteOff(62);
        if (vca2Sustains) model.stage2_[1] = kStageSustain;
        model.block();
        // A releasing voice is taken; otherwise the oldest note is stolen.
        EXPECT_EQ(model.noteOn(64), vca2Sustains ? 0 : 1);
    }
}

TEST(PolyNoteOff, GatedVoicesAreCountedUpToTwoAmongTheActiveOnes) {
    std::array<std::int32_t, kVoiceSlots> gate{};
    EXPECT_EQ(countGatedVoices(gate.data(), 8), 0);
    gate[3] = 1;
    EXPECT_EQ(countGatedVoices(gate.data(), 8), 1);
    gate[5] = gate[6] = 1;
    EXPECT_EQ(countGatedVoices(gate.data(), 8), 2);
    EXPECT_EQ(countGatedVoices(gate.data(), 4), 1);
}

TEST(NoteInput, NotesAndVelocitiesAreClampedOnEntry) {
    EXPECT_EQ(clampNote(10), 21);
    EXPECT_EQ(clampNote(-1), 21);
    EXPECT_EQ(clampNote(200), 127);
    EXPECT_EQ(clampNote(60), 60);
    EXPECT_FLOAT_EQ(velocityValue(127), 1.0f);
    EXPECT_FLOAT_EQ(velocityValue(126), 1.0f);
    EXPECT_FLOAT_EQ(velocityValue(0), 1.0f / 127.0f);
    EXPECT_FLOAT_EQ(velocityValue(-40), 1.0f / 127.0f);
    EXPECT_FLOAT_EQ(velocityValue(63), 64.0f / 127.0f);
}

TEST(FollowTrigger, WrappedRangeFiresOutsideTheGap) {
    EXPECT_TRUE(inTriggerRange(75, 70, 50));
    EXPECT_TRUE(inTriggerRange(40, 70, 50));
    EXPECT_FALSE(inTriggerRange(60, 70, 50));
    EXPECT_TRUE(inTriggerRange(60, 50, 70));
    EXPECT_FALSE(inTriggerRange(75, 50, 70));
    EXPECT_TRUE(inTriggerRange(64, 64, 64));
}

// A mono voice with its note stack, as the mono note commands use it.
class MonoModel {
public:
    MonoModel() { notes_.fill(kNoNote); }
    void keyDown(int n, float velocity = 1.0f) {
        if (gate) stack().push(sounding, soundingVelocity, false);
        sounding = n;
        soundingVelocity = velocity;
        gate = true;
    }
    void keyUp(int n) {
        if (!gate) return;
        if (n != sounding) {
            stack().forget(n);
            return;
        }
        if (depth == 0) {
            gate = false;
            sounding = kNoNote;
            return;
        }
        std::int32_t next;
        float v;
        if (stack().popToHeldNote(sounding, next, v)) {
            sounding = next;
            soundingVelocity = v;
        }
    }
    NoteStack stack() { return NoteStack{notes_.data(), velocities_.data(), depth}; }

    bool gate = false;
    int sounding = kNoNote;
    float soundingVelocity = 0.0f;
    std::int32_t depth = 0;
    std::array<std::int32_t, kVoiceSlots> notes_{};
    std::array<float, kVoiceSlots> velocities_{};
};

TEST(MonoStack, LettingGoOfTheLastKeyReturnsToTheHeldOneWithTheGateOn) {
    MonoModel mono;
    mono.keyDown(60, 0.5f);
    mono.keyDown(64, 0.9f);
    EXPECT_EQ(mono.depth, 1);
    mono.keyUp(64);
    EXPECT_TRUE(mono.gate);
    EXPECT_EQ(mono.sounding, 60);
    EXPECT_FLOAT_EQ(mono.soundingVelocity, 0.5f);
    EXPECT_EQ(mono.depth, 0);
    mono.keyUp(60);
    EXPECT_FALSE(mono.gate);
}

TEST(MonoStack, ReleasedHeldKeysAreForgottenAndTheRestCompacted) {
    MonoModel mono;
    for (int n : {60, 62, 64, 67}) mono.keyDown(n);
    mono.keyUp(62);
    EXPECT_EQ(mono.depth, 2);
    EXPECT_EQ(mono.notes_[0], 60);
    EXPECT_EQ(mono.notes_[1], 64);
    EXPECT_EQ(mono.notes_[2], kNoNote);
    mono.keyUp(67);
    EXPECT_EQ(mono.sounding, 64);
    mono.keyUp(64);
    EXPECT_EQ(mono.sounding, 60);
    EXPECT_TRUE(mono.gate);
}

TEST(MonoStack, DepthStopsAtThirtyAndHoldDoesNotGrowIt) {
    MonoModel mono;
    for (int n = 30; n < 80; ++n) mono.keyDown(n);
    EXPECT_EQ(mono.depth, kStackMaxDepth);
    EXPECT_EQ(mono.notes_[0], 30);
    EXPECT_EQ(mono.notes_[kStackMaxDepth], 78);  // overwritten by every further push

    std::array<std::int32_t, kVoiceSlots> notes{};
    std::array<float, kVoiceSlots> velocities{};
    std::int32_t depth = 0;
    NoteStack held{notes.data(), velocities.data(), depth};
    held.clear();
    held.push(60, 1.0f, true);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(notes[0], 60);
    held.push(62, 1.0f, false);
    held.push(64, 1.0f, false);
    held.clear();
    EXPECT_EQ(depth, 0);
    for (std::int32_t n : notes) EXPECT_EQ(n, kNoNote);
}

TEST(MonoStack, TopEntryOnTheSoundingNoteLeavesWithoutAChange) {
    std::array<std::int32_t, kVoiceSlots> notes{};
    std::array<float, kVoiceSlots> velocities{};
    std::int32_t depth = 0;
    NoteStack stack{notes.data(), velocities.data(), depth};
    stack.clear();
    stack.push(55, 1.0f, false);
    stack.push(60, 1.0f, false);
    std::int32_t next = kNoNote;
    float v = 0.0f;
    EXPECT_FALSE(stack.popToHeldNote(60, next, v));
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(notes[0], 55);
}

// The rate scale is 44100 / the sample rate: at 88.2 kHz a block is half as long and steps half as far.
TEST(Glide, GlideMovesByItsScaledRateAndLandsExactlyOnTheNote) {
    struct Case {
        float scale;
        std::vector<float> steps;
    };
    for (const Case& c : {Case{1.0f, {62.0f, 64.0f, 65.0f, 65.0f}}, Case{0.5f, {61.0f, 62.0f, 63.0f, 64.0f}},
                          Case{2.0f, {64.0f, 65.0f, 65.0f, 65.0f}}}) {
        float position = 60.0f;
        std::int32_t first = 0;
        std::vector<float> steps;
        for (int b = 0; b < 4; ++b) {
            glideStep(position, first, 65, 2.0f, c.scale, true);
            steps.push_back(position);
        }
        EXPECT_EQ(steps, c.steps) << c.scale;
        for (int b = 0; b < 6; ++b) glideStep(position, first, 60, 2.5f, c.scale, true);
        EXPECT_FLOAT_EQ(position, 60.0f) << c.scale;
    }
}

TEST(Glide, FirstNoteOffRateOrOffSwitchJumps) {
    struct Case {
        std::int32_t first;
        float rate;
        bool on;
    };
    for (const Case c : {Case{1, 2.0f, true}, Case{0, 1.0f, true}, Case{0, 2.0f, false}, Case{0, -3.0f, true},
                         Case{0, std::nanf(""), true}}) {
        float position = 40.0f;
        std::int32_t first = c.first;
        glideStep(position, first, 72, c.rate, 1.0f, c.on);
        EXPECT_FLOAT_EQ(position, 72.0f);
        EXPECT_EQ(first, 0);
    }
    // A voice without a note keeps its place.
    float position = 50.0f;
    std::int32_t first = 0;
    glideStep(position, first, kNoNote, 2.0f, 1.0f, true);
    EXPECT_FLOAT_EQ(position, 50.0f);
}

std::vector<float> semitones() {
    std::vector<float> t(kSemitoneTableSize);
    for (int i = 0; i < kSemitoneTableSize; ++i)
        t[i] = static_cast<float>(std::pow(2.0, (i - kSemitoneTableCentre) / 12.0));
    return t;
}

TEST(KeyboardFollower, SlopeAndPivotGiveValueAndPitchPosition) {
    const auto table = semitones();
    const FollowResult flat = keyboardFollow(72.0f, 0, 60, 0.0f);
    EXPECT_EQ(flat.value, 0.0f);
    EXPECT_EQ(flat.index, 508.0f);
    EXPECT_FLOAT_EQ(followerFrequency(261.62f, flat.index, false, table.data()), 261.62f);

    const FollowResult up = keyboardFollow(72.0f, 0, 60, 1.0f);
    EXPECT_FLOAT_EQ(up.value, 0.2f);
    EXPECT_FLOAT_EQ(up.index, 520.0f);
    EXPECT_NEAR(followerFrequency(100.0f, up.index, false, table.data()), 200.0f, 1e-3);

    // Below the threshold the threshold note is followed.
    EXPECT_FLOAT_EQ(keyboardFollow(40.0f, 48, 60, 1.0f).index, 496.0f);
    // Between two steps: interpolated, or the lower step when stepped.
    const float mid = followerFrequency(100.0f, 508.5f, false, table.data());
    EXPECT_GT(mid, 100.0f);
    EXPECT_LT(mid, 100.0f * table[509]);
    EXPECT_FLOAT_EQ(followerFrequency(100.0f, 508.5f, true, table.data()), 100.0f);
}

TEST(KeyboardFollower, ZeroPivotAndHugeSlopesStayFiniteAndInsideTheTable) {
    const auto table = semitones();
    for (const float slope : {1.0f, -1.0f, 1e6f, -1e6f, std::nanf("")}) {
        for (const std::int32_t pivot : {0, 60}) {
            const FollowResult r = keyboardFollow(100.0f, 0, pivot, slope);
            EXPECT_TRUE(std::isfinite(r.value));
            EXPECT_GE(r.value, -1.0f);
            EXPECT_LE(r.value, 1.0f);
            EXPECT_GE(r.index, 0.0f);
            EXPECT_LE(r.index, static_cast<float>(kFollowIndexMax));
            EXPECT_TRUE(std::isfinite(followerFrequency(100.0f, r.index, false, table.data())));
        }
    }
    EXPECT_EQ(keyboardFollow(72.0f, 0, 0, 1.0f).value, 1.0f);
}

}  // namespace
}  // namespace ostinar::test
