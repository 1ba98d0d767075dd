// Engine-wide commands: voice counts and play modes, glide, release limit, aftertouch, bus and
// master gains, sample rate, keyboard followers, filter keys, sequencer users and transport.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/engine_fixture.h"

namespace ostinar {
namespace {

// Ordered comparisons with NaN are false, so a check written as "value <= 0 is bad" would let it
// through. The cases using it catch that.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Sends whatever the rig's message holds at that moment. Fields keep their values between sends,
// so a test sets only what differs from the command before.
void send(test::EngineFixture& rig, ModuleCode code) { rig->dispatchWhileStopped(rig.message(), code); }

// Mode 0 is mono, 1 is unison and 2 is poly, as the flags checked below show.
void setPlayMode(test::EngineFixture& rig, int32_t mode) {
    rig.message().playMode = mode;
    send(rig, ModuleCode::PlayMode);
}

void setVoiceCount(test::EngineFixture& rig, int32_t n) {
    rig.message().voiceCount = n;
    send(rig, ModuleCode::VoiceCount);
}

TEST(DispatchVoiceCount, CountIsClampedToOneToThirtyTwo) {
    struct Case {
        int32_t sent, configured;
    };
    // The two int32_t limits show that the clamp holds at the ends of the type as well: the
    // smallest gives 1, the largest 32.
    for (const Case c :
         {Case{8, 8}, Case{1, 1}, Case{32, 32}, Case{0, 1}, Case{-7, 1}, Case{40, 32},
          Case{std::numeric_limits<int32_t>::min(), 1}, Case{std::numeric_limits<int32_t>::max(), 32}}) {
        // A new engine for each case, so a count left by the previous case cannot make this one
        // pass.
        test::EngineFixture rig;
        setVoiceCount(rig, c.sent);
        EXPECT_EQ(rig->configuredVoices, c.configured) << "sent " << c.sent;
        // Poly is the prepared mode, so the count takes effect at once, in every module too.
        EXPECT_EQ(rig->activeVoices, c.configured) << "sent " << c.sent;
        EXPECT_EQ(rig->oscillators[0].voiceCount(), c.configured);
        EXPECT_EQ(rig->envelopes[7].voiceCount(), c.configured);
    }
}

TEST(DispatchVoiceCount, MonoModeKeepsOneVoiceUntilPolyOrUnisonReturns) {
    test::EngineFixture rig;
    setPlayMode(rig, 0);
    EXPECT_EQ(rig->activeVoices, 1);
    // In mono the count is only stored: configuredVoices becomes 12 while one voice stays active.
    // The switch to unison below then brings the 12 into use.
    setVoiceCount(rig, 12);
    EXPECT_EQ(rig->configuredVoices, 12);
    EXPECT_EQ(rig->activeVoices, 1);
    setPlayMode(rig, 1);
    EXPECT_EQ(rig->activeVoices, 12);
    setVoiceCount(rig, 5);  // unison follows the count at once
    EXPECT_EQ(rig->activeVoices, 5);
    // Passing through mono must not lose the count: the 5 set in unison comes back when poly
    // starts.
    setPlayMode(rig, 0);
    setPlayMode(rig, 2);
    EXPECT_EQ(rig->activeVoices, 5);
    // The modules have to follow the mode change too, up to the last oscillator.
    EXPECT_EQ(rig->oscillators[8].voiceCount(), 5);
}

TEST(DispatchPlayMode, ModesSetTheirFlagsAndVoiceCounts) {
    struct Case {
        int32_t mode, poly, unison, allVoices, sequencerUnison, voices;
    };
    // Mono and unison run all voices in each block and poly does not. Only unison sets the
    // sequencer's unison flag, and only mono falls to one voice of the six configured.
    for (const Case c : {Case{0, 0, 0, 1, 0, 1}, Case{1, 0, 1, 1, 1, 6}, Case{2, 1, 0, 0, 0, 6}}) {
        test::EngineFixture rig;
        setVoiceCount(rig, 6);
        setPlayMode(rig, c.mode == 2 ? 1 : 2);  // start from another mode, so the flags must move
        setPlayMode(rig, c.mode);
        EXPECT_EQ(rig->polyMode, c.poly) << "mode " << c.mode;
        EXPECT_EQ(rig->unisonMode, c.unison) << "mode " << c.mode;
        EXPECT_EQ(rig->allVoicesEachBlock, c.allVoices) << "mode " << c.mode;
        EXPECT_EQ(rig->sequencerSettings.unison, c.sequencerUnison) << "mode " << c.mode;
        EXPECT_EQ(rig->activeVoices, c.voices) << "mode " << c.mode;
    }
}

TEST(DispatchPlayMode, AnyModeValueClosesEveryGateAndForgetsEveryNote) {
    // 3 and -1 are no known modes, yet they must clear notes and gates just as 0, 1 and 2 do.
    for (int32_t mode : {0, 1, 2, 3, -1}) {
        test::EngineFixture rig;
        SynthEngine& e = rig.engine();
        // Voice 31 lies beyond the 16 voices active at the start, so clearing only the active ones
        // would leave it gated.
        for (int32_t v : {0, 5, 31}) {
            gateOn(e.sources[kSourceKeyboardGate].gates, v);
            gateOn(e.sources[kSourceFollowTrigger2].gates, v);
            // Marks the key as down, so that letting it go has to open the release trigger checked
            // below.
            e.keyHeld[v] = 1;
            e.voiceNote[v] = 60 + v;
            e.stackNote[v] = 50;
        }
        // Set apart from the entries, since both the depth and the stacked notes have to be reset.
        e.stackDepth = 3;
        // Kept for the unknown modes, which must leave the flag as it was.
        const int32_t polyBefore = e.polyMode;
        setPlayMode(rig, mode);
        // Goes over all slots, not just the three set above, so a stale note in any of them is
        // found.
        for (int32_t v = 0; v < kVoiceSlots; ++v) {
            EXPECT_EQ(e.sources[kSourceKeyboardGate].gates[v].gate, 0) << "mode " << mode << " voice " << v;
            // A key that was down is let go: its release trigger opens.
            if (v == 0 || v == 5 || v == 31) {
                EXPECT_EQ(e.sources[kSourceReleaseTrigger].gates[v].gate, 1)
                    << "mode " << mode << " voice " << v;
            }
            EXPECT_EQ(e.sources[kSourceFollowTrigger2].gates[v].gate, 0);
            EXPECT_EQ(e.keyHeld[v], 0);
            // -1 stands for no note, because 0 is itself a valid note number.
            EXPECT_EQ(e.voiceNote[v], -1);
            EXPECT_EQ(e.stackNote[v], -1);
        }
        EXPECT_EQ(e.stackDepth, 0);
        if (mode < 0 || mode > 2) {
            EXPECT_EQ(e.polyMode, polyBefore) << "an unknown mode changes no flag";
        }
    }
}

TEST(DispatchReleaseLimit, LimitStaysBetweenOneAndOneBelowTheVoiceCount) {
    struct Case {
        int32_t sent, stored;
    };
    // With 16 active voices the range is 1 to 15: 15 is kept, while 16 and 50 both come down to
    // 15, and 0 and -4 go up to 1.
    for (const Case c :
         {Case{0, 1}, Case{-4, 1}, Case{1, 1}, Case{7, 7}, Case{15, 15}, Case{16, 15}, Case{50, 15}}) {
        test::EngineFixture rig;
        // The expected 15 is 16 - 1, so the table holds only for this starting count; another
        // default should stop the test here.
        ASSERT_EQ(rig->activeVoices, 16);
        rig.message().releaseVoiceLimit = c.sent;
        send(rig, ModuleCode::ReleaseLimit);
        EXPECT_EQ(rig->releaseVoiceLimit, c.stored) << "sent " << c.sent;
    }
}

// 127 ms gives 127 / 1270 = 0.1 and 1000 ms gives 127 / 10000 = 0.0127. At 12.7 ms the quotient is
// exactly 1, the same rate as for no glide.
TEST(DispatchGlide, RateIsNoteStepsPerBlockAndZeroTimeMeansNoGlide) {
    struct Case {
        float timeMs, rate;
    };
    // 127 note steps over (10 x time) blocks; a time that is zero, negative or NaN is no glide.
    for (const Case c : {Case{0.0f, 1.0f}, Case{127.0f, 0.1f}, Case{12.7f, 1.0f}, Case{1000.0f, 0.0127f},
                         Case{-5.0f, 1.0f}, Case{kNaN, 1.0f}}) {
        test::EngineFixture rig;
        ModuleMessage& m = rig.message();
        m.glideTime = c.timeMs;
        // The on/off choice for glide travels in busSwitch. It is stored apart from the rate, so
        // glideOn is 1 even in the cases whose time means no glide.
        m.busSwitch = 1;
        m.glideEveryNote = 1;
        // Differs from the two switches above, so a mix-up between the fields would show.
        m.legatoKeepsGate = 0;
        send(rig, ModuleCode::Glide);
        EXPECT_FLOAT_EQ(rig->glideRate, c.rate) << "time " << c.timeMs;
        EXPECT_EQ(rig->glideOn, 1);
        EXPECT_EQ(rig->glideEveryNote, 1);
        EXPECT_EQ(rig->legatoKeepsGate, 0);
    }
}

TEST(DispatchAftertouch, ReachesSoundingActiveVoicesOnTheNoteOrAllOfThemForNoNote) {
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    ASSERT_EQ(e.activeVoices, 16);
    // Voices 0, 1 and 20 sound on 60, voice 2 sounds on 64, voice 3 is free on 60.
    e.voiceState[0] = e.voiceState[1] = e.voiceState[2] = e.voiceState[20] = kVoiceSounding;
    // Voice 3 gets the note but not the sounding state, so a match on the note alone would reach
    // it wrongly.
    e.voiceNote[0] = e.voiceNote[1] = e.voiceNote[3] = e.voiceNote[20] = 60;
    e.voiceNote[2] = 64;

    rig.message().note = 60;
    rig.message().aftertouch = 0.5f;
    send(rig, ModuleCode::Aftertouch);
    // Voices 0 and 1 match. Voice 2 sounds on another note and voice 3 does not sound, so both
    // stay at 0.
    const float onNote[4] = {0.5f, 0.5f, 0.0f, 0.0f};
    for (int v = 0; v < 4; ++v) EXPECT_FLOAT_EQ(e.aftertouchTarget[v], onNote[v]) << "voice " << v;
    // Voice 20 sounds on the right note, and only its place past the 16 active voices keeps it
    // out.
    EXPECT_FLOAT_EQ(e.aftertouchTarget[20], 0.0f) << "voice beyond the active count";

    // With -1 the note is no longer compared, so voice 2 on 64 is reached as well; voice 3 still
    // is not, as it is free.
    rig.message().note = -1;
    rig.message().aftertouch = 0.8f;
    send(rig, ModuleCode::Aftertouch);
    const float anyNote[4] = {0.8f, 0.8f, 0.8f, 0.0f};
    for (int v = 0; v < 4; ++v) EXPECT_FLOAT_EQ(e.aftertouchTarget[v], anyNote[v]) << "voice " << v;
}

TEST(DispatchMaster, LevelIsDecibelsAndTuneIsStored) {
    struct Case {
        float db;
        double gain;
    };
    // The gain is 10 to the power of dB / 20: -20 dB gives 0.1, 0 dB gives 1 and -6 dB gives about
    // 0.501.
    for (const Case c : {Case{-6.0f, 0.501187}, Case{0.0f, 1.0}, Case{-20.0f, 0.1}, Case{6.0f, 1.995262}}) {
        test::EngineFixture rig;
        rig.message().level = c.db;
        // The tune travels in amount and is stored as it comes, without the decibel conversion the
        // level gets.
        rig.message().amount = 1.02f;
        send(rig, ModuleCode::Master);
        EXPECT_NEAR(rig->masterGain, c.gain, 1e-6) << c.db << " dB";
        EXPECT_FLOAT_EQ(rig->masterTune, 1.02f);
    }
}

// One command sets one side for both buses, so the left one fills entries 0 and 2 and the right
// one 1 and 3. The four different values show a swapped side or bus.
TEST(DispatchBusGains, LeftAndRightCommandsSetTheirSideOfBothBuses) {
    test::EngineFixture rig;
    rig.message().bus1Gain = 0.3f;
    rig.message().bus2Gain = 0.7f;
    send(rig, ModuleCode::BusGainsLeft);
    rig.message().bus1Gain = 0.4f;
    rig.message().bus2Gain = 0.9f;
    send(rig, ModuleCode::BusGainsRight);
    // bus 1 to left, bus 1 to right, bus 2 to left, bus 2 to right
    const float expected[4] = {0.3f, 0.4f, 0.7f, 0.9f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rig->busGain[i], expected[i]) << i;
}

TEST(DispatchSampleRate, PositiveRateIsTakenAndOthersChangeNothing) {
    test::EngineFixture rig;
    // A valid rate comes first, so the refused ones have something to leave unchanged.
    rig.message().sampleRate = 48000.0f;
    send(rig, ModuleCode::SampleRate);
    EXPECT_FLOAT_EQ(rig->sampleRate, 48000.0f);
    // The inverse and the samples per millisecond are derived from the rate and have to move with
    // it: 48000 / 1000 = 48.
    EXPECT_FLOAT_EQ(rig->invSampleRate, 1.0f / 48000.0f);
    EXPECT_FLOAT_EQ(rig->samplesPerMs, 48.0f);
    // Infinity is greater than zero, so a test for a positive rate is not enough to refuse it; NaN
    // has to be refused too.
    for (float bad : {0.0f, -44100.0f, kNaN, std::numeric_limits<float>::infinity()}) {
        rig.message().sampleRate = bad;
        send(rig, ModuleCode::SampleRate);
        EXPECT_FLOAT_EQ(rig->sampleRate, 48000.0f) << bad;
        EXPECT_FLOAT_EQ(rig->invSampleRate, 1.0f / 48000.0f) << bad;
    }
    // Renders after the refusals, to show that none of the bad rates found its way into the audio.
    rig.renderBlocks(3);
    EXPECT_TRUE(test::allFinite(rig.left()));
}

TEST(DispatchKeyFollower, GlideAndBendChoicesDecodeToFlagsAndSign) {
    struct Case {
        int32_t glide, bend;
        int32_t glideOn, stepped, bendOn;
        float sign;
    };
    // For glide, 0 is off, 1 is smooth and other values are stepped. For bend, 0 is off, 1 follows
    // the bend and other values invert it. The last row, -1 and 5, shows that values outside 0 to
    // 2 fall into the last choice and not into off.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 1.0f}, {1, 1, 1, 0, 1, 1.0f}, {2, 2, 1, 1, 1, -1.0f}, {-1, 5, 1, 1, 1, -1.0f}};
    for (int32_t follower = 0; follower < 4; ++follower) {
        for (const Case& c : cases) {
            // A new engine each time also puts the neighbours back to their defaults, which the
            // last check relies on.
            test::EngineFixture rig;
            ModuleMessage& m = rig.message();
            m.followThreshold = 40, m.followPivot = 62, m.followSlope = 0.5f, m.followTriggerLow = 30,
            m.followTriggerHigh = 90;
            m.followGlide = c.glide;
            m.followBend = c.bend;
            // The codes of the four followers are consecutive, so the first code plus the index
            // names the follower. Reordering the enum would break this.
            send(rig, static_cast<ModuleCode>(static_cast<int32_t>(ModuleCode::KeyFollower1) + follower));
            const KeyboardFollower& f = rig->keyFollowers[follower];
            EXPECT_EQ(f.threshold, 40);
            EXPECT_EQ(f.pivot, 62);
            EXPECT_FLOAT_EQ(f.slope, 0.5f);
            EXPECT_EQ(f.triggerLow, 30);
            EXPECT_EQ(f.triggerHigh, 90);
            EXPECT_EQ(f.glideOn, c.glideOn);
            EXPECT_EQ(f.steppedGlide, c.stepped);
            EXPECT_EQ(f.bendOn, c.bendOn);
            EXPECT_FLOAT_EQ(f.bendSign, c.sign);
            // Its neighbours keep their defaults.
            EXPECT_EQ(rig->keyFollowers[(follower + 1) % 4].pivot, 60);
        }
    }
}

// The record is chosen by the command code, not by a field of the message: FilterKeys3 writes
// index 2.
TEST(DispatchFilterKeys, CellsLandInTheNamedFilterRecordOnly) {
    test::EngineFixture rig;
    ModuleMessage& m = rig.message();
    m.filterType = 3, m.filterResonance = 0.4f, m.filterCutoff = 2500.0f, m.filterResonanceRaw = 0.8f;
    m.filterGainDb = -6.0f, m.keyboardChoice = 2;
    send(rig, ModuleCode::FilterKeys3);
    const FilterKeyRecord& k = rig->filterKeys[2];
    EXPECT_EQ(k.type, 3);
    EXPECT_FLOAT_EQ(k.resonance, 0.4f);
    EXPECT_FLOAT_EQ(k.cutoff, 2500.0f);
    // The raw resonance is stored as the width, while filterResonance goes to resonance; 0.8 and
    // 0.4 keep the two apart.
    EXPECT_FLOAT_EQ(k.width, 0.8f);
    EXPECT_FLOAT_EQ(k.gainDb, -6.0f);
    EXPECT_EQ(k.keyboardChoice, 2);
    // 1000 is the default cutoff, so both records next to the written one are shown to be
    // untouched.
    EXPECT_FLOAT_EQ(rig->filterKeys[1].cutoff, 1000.0f);
    EXPECT_FLOAT_EQ(rig->filterKeys[3].cutoff, 1000.0f);
}

// The sequencer counts its users, so a choice adds one when it goes from 0 to a row and removes
// one when it goes back to 0. Counting each send instead would let the number drift when a choice
// is repeated or moved to another row.
TEST(DispatchSequencerChoice, OnlyChangesBetweenNoneAndSomeMoveTheUserCount) {
    test::EngineFixture rig;
    // The steps are measured from this count, so the test does not depend on users the engine
    // starts with.
    const int32_t base = rig->sequencer.connectionCount();
    ModuleMessage& m = rig.message();
    struct Step {
        ModuleCode code;
        int32_t index, choice, users;
    };
    // users: count above the base after the step.
    const Step steps[] = {
        {ModuleCode::FilterSequencer1, 0, 2, 1},  // none -> row 2
        {ModuleCode::FilterSequencer1, 0, 3, 1},  // row 2 -> row 3: no change
        {ModuleCode::FilterSequencer1, 0, 3, 1},  // unchanged
        {ModuleCode::FilterSequencer4, 0, 1, 2},     {ModuleCode::OscillatorSequencer, 8, 1, 3},
        {ModuleCode::OscillatorSequencer, 40, 1, 3},  // clamps to oscillator 9: unchanged
        {ModuleCode::OscillatorSequencer, 0, 2, 4},  {ModuleCode::FilterSequencer1, 0, 0, 3},  // back to none
        {ModuleCode::FilterSequencer1, 0, 0, 3},     {ModuleCode::OscillatorSequencer, 8, 0, 2},
    };
    // All steps run on one engine, as each result builds on the choices stored before it. The
    // count goes 1, 1, 1, 2, 3, 3, 4, 3, 3, 2.
    for (const Step& s : steps) {
        m.moduleIndex = s.index;
        m.sequencerChoice = s.choice;
        send(rig, s.code);
        EXPECT_EQ(rig->sequencer.connectionCount() - base, s.users)
            << "code " << static_cast<int32_t>(s.code) << " choice " << s.choice;
    }
    // Filter 4 was chosen by its code with index 0, so the index plays no part for filters. This
    // choice and the one of oscillator 1 are the two users left at the end.
    EXPECT_EQ(rig->filterKeys[3].sequencerChoice, 1);
    EXPECT_EQ(rig->oscSequencerChoice[0], 2);
    // Index 8 was used directly and also through the clamped 40, and the last step set it back to
    // none.
    EXPECT_EQ(rig->oscSequencerChoice[8], 0);
}

// Selector 1 opens the gate and 0 closes it. The gate belongs to the engine's current voice, so
// the checks index by currentVoice and not by a fixed voice.
TEST(DispatchTransport, ExternalTriggersSwitchTheirGateOnTheCurrentVoice) {
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    rig.message().selector = 1;
    send(rig, ModuleCode::ExternalTrigger2);
    EXPECT_EQ(e.sources[kSourceExternalTrigger2].gates[e.currentVoice].gate, 1);
    // The other trigger has to stay closed, which shows that the code picks the source.
    EXPECT_EQ(e.sources[kSourceExternalTrigger1].gates[e.currentVoice].gate, 0);
    rig.message().selector = 0;
    send(rig, ModuleCode::ExternalTrigger2);
    EXPECT_EQ(e.sources[kSourceExternalTrigger2].gates[e.currentVoice].gate, 0);
}

TEST(DispatchSwitches, SelectorAndBusSwitchCommandsSetTheirFields) {
    test::EngineFixture rig;
    ModuleMessage& m = rig.message();
    m.selector = 1;
    send(rig, ModuleCode::ReferenceTone);
    // The selector is still 1 from the line above, so this command switches its own field on.
    send(rig, ModuleCode::EffectChoice);
    m.busSwitch = 1;
    send(rig, ModuleCode::ModEffect2);
    m.modWheel = 0.6f;
    send(rig, ModuleCode::ModWheel);
    m.modAmount1 = 0.1f, m.modAmount2 = 0.2f, m.modAmount3 = 0.3f, m.modAmount4 = 0.4f;
    send(rig, ModuleCode::Pads);
    EXPECT_EQ(rig->toneOn, 1);
    EXPECT_EQ(rig->chorusNotPhaser, 1);
    EXPECT_EQ(rig->modEffectOn[1], 1);
    // Only the second effect was switched, so the first must still be off.
    EXPECT_EQ(rig->modEffectOn[0], 0);
    // The wheel and the pads are checked at their targets, which take the sent value as it is.
    EXPECT_FLOAT_EQ(rig->modWheelTarget, 0.6f);
    const float pads[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rig->padTarget[i], pads[i]);
}

TEST(DispatchNotes, PolyNoteOnGatesAVoiceAndNoteOffReleasesIt) {
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    // Selector 3 starts a note here, and 0 lets it go further down.
    rig.message().selector = 3;
    rig.message().note = 64;
    rig.message().velocity = 126;
    send(rig, ModuleCode::Note);
    // The engine picks the voice, so the test searches for the open gate; -1 remains if there is
    // none.
    int gated = -1;
    for (int v = 0; v < e.activeVoices; ++v)
        if (e.sources[kSourceKeyboardGate].gates[v].gate) gated = v;
    // Has to stop the test, since a gated of -1 would index before the arrays below.
    ASSERT_GE(gated, 0);
    EXPECT_EQ(e.voiceNote[gated], 64);
    // A velocity of 126 already gives the full 1.0.
    EXPECT_FLOAT_EQ(e.voiceVelocity[gated], 1.0f);
    // The note is still 64 in the message, so this lets go of the same key.
    rig.message().selector = 0;
    send(rig, ModuleCode::Note);
    EXPECT_EQ(e.sources[kSourceKeyboardGate].gates[gated].gate, 0);
    // Closing the keyboard gate is half of a release: the release trigger of the same voice has to
    // open with it.
    EXPECT_EQ(e.sources[kSourceReleaseTrigger].gates[gated].gate, 1);
}

// With hold on, letting a key go leaves its gate open, and the release comes only when hold is
// switched off. The order of sends matters: hold, note on, note off, hold off.
TEST(DispatchHold, ReleasingHoldClosesTheGatesOfLetGoKeys) {
    test::EngineFixture rig;
    SynthEngine& e = rig.engine();
    ModuleMessage& m = rig.message();
    m.selector = 1;
    send(rig, ModuleCode::Hold);
    EXPECT_EQ(e.hold, 1);
    // The selector is shared between commands: it meant hold on a moment ago and now starts a
    // note.
    m.selector = 3, m.note = 60, m.velocity = 90;
    send(rig, ModuleCode::Note);
    m.selector = 0;
    send(rig, ModuleCode::Note);  // let go while held
    // Searched after the key was let go, so finding a voice at all is what proves that hold works.
    int gated = -1;
    for (int v = 0; v < e.activeVoices; ++v)
        if (e.sources[kSourceKeyboardGate].gates[v].gate) gated = v;
    ASSERT_GE(gated, 0) << "hold keeps the let-go key sounding";
    m.selector = 0;
    // No further note command is sent: ending hold alone has to release the voice, with its gate
    // closed and its release trigger open.
    send(rig, ModuleCode::Hold);
    EXPECT_EQ(e.hold, 0);
    EXPECT_EQ(e.sources[kSourceKeyboardGate].gates[gated].gate, 0);
    EXPECT_EQ(e.sources[kSourceReleaseTrigger].gates[gated].gate, 1);
}

}  // namespace
}  // namespace ostinar
