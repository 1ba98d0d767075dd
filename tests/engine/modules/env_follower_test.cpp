// The envelope follower inside the real render: the level of a sine, the time constant of a step,
// the comparator's hysteresis and its any-voice retrigger flags, read block by block from the
// follower's own ports while a held note keeps voice 0 sounding, and the sequencer stepped by its
// triggers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "module_rig.h"

namespace ostinar::test {
namespace {

constexpr int32_t kFollowerEnvelope = 138, kFollowerTrigger = 139, kFollowerInverted = 140;
constexpr int32_t kFollowerAudio = 169, kFollowerControl = 170;
constexpr int32_t kMixerIn1 = 100, kInEnvelope3 = 139;
constexpr int32_t kSequencerRow1 = 104, kSequencerNext = 157, kNoiseLowPassIn = 148;

struct FollowerRig : ModuleRig {
    // time in 10 ms steps; mode 1 keeps the envelope at audio rate.
    FollowerRig(double rate, float time, float thresholdDb) : ModuleRig(rate) {
        rig.connect(kOutExtLeft, kFollowerAudio);
        rig.connect(kFollowerEnvelope, kMixerIn1);
        rig.connect(kFollowerTrigger, kInEnvelope2);
        rig.connect(kFollowerInverted, kInEnvelope3);
        toVca1(kOutExtLeft);
        message().envAttackTime = time;
        message().followerThreshold = thresholdDb;
        message().selector = 1;
        dispatch(ModuleCode::Follower1);
    }
    const EnvFollowerModule& follower() { return engine().followers[0]; }
    std::span<const float> envelopeBlock() {
        return {follower().port(EnvFollowerModule::kPortEnvelope, 0)->data,
                static_cast<std::size_t>(kBlockSize)};
    }
    const GateRecord& record(int32_t selector) { return *follower().port(selector, 0)->gateRecord(); }
    // One engine block per host call.
    void block(float left, float right) { hostBlock(rig, left, right); }
};

TEST(EnvFollower, SineOfAmplitudeOneSettlesAtTwoOverPi) {
    for (const double rate : {44100.0, 96000.0}) {
        FollowerRig r(rate, 10.0f, 0.0f);
        r.run(sine(1000.0, 1.0, static_cast<std::size_t>(rate), rate));
        double mean = 0.0;
        for (float x : r.envelopeBlock()) mean += x;
        mean /= kBlockSize;
        EXPECT_NEAR(mean, 2.0 / std::numbers::pi, 0.01) << rate;
        EXPECT_LT(peak(r.envelopeBlock()) - 2.0 / std::numbers::pi, 0.02) << rate;
    }
}

// A step from 0 to 1 covers 63 % in the time constant: time x 10 ms.
TEST(EnvFollower, StepReachesSixtyThreePercentInTheTimeConstant) {
    for (const double rate : {44100.0, 96000.0}) {
        FollowerRig r(rate, 5.0f, 0.0f);
        for (int32_t b = 0; b < 20; ++b) r.block(0.0f, 0.0f);
        int64_t start = -1, reached = -1;
        for (int64_t b = 0; b < 200 && reached < 0; ++b) {
            r.block(1.0f, 0.0f);
            const auto env = r.envelopeBlock();
            for (int32_t i = 0; i < kBlockSize; ++i) {
                const int64_t at = b * kBlockSize + i;
                if (start < 0 && env[i] > 0.0f) start = at;
                if (reached < 0 && env[i] >= 1.0 - std::exp(-1.0)) reached = at;
            }
        }
        ASSERT_GE(start, 0);
        ASSERT_GE(reached, 0);
        EXPECT_NEAR(static_cast<double>(reached - start + 1) / rate, 0.05, 0.0005) << rate;
    }
}

// Threshold -6 dB (0.501): the trigger opens above +1 dB (0.562) and closes below -1 dB (0.447).
TEST(EnvFollower, ComparatorSwitchesOnlyOutsideTheHysteresisBand) {
    struct Step {
        float level;
        int32_t gate;
    };
    FollowerRig r(44100.0, 1.0f, -6.0f);
    r.rig.connect(kOutExtRight, kFollowerControl);
    for (const Step s : {Step{0.3f, 0}, Step{0.54f, 0}, Step{0.58f, 1}, Step{0.46f, 1}, Step{0.54f, 1},
                         Step{0.43f, 0}, Step{0.55f, 0}, Step{2.0f, 1}}) {
        for (int32_t b = 0; b < 10; ++b) r.block(0.1f, s.level);
        EXPECT_EQ(r.record(EnvFollowerModule::kPortTrigger).gate, s.gate) << s.level;
        EXPECT_EQ(r.record(EnvFollowerModule::kPortInvertedTrigger).gate, 1 - s.gate) << s.level;
        EXPECT_EQ(r.engine().getEnvFollowerGate(0), s.gate) << s.level;
    }
}

TEST(EnvFollower, EachCrossingFlagsOneRetrigger) {
    FollowerRig r(44100.0, 1.0f, -6.0f);
    r.rig.connect(kOutExtRight, kFollowerControl);
    int32_t rising = 0, falling = 0;
    for (int32_t crossing = 0; crossing < 3; ++crossing) {
        for (const float level : {1.0f, 0.1f}) {
            for (int32_t b = 0; b < 20; ++b) {
                r.block(0.1f, level);
                rising += r.record(EnvFollowerModule::kPortTrigger).anyRetrigger;
                falling += r.record(EnvFollowerModule::kPortInvertedTrigger).anyRetrigger;
            }
        }
    }
    EXPECT_EQ(rising, 3);
    // The inverted trigger opens on each fall (the first block below the threshold opens it too).
    EXPECT_EQ(falling, 4);
}

// The follower's trigger on the sequencer's next input: the level crossing the threshold moves the
// stopped sequencer one step, however long it then stays above it; the inverted trigger moves it
// one step on each fall, however long the quiet lasts. A trigger at every block the level stays
// past the threshold would race through the steps at the block rate instead.
TEST(EnvFollower, EachCrossingStepsTheSequencerOnceHoweverLongTheLevelStays) {
    struct Case {
        int32_t port;
        float during, between;  // the control level of each burst and between bursts
    };
    for (const Case c : {Case{kFollowerTrigger, 1.0f, 0.1f}, Case{kFollowerInverted, 0.1f, 1.0f}}) {
        FollowerRig r(44100.0, 1.0f, -6.0f);
        r.rig.connect(kOutExtRight, kFollowerControl);
        r.rig.connect(kSequencerRow1, kNoiseLowPassIn);  // the sequencer runs while a row is taken
        for (int32_t k = 0; k < 8; ++k) {
            r.message().seqIndex = k;
            r.message().seqWait = 1;
            r.message().seqNext = (k + 1) % 8;
            r.dispatch(ModuleCode::SequencerStep);
        }
        for (int32_t b = 0; b < 20; ++b) r.block(0.1f, c.between);
        r.rig.connect(c.port, kSequencerNext);
        for (int32_t b = 0; b < 20; ++b) r.block(0.1f, c.between);
        for (const int32_t burst : {2, 5, 40, 300}) {
            const int32_t before = r.engine().getSequencerStep();
            for (int32_t b = 0; b < burst; ++b) r.block(0.1f, c.during);
            for (int32_t b = 0; b < 30; ++b) r.block(0.1f, c.between);
            EXPECT_EQ(r.engine().getSequencerStep(), (before + 1) % 8) << "port " << c.port << ", " << burst;
        }
        EXPECT_EQ(r.engine().sequencer.isRunning(), 0);
    }
}

}  // namespace
}  // namespace ostinar::test
