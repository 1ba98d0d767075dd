// Segment times measured on the output: a one-pole segment of time constant t
// covers 1 - 1/e (63.2%) of its way in t milliseconds, whatever the rate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/engine/dsp/envelope_rig.h"

namespace ostinar::test {
namespace {

constexpr float kOneOverE = 0.36787944f;

struct RateAndTime {
    float sampleRate;
    float timeMs;
    friend void PrintTo(const RateAndTime& p, std::ostream* os) {
        *os << p.timeMs << " ms at " << p.sampleRate << " Hz";
    }
};

class EnvelopeAttackTime : public ::testing::TestWithParam<RateAndTime> {};

TEST_P(EnvelopeAttackTime, AttackReaches63PercentAtItsTimeConstant) {
    const auto [rate, ms] = GetParam();
    EnvelopeRig rig(rate);
    rig.configure(EnvelopeRig::times(ms, 1000.0f, 0.5f, 100.0f));
    rig.gateOn(0);
    // Reaching within the margin of the peak takes ln(1000) = 6.9 time constants.
    const auto x = rig.run(rig.blocksFor(8.0f * ms));

    const double expected = ms * rate / 1000.0;  // samples
    // Sample i is the value after i + 1 steps.
    const int i63 = firstAtOrAbove(x, 1.0f - kOneOverE);
    ASSERT_GE(i63, 0);
    EXPECT_NEAR(i63 + 1, expected, 1.0);
    // The rise is exponential: 95% after three time constants.
    const int i95 = firstAtOrAbove(x, 1.0f - kOneOverE * kOneOverE * kOneOverE);
    ASSERT_GE(i95, 0);
    EXPECT_NEAR(i95 + 1, 3.0 * expected, 1.5);
    EXPECT_EQ(rig.env.stage(0), kStageDecay);
}

INSTANTIATE_TEST_SUITE_P(Rates, EnvelopeAttackTime,
                         ::testing::Values(RateAndTime{44100.0f, 1.0f}, RateAndTime{44100.0f, 10.0f},
                                           RateAndTime{44100.0f, 250.0f}, RateAndTime{96000.0f, 1.0f},
                                           RateAndTime{96000.0f, 10.0f}, RateAndTime{96000.0f, 250.0f},
                                           RateAndTime{48000.0f, 37.0f}));

class EnvelopeDecayTime : public ::testing::TestWithParam<RateAndTime> {};

TEST_P(EnvelopeDecayTime, DecayFallsToSustainWithItsTimeConstant) {
    const auto [rate, ms] = GetParam();
    const float sustain = 0.3f;
    EnvelopeRig rig(rate);
    rig.configure(EnvelopeRig::times(0.0f, ms, sustain, 100.0f));
    rig.gateOn(0);
    const auto x = rig.run(rig.blocksFor(10.0f * ms));

    // The attack hands over once it is within the margin of the peak.
    const int top = firstAtOrAbove(x, 1.0f - EnvelopeCore::kSegmentMargin);
    ASSERT_GE(top, 0);
    const float start = x[top];
    const int i63 = firstAtOrBelow(x, sustain + (start - sustain) * kOneOverE, top);
    ASSERT_GE(i63, 0);
    EXPECT_NEAR(i63 - top, ms * rate / 1000.0, 1.0);

    EXPECT_EQ(rig.env.stage(0), kStageSustain);
    EXPECT_NEAR(x.back(), sustain, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Rates, EnvelopeDecayTime,
                         ::testing::Values(RateAndTime{44100.0f, 5.0f}, RateAndTime{44100.0f, 80.0f},
                                           RateAndTime{96000.0f, 5.0f}, RateAndTime{96000.0f, 80.0f}));

class EnvelopeReleaseTime : public ::testing::TestWithParam<RateAndTime> {};

TEST_P(EnvelopeReleaseTime, ReleaseFallsToZeroWithItsTimeConstantAndFinishes) {
    const auto [rate, ms] = GetParam();
    EnvelopeRig rig(rate);
    rig.configure(EnvelopeRig::times(1.0f, 5.0f, 0.6f, ms));
    rig.gateOn(0);
    const auto held = rig.run(rig.blocksFor(100.0f));
    const float start = held.back();
    ASSERT_NEAR(start, 0.6f, 1e-3);

    rig.gateOff(0);
    const auto x = rig.run(rig.blocksFor(14.0f * ms));
    const int i63 = firstAtOrBelow(x, start * kOneOverE);
    ASSERT_GE(i63, 0);
    EXPECT_NEAR(i63 + 1, ms * rate / 1000.0, 1.0);

    // It ends once below 1e-4: after ln(start / 1e-4) time constants.
    const double endSamples = std::log(start / EnvelopeCore::kReleaseFloor) * ms * rate / 1000.0;
    const int iEnd = firstAtOrBelow(x, EnvelopeCore::kReleaseFloor);
    ASSERT_GE(iEnd, 0);
    EXPECT_NEAR(iEnd + 1, endSamples, 1.0 + endSamples * 1e-3);
    EXPECT_EQ(rig.env.stage(0), kStageFinished);
    EXPECT_GT(rig.env.releaseAge(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, EnvelopeReleaseTime,
                         ::testing::Values(RateAndTime{44100.0f, 10.0f}, RateAndTime{44100.0f, 300.0f},
                                           RateAndTime{96000.0f, 10.0f}, RateAndTime{96000.0f, 300.0f}));

// Times below a segment's floor run at the floor: 0.3 ms attack, 1 ms slope and
// decay, 10 ms release. Invalid numbers count as the floor too.
TEST(EnvelopeMinimumTimes, ZeroNegativeAndNanTimesRunAtTheFloor) {
    for (const float t : {0.0f, -20.0f, 0.1f, std::nanf("")}) {
        SCOPED_TRACE(t);
        EnvelopeRig rig(44100.0f);
        rig.configure(EnvelopeRig::times(t, t, 0.0f, t));
        rig.gateOn(0);
        const auto x = rig.run(4);
        const int i63 = firstAtOrAbove(x, 1.0f - kOneOverE);
        ASSERT_GE(i63, 0);
        EXPECT_NEAR(i63 + 1, EnvelopeCore::kMinAttackMs * 44.1, 1.0);
        const int top = firstAtOrAbove(x, 1.0f - EnvelopeCore::kSegmentMargin);
        const int iDecay = firstAtOrBelow(x, x[top] * kOneOverE, top);
        ASSERT_GE(iDecay, 0);
        EXPECT_NEAR(iDecay - top, EnvelopeCore::kMinDecayMs * 44.1, 1.0);

        EnvelopeRig rel(44100.0f);
        rel.configure(EnvelopeRig::times(t, 1000.0f, 1.0f, t));
        rel.gateOn(0);
        const float start = rel.run(4).back();
        rel.gateOff(0);
        const auto r = rel.run(40);
        const int iRelease = firstAtOrBelow(r, start * kOneOverE);
        ASSERT_GE(iRelease, 0);
        EXPECT_NEAR(iRelease + 1, EnvelopeCore::kMinReleaseMs * 44.1, 1.0);
    }
}

struct SlopeRun {
    std::vector<float> x;
    std::int32_t stage;
    int top;  // where the attack handed over
};

SlopeRun runWithSlope(float slopeLevel, float slopeMs, float decayMs, float sustain, float runMs) {
    EnvelopeRig rig(44100.0f);
    EnvelopeCells s = EnvelopeRig::times(0.0f, decayMs, sustain, 100.0f);
    s.slopeLevel = slopeLevel;
    s.slopeTime = slopeMs;
    rig.configure(s);
    rig.gateOn(0);
    SlopeRun r{rig.run(rig.blocksFor(runMs)), kStageIdle, 0};
    r.stage = rig.env.stage(0);
    r.top = firstAtOrAbove(r.x, 1.0f - EnvelopeCore::kSegmentMargin);
    return r;
}

TEST(EnvelopeSlope, SlopeSegmentFallsToItsLevelBeforeTheDecay) {
    const auto r = runWithSlope(0.7f, 20.0f, 400.0f, 0.1f, 150.0f);
    ASSERT_GE(r.top, 0);
    const int i63 = firstAtOrBelow(r.x, 0.7f + (r.x[r.top] - 0.7f) * kOneOverE, r.top);
    ASSERT_GE(i63, 0);
    EXPECT_NEAR(i63 - r.top, 20.0 * 44.1, 1.0);
    // Handed over to the slow decay near the slope level.
    EXPECT_EQ(r.stage, kStageDecay);
    EXPECT_NEAR(r.x.back(), 0.7f, 0.06f);
}

// A slow slope would dominate the fall if it ran: with a slope level of exactly
// 1.0 it never runs, and just below 1.0 it hands over to the decay at once.
TEST(EnvelopeSlope, SlopeLevelAtOrJustBelowOneLeavesTheFallToTheDecay) {
    for (const float slopeLevel : {1.0f, 0.999f}) {
        SCOPED_TRACE(slopeLevel);
        const auto r = runWithSlope(slopeLevel, 500.0f, 5.0f, 0.2f, 40.0f);
        ASSERT_GE(r.top, 0);
        const int i63 = firstAtOrBelow(r.x, 0.2f + (r.x[r.top] - 0.2f) * kOneOverE, r.top);
        ASSERT_GE(i63, 0);
        EXPECT_NEAR(i63 - r.top, 5.0 * 44.1, 2.0);
        EXPECT_EQ(r.stage, kStageSustain);
        EXPECT_NEAR(r.x.back(), 0.2f, 1e-3);
    }
}

TEST(EnvelopeSampleRate, RateChangeKeepsTimesInMilliseconds) {
    EnvelopeRig rig(44100.0f);
    rig.configure(EnvelopeRig::times(10.0f, 1000.0f, 0.5f, 50.0f));
    // The times arrived at 44.1 kHz; the rate changes afterwards.
    rig.env.setSampleRate(96000.0f);
    rig.gateOn(0);
    const auto x = rig.run(60);
    const int i63 = firstAtOrAbove(x, 1.0f - kOneOverE);
    ASSERT_GE(i63, 0);
    EXPECT_NEAR(i63 + 1, 10.0 * 96.0, 1.0);

    rig.env.setSampleRate(48000.0f);
    rig.gateOff(0);
    const float start = x.back();
    const auto r = rig.run(120);
    const int iRelease = firstAtOrBelow(r, start * kOneOverE);
    ASSERT_GE(iRelease, 0);
    EXPECT_NEAR(iRelease + 1, 50.0 * 48.0, 1.0);
}

TEST(EnvelopeSampleRate, HardRestartDischargeFollowsTheRate) {
    for (const float rate : {44100.0f, 96000.0f}) {
        SCOPED_TRACE(rate);
        EnvelopeRig rig(44100.0f);
        EnvelopeCells s = EnvelopeRig::times(5.0f, 1000.0f, 1.0f, 100.0f);
        s.retrigger = 1;
        rig.configure(s);
        rig.env.setSampleRate(rate);  // after the settings: only the rate changes
        rig.gateOn(0);
        const float start = rig.run(rig.blocksFor(60.0f)).back();
        rig.gateOn(0);  // again: retrigger
        const float* p = rig.block(0);
        ASSERT_EQ(rig.env.stage(0), kStageAttack);
        std::vector<float> x(p, p + EnvelopeRig::kBlock);
        const int i = firstAtOrBelow(x, start * kOneOverE);
        ASSERT_GE(i, 0);
        EXPECT_NEAR(i + 1, EnvelopeCore::kDischargeMs * rate / 1000.0, 1.0);
    }
}

}  // namespace
}  // namespace ostinar::test
