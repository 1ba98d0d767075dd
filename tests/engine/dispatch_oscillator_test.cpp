// Oscillator command, bend ranges, pitch bend and voice spread. Expected ratios come from their
// musical meaning: a cell of 0..1 spans -12..+12 semitones (or the interval steps), range k is an
// octave shift, a bend range of 48 semitones is four octaves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/engine_fixture.h"

namespace ostinar {
namespace {

// Sends single commands to a stopped engine through the fixture's message and reads the resulting
// state back, so no audio is rendered here. The clamping tests build a new fixture for each case,
// which keeps a value left by one case from passing the next. The pitch-bend and spread tests send
// several commands to one engine, because their result depends on what earlier commands stored.
// Cells sendOscillator does not write must be set in the message before the call. NaN and infinity
// are sent beside plain out-of-range numbers, since a clamp made of ordinary comparisons can let
// NaN through.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Twelve equal steps double the frequency: 12 gives 2, -12 gives 0.5 and 7 gives about 1.498.
double semitones(double n) { return std::pow(2.0, n / 12.0); }

// An oscillator command at unit range (x1) with no chord, so the tune ratio is the step itself.
void sendOscillator(test::EngineFixture& rig, int32_t index, float frequency, int32_t range = 3,
                    float chord = 0.5f) {
    // The fixture's message is reused, so cells a test set earlier, such as oscSync or amount, go
    // out with this command, while the four written here are overwritten.
    ModuleMessage& m = rig.message();
    m.moduleIndex = index;
    m.oscFrequency = frequency;
    m.oscChord = chord;
    m.range = range;
    rig->dispatchWhileStopped(m, ModuleCode::Oscillator);
}

TEST(DispatchOscillator, IndexIsClampedToTheNineOscillators) {
    struct Case {
        int32_t sent, addressed;
    };
    for (const Case c : {Case{-3, 0}, Case{0, 0}, Case{4, 4}, Case{8, 8}, Case{9, 8}, Case{40, 8},
                         Case{std::numeric_limits<int32_t>::min(), 0}}) {
        test::EngineFixture rig;
        // Choice 3 and sync 1 differ from the 1 and 0 expected in untouched oscillators, so a
        // write to the wrong one shows.
        rig.message().keyboardChoice = 3;
        rig.message().oscSync = 1;
        sendOscillator(rig, c.sent, 0.5f);
        for (int i = 0; i < kOscillatorCount; ++i) {
            EXPECT_EQ(rig->oscKeyboardChoice[i], i == c.addressed ? 3 : 1)
                << "sent " << c.sent << " osc " << i;
            EXPECT_EQ(rig->oscSync[i], i == c.addressed ? 1 : 0);
        }
    }
}

TEST(DispatchOscillator, PulseWidthIsClampedAndWrittenBackIntoTheMessage) {
    struct Case {
        float sent, stored;
    };
    for (const Case c : {Case{0.3f, 0.3f}, Case{0.8f, 0.5f}, Case{0.5f, 0.5f}, Case{-0.2f, 0.0f},
                         Case{kNaN, 0.0f}, Case{kInf, 0.5f}}) {
        test::EngineFixture rig;
        rig.message().oscWidth = c.sent;
        sendOscillator(rig, 2, 0.5f);
        EXPECT_FLOAT_EQ(rig->oscWidth[2], c.stored) << "sent " << c.sent;
        EXPECT_FLOAT_EQ(rig.message().oscWidth, c.stored) << "sent " << c.sent;
    }
}

TEST(DispatchOscillator, FrequencyCellSpansTwoOctavesAndClampsOutsideIt) {
    struct Case {
        float cell;
        double semis;
    };
    // The cell selects a whole semitone: 24 * 0.75 - 12 = 6, while 0.99 gives 23.76, which drops
    // to step 23 and so 11 semitones. Converting 1e30, an infinity or NaN straight to an integer
    // is undefined in C++, so such cells need the clamp first.
    const Case cases[] = {{0.5f, 0},    {0.0f, -12}, {1.0f, 12}, {0.75f, 6},   {0.99f, 11}, {1.7f, 12},
                          {-3.0f, -12}, {kNaN, -12}, {kInf, 12}, {-kInf, -12}, {1e30f, 12}, {-1e-30f, -12}};
    for (const Case& c : cases) {
        test::EngineFixture rig;
        rig.message().oscIntervalSteps = 0;
        sendOscillator(rig, 0, c.cell);
        EXPECT_NEAR(rig->oscTuneRatio[0], semitones(c.semis), 1e-6) << "cell " << c.cell;
    }
}

// Twenty-four steps cover twelve octaves. Cell 0.5 is index 12, so 2^(6-6) = 1. Index 13 lies a
// fifth below the octave at index 14, which gives 2 / 1.5 = 4/3.
TEST(DispatchOscillator, IntervalStepsRunFromSixOctavesDownToSixUp) {
    struct Case {
        float cell;
        double ratio;
    };
    // Steps alternate between a fifth below the octave and the octave: index 2j is 2^(j-6).
    const Case cases[] = {{0.0f, 1.0 / 64},           {0.5f, 1.0},  {1.0f, 64.0},
                          {13.0f / 24.0f, 4.0 / 3.0}, {2.0f, 64.0}, {kNaN, 1.0 / 64}};
    for (const Case& c : cases) {
        test::EngineFixture rig;
        rig.message().oscIntervalSteps = 1;
        sendOscillator(rig, 1, c.cell);
        EXPECT_NEAR(rig->oscTuneRatio[1], c.ratio, 1e-6 * c.ratio) << "cell " << c.cell;
    }
}

TEST(DispatchOscillator, RangesShiftByOctavesAndApplyTheChord) {
    struct Case {
        int32_t range;
        double factor;
        int32_t lowRange;
    };
    // Ranges 1 to 5 multiply by 2^(range - 3), from a quarter up to 4. Range 0 leaves that
    // pattern: it drops ten octaves and is the one range here that raises the low-range flag.
    const Case cases[] = {{0, 1.0 / 1024, 1}, {1, 0.25, 0}, {2, 0.5, 0},
                          {3, 1.0, 0},        {4, 2.0, 0},  {5, 4.0, 0}};
    const double chord = semitones(7);  // a fifth: cell 19/24
    for (const Case& c : cases) {
        test::EngineFixture rig;
        // Start from the opposite flag, so the check fails if the command does not write it.
        rig->oscLowRange[6] = 1 - c.lowRange;
        rig.message().oscIntervalSteps = 0;
        rig.message().amount = 0.7f;
        sendOscillator(rig, 6, 0.5f, c.range, 19.0f / 24.0f);
        EXPECT_NEAR(rig->oscTuneRatio[6], c.factor * chord, 1e-6 * c.factor * chord) << "range " << c.range;
        EXPECT_EQ(rig->oscLowRange[6], c.lowRange) << "range " << c.range;
        EXPECT_FLOAT_EQ(rig->oscAmount[6], 0.7f);
    }
}

// The ratio is still rewritten from the frequency cell, 0.75 giving 6 semitones, but the chord of
// 7 semitones is not multiplied in and the sent amount of 0.3 is dropped.
TEST(DispatchOscillator, UnknownRangeKeepsTheBareStepAndLeavesAmountAndLowRange) {
    for (int32_t range : {6, -1, 99}) {
        test::EngineFixture rig;
        rig->oscLowRange[3] = 1;
        rig.message().amount = 0.3f;
        rig.message().oscIntervalSteps = 0;
        sendOscillator(rig, 3, 0.75f, range, 19.0f / 24.0f);
        EXPECT_NEAR(rig->oscTuneRatio[3], semitones(6), 1e-6) << "range " << range;
        EXPECT_FLOAT_EQ(rig->oscAmount[3], 1.0f);
        EXPECT_EQ(rig->oscLowRange[3], 1);
    }
}

TEST(DispatchOscillator, ChordCellIsClampedLikeTheFrequencyCell) {
    struct Case {
        float cell;
        double semis;
    };
    for (const Case c : {Case{1.0f, 12}, Case{5.0f, 12}, Case{-1.0f, -12}, Case{kNaN, -12}}) {
        test::EngineFixture rig;
        rig.message().oscIntervalSteps = 0;
        sendOscillator(rig, 0, 0.5f, 3, c.cell);
        EXPECT_NEAR(rig->oscTuneRatio[0], semitones(c.semis), 1e-6) << "chord " << c.cell;
    }
}

TEST(DispatchOscillator, KeyboardFollowOffMakesOneSharedFixedPitchVoice) {
    test::EngineFixture rig;
    rig.message().keyboardFollowOn = 0;
    sendOscillator(rig, 5, 0.5f);
    EXPECT_EQ(rig->oscKeyboardFollow[5], 0);
    EXPECT_EQ(rig->oscillatorSettings.fixedPitch, 1);
    EXPECT_EQ(rig->oscillators[5].voiceState(0), kVoiceSounding);
    EXPECT_EQ(rig->oscillators[5].port(OscillatorModule::kPortSaw, 1).shared, 1);

    // Sent to the same engine on purpose: following the keyboard again has to free slot 0 and
    // clear the shared mark, which a new fixture could not show.
    rig.message().keyboardFollowOn = 1;
    sendOscillator(rig, 5, 0.5f);
    EXPECT_EQ(rig->oscKeyboardFollow[5], 1);
    EXPECT_EQ(rig->oscillatorSettings.fixedPitch, 0);
    EXPECT_EQ(rig->oscillators[5].voiceState(0), kVoiceFree);
    EXPECT_EQ(rig->oscillators[5].port(OscillatorModule::kPortSaw, 1).shared, 0);
}

TEST(DispatchBendRange, OscillatorRangeIsOneToFortyEightSemitonesAndClamps) {
    struct Case {
        float cell;
        double semis;
    };
    // Cell 0 is one semitone, not none, so the lowest ratio is about 1.0595. Cell 0.5 gives 24
    // semitones, a ratio of 4.
    const Case cases[] = {{0.0f, 1}, {1.0f, 48}, {0.5f, 24}, {2.0f, 48}, {-1.0f, 1}, {kNaN, 1}, {kInf, 48}};
    for (const Case& c : cases) {
        test::EngineFixture rig;
        rig.message().bendRangeOsc = c.cell;
        rig.message().bendRangeFilter = 3.0f;
        rig->dispatchWhileStopped(rig.message(), ModuleCode::BendRanges);
        EXPECT_NEAR(rig->bendRatioOsc, semitones(c.semis), 1e-5 * semitones(c.semis)) << "cell " << c.cell;
        EXPECT_FLOAT_EQ(rig->bendRatioFilter, 3.0f);
    }
}

TEST(DispatchPitchBend, FactorsFollowTheBendingFollowersWithTheirSign) {
    test::EngineFixture rig;
    ModuleMessage& m = rig.message();
    // Followers 1 and 4 bend, 4 inverted; followers 2 and 3 do not bend.
    for (int32_t k = 0; k < 4; ++k) {
        m.followBend = k == 0 ? 1 : (k == 3 ? 2 : 0);
        rig->dispatchWhileStopped(
            m, static_cast<ModuleCode>(static_cast<int32_t>(ModuleCode::KeyFollower1) + k));
    }
    m.bendRangeOsc = 1.0f;     // 48 semitones: x16 at full bend
    m.bendRangeFilter = 4.0f;  // the filter ratio is taken as sent
    rig->dispatchWhileStopped(m, ModuleCode::BendRanges);
    // Choices count followers from one. 0, 5 and -1 lie outside 1..4, and 2 and 3 name followers
    // that do not bend, so these oscillators all expect factor 1.
    const int32_t oscChoice[kOscillatorCount] = {1, 4, 0, 2, 3, 5, -1, 1, 4};
    for (int32_t i = 0; i < kOscillatorCount; ++i) {
        m.keyboardChoice = oscChoice[i];
        sendOscillator(rig, i, 0.5f);
    }
    const int32_t filterChoice[kFilterCount] = {1, 4, 2, 0};
    for (int32_t k = 0; k < kFilterCount; ++k) {
        m.keyboardChoice = filterChoice[k];
        rig->dispatchWhileStopped(m,
                                  static_cast<ModuleCode>(static_cast<int32_t>(ModuleCode::FilterKeys1) + k));
    }

    struct Case {
        float bend;
        double up;  // factor of a follower bending upwards
        double filterUp;
    };
    // The factor is the stored ratio raised to the bend: at 0.5 the oscillators get 16^0.5 = 4 and
    // the filters 4^0.5 = 2.
    for (const Case c :
         {Case{1.0f, 16.0, 4.0}, Case{0.5f, 4.0, 2.0}, Case{-1.0f, 1.0 / 16, 0.25}, Case{0.0f, 1.0, 1.0}}) {
        m.pitchBend = c.bend;
        // Ratios and choices are not sent again between cases, so they must persist, and the
        // closing bend of 0 must bring the factors back to 1 without accumulating.
        rig->dispatchWhileStopped(m, ModuleCode::PitchBend);
        const double oscExpected[kOscillatorCount] = {c.up, 1.0 / c.up, 1, 1, 1, 1, 1, c.up, 1.0 / c.up};
        for (int32_t i = 0; i < kOscillatorCount; ++i)
            EXPECT_NEAR(rig->oscBendFactor[i], oscExpected[i], 1e-5 * oscExpected[i])
                << "bend " << c.bend << " osc " << i;
        const double filterExpected[kFilterCount] = {c.filterUp, 1.0 / c.filterUp, 1, 1};
        for (int32_t k = 0; k < kFilterCount; ++k)
            EXPECT_NEAR(rig->filterBendFactor[k], filterExpected[k], 1e-5 * filterExpected[k])
                << "bend " << c.bend << " filter " << k;
    }
}

// The spread's logistic map from the engine's fixed seed: 32 steps at preparation, then 32 per
// command.
struct LogisticMap {
    double x = 0.1;
    double r = 0.9999999;
    // Keep double and this order of operations. The map is chaotic and a rounding difference
    // roughly doubles per step, so one in the last bit would spoil the expected values well before
    // the 160 steps taken below are over.
    double next() { return x = 4.0 * r * x * (1.0 - x); }
};

TEST(DispatchVoiceSpread, FollowsTheLogisticMapFromTheFixedSeedAndKeepsRunning) {
    test::EngineFixture rig;
    LogisticMap map;
    for (int v = 0; v < kVoiceSlots; ++v) map.next();  // the preparation's own spread
    for (float amount : {0.5f, 0.5f, 1.0f, 0.0f}) {
        rig.message().amount = amount;
        rig->dispatchWhileStopped(rig.message(), ModuleCode::VoiceSpread);
        // Even amount 0 leaves a spread of 0.01, and amount 1 gives 0.11. What one bus gains the
        // other loses, so each voice's two gains sum to 1.
        const double a = 0.1 * amount + 0.01;
        for (int v = 0; v < kVoiceSlots; ++v) {
            const double x = map.next();
            // Detune grows with the slot (up to 0.22 x amount) plus a tiny per-voice offset.
            EXPECT_NEAR(rig->voiceDetune[v], 1.0 + v / 32.0 * amount * 0.22 + x * 1e-4, 2e-7)
                << amount << " voice " << v;
            EXPECT_NEAR(rig->voiceBus1Gain[v], 0.5 + a * x, 1e-6) << amount << " voice " << v;
            EXPECT_NEAR(rig->voiceBus2Gain[v], 0.5 - a * x, 1e-6) << amount << " voice " << v;
        }
    }
}

TEST(DispatchVoiceSpread, TwoFreshEnginesSpreadIdenticallyAndARepeatGivesNewOffsets) {
    test::EngineFixture a, b;
    float first[kVoiceSlots];
    for (int round = 0; round < 3; ++round) {
        for (test::EngineFixture* rig : {&a, &b}) {
            rig->message().amount = 0.8f;
            (*rig)->dispatchWhileStopped(rig->message(), ModuleCode::VoiceSpread);
        }
        for (int v = 0; v < kVoiceSlots; ++v) {
            EXPECT_EQ(a->voiceDetune[v], b->voiceDetune[v]);
            EXPECT_EQ(a->voiceBus1Gain[v], b->voiceBus1Gain[v]);
            EXPECT_EQ(a->voiceBus2Gain[v], b->voiceBus2Gain[v]);
        }
        if (round == 0) {
            for (int v = 0; v < kVoiceSlots; ++v) first[v] = a->voiceBus1Gain[v];
        } else {
            int differing = 0;
            // Not every slot has to differ, since two separate map values can still round to the
            // same float gain.
            for (int v = 0; v < kVoiceSlots; ++v) differing += first[v] != a->voiceBus1Gain[v];
            EXPECT_GT(differing, kVoiceSlots / 2) << "round " << round;
        }
    }
    EXPECT_EQ(a->spreadState, b->spreadState);
}

}  // namespace
}  // namespace ostinar
