// Stage machine: triggers, retriggers, loop, release hold, voice count changes
// and silencing, observed on the output and on the stages the voice logic reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/engine/dsp/envelope_rig.h"

namespace ostinar::test {
namespace {

float maxOf(const std::vector<float>& x) { return *std::max_element(x.begin(), x.end()); }
float minOf(const std::vector<float>& x) { return *std::min_element(x.begin(), x.end()); }

TEST(EnvelopeStages, WithoutSettingsTheGateJumpsToFullLevelAndSustains) {
    EnvelopeRig rig;
    rig.gateOn(0);
    const float* p = rig.block(0);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[EnvelopeRig::kBlock - 1], 1.0f);
    EXPECT_EQ(rig.env.stage(0), kStageSustain);
}

TEST(EnvelopeStages, UntriggeredVoicesStayIdleAndSilent) {
    EnvelopeRig rig;
    rig.configure(EnvelopeRig::times(1.0f, 1.0f, 1.0f, 10.0f));
    rig.gateOn(2);
    rig.run(20, 2);
    EXPECT_EQ(rig.env.stage(2), kStageSustain);
    for (int v : {0, 1, 3, 7}) {
        EXPECT_EQ(rig.env.stage(v), kStageIdle);
        EXPECT_EQ(maxOf(rig.buffer(v)), 0.0f);
    }
}

TEST(EnvelopeStages, HistoryHoldsTheTailOfThePreviousBlock) {
    EnvelopeRig rig;
    rig.configure(EnvelopeRig::times(20.0f, 100.0f, 0.5f, 50.0f));
    rig.gateOn(0);
    const float* first = rig.block(0);
    const std::vector<float> previous(first, first + EnvelopeRig::kBlock);
    rig.block(0);
    const auto& buffer = rig.buffer(0);
    for (int i = 0; i < EnvelopeRig::kHistory; ++i)
        EXPECT_EQ(buffer[i], previous[EnvelopeRig::kBlock - EnvelopeRig::kHistory + i]);
}

// A retrigger without hard restart continues the attack upward from where the
// voice stands and aims a little above full level; with hard restart the voice
// first falls to 0 for one block, then attacks toward full level.
TEST(EnvelopeRetrigger, LegatoRetriggerContinuesUpwardWhileHardRestartDischargesFirst) {
    for (const int hardRestart : {0, 1}) {
        SCOPED_TRACE(hardRestart);
        EnvelopeRig rig;
        EnvelopeCells s = EnvelopeRig::times(1.0f, 200.0f, 0.0f, 100.0f);
        s.retrigger = hardRestart;
        rig.configure(s);
        rig.gateOn(0);
        float level = 1.0f;
        while (rig.env.stage(0) != kStageDecay || level > 0.6f) level = rig.block(0)[EnvelopeRig::kBlock - 1];
        ASSERT_EQ(rig.env.stage(0), kStageDecay);

        rig.gateOn(0);  // key struck again while the gate is on
        const float* p = rig.block(0);
        const std::vector<float> first(p, p + EnvelopeRig::kBlock);
        const auto rest = rig.run(20);
        if (hardRestart == 0) {
            EXPECT_GT(first[0], level);
            EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
            EXPECT_GT(maxOf(rest), EnvelopeCore::kMaxPeak - 2 * EnvelopeCore::kSegmentMargin);
            EXPECT_LE(maxOf(rest), EnvelopeCore::kMaxPeak);
        } else {
            EXPECT_TRUE(std::is_sorted(first.rbegin(), first.rend()));
            EXPECT_LT(first.back(), 0.01f);
            EXPECT_GT(maxOf(rest), 1.0f - 2 * EnvelopeCore::kSegmentMargin);
            EXPECT_LE(maxOf(rest), 1.0f);
        }
        EXPECT_EQ(rig.env.age(0), 21);
    }
}

TEST(EnvelopeRetrigger, PeakAimsAboveFullLevelOnlyFromAStandingValue) {
    EnvelopeRig rig;
    rig.configure(EnvelopeRig::times(1.0f, 5.0f, 0.02f, 10.0f));
    rig.gateOn(0);
    rig.run(80);
    ASSERT_EQ(rig.env.stage(0), kStageSustain);
    rig.gateOn(0);  // from 0.02: peak 1.02
    EXPECT_NEAR(maxOf(rig.run(10)), 1.02f - 0.0005f, 0.0006f);

    rig.gateOff(0);
    rig.run(100);
    ASSERT_EQ(rig.env.stage(0), kStageFinished);
    rig.gateOn(0);  // from 0: peak 1.0
    EXPECT_LE(maxOf(rig.run(10)), 1.0f);
}

TEST(EnvelopeLoop, LoopCyclesWhileTheGateIsHeldAndFinishesAfterIt) {
    EnvelopeRig rig;
    EnvelopeCells s = EnvelopeRig::times(1.0f, 1.0f, 0.5f, 10.0f);
    s.loop = 1;
    rig.configure(s);
    rig.gateOn(0);

    std::vector<std::int32_t> seen;
    std::vector<float> x;
    for (int b = 0; b < 700; ++b) {
        const float* p = rig.block(0);
        x.insert(x.end(), p, p + EnvelopeRig::kBlock);
        if (seen.empty() || seen.back() != rig.env.stage(0)) seen.push_back(rig.env.stage(0));
    }
    // Count complete cycles Attack -> Decay -> Sustain -> Release -> Attack.
    const std::vector<std::int32_t> cycle{kStageAttack, kStageDecay, kStageSustain, kStageRelease};
    int cycles = 0;
    for (std::size_t i = 0; i + cycle.size() <= seen.size(); i += cycle.size()) {
        ASSERT_TRUE(std::equal(cycle.begin(), cycle.end(), seen.begin() + i)) << "at " << i;
        ++cycles;
    }
    EXPECT_GE(cycles, 5);
    EXPECT_GT(maxOf(x), 0.99f);
    EXPECT_LT(minOf(std::vector<float>(x.begin() + 500, x.end())), 0.001f);
    EXPECT_EQ(rig.env.releaseAge(0), 0);  // looping releases do not age the note

    rig.gateOff(0);
    const auto tail = rig.run(150);
    EXPECT_EQ(rig.env.stage(0), kStageFinished);
    EXPECT_LT(tail.back(), EnvelopeCore::kReleaseFloor);
    EXPECT_GT(rig.env.releaseAge(0), 0);
}

TEST(EnvelopeReleaseHold, HeldReleaseWaitsAtSustainUntilTheHoldIsLifted) {
    EnvelopeRig rig;
    EnvelopeCells s = EnvelopeRig::times(1.0f, 10.0f, 0.4f, 20.0f);
    s.releaseHold = 1;
    rig.configure(s);
    rig.gateOn(0);
    rig.run(10);
    rig.gateOff(0);
    const auto held = rig.run(200);
    EXPECT_EQ(rig.env.stage(0), kStageRelease);
    EXPECT_NEAR(held.back(), 0.4f, 2e-3);
    EXPECT_GT(minOf(held), 0.39f);

    s.releaseHold = 0;
    rig.env.handleMessage(s, kEnvelopeCodeReleaseHold);
    const auto released = rig.run(rig.blocksFor(20.0f * 12));
    EXPECT_EQ(rig.env.stage(0), kStageFinished);
    EXPECT_LT(released.back(), EnvelopeCore::kReleaseFloor);
}

TEST(EnvelopeReleaseHold, HoldBelongsToEachEnvelopeAlone) {
    EnvelopeRig vca1;
    EnvelopeRig vca2;
    EnvelopeCells held = EnvelopeRig::times(1.0f, 10.0f, 0.4f, 20.0f);
    held.releaseHold = 1;
    EnvelopeCells free = held;
    free.releaseHold = 0;
    vca1.configure(held);
    vca2.configure(free);
    for (EnvelopeRig* rig : {&vca1, &vca2}) {
        rig->gateOn(0);
        rig->run(10);
        rig->gateOff(0);
        rig->run(200);
    }
    EXPECT_EQ(vca1.env.stage(0), kStageRelease);
    EXPECT_EQ(vca2.env.stage(0), kStageFinished);
}

// Voices 1 and 3 sustain, then the voice count drops to 2.
class EnvelopeReducedVoiceCount : public ::testing::Test {
protected:
    void SetUp() override {
        rig.configure(EnvelopeRig::times(1.0f, 5.0f, 0.8f, 10.0f));
        rig.gateOn(1);
        rig.gateOn(3);
        rig.run(60);
        setVoiceCount(2);
    }
    void setVoiceCount(int n) {
        EnvelopeCells s;
        s.voiceCount = n;
        rig.env.handleMessage(s, kEnvelopeCodeVoiceCount);
    }
    EnvelopeRig rig{44100.0f, 4};
};

TEST_F(EnvelopeReducedVoiceCount, VoicesAboveTheCountFinishAndReleaseThemselves) {
    EXPECT_EQ(rig.env.runningVoiceCount(), 4);
    rig.run(5, 3);
    EXPECT_EQ(rig.env.stage(3), kStageSustain);

    rig.gateOff(3);
    const auto x = rig.run(120, 3);
    EXPECT_EQ(rig.env.stage(3), kStageFinished);
    EXPECT_LT(x.back(), EnvelopeCore::kReleaseFloor);
    EXPECT_EQ(rig.env.stage(1), kStageSustain);  // the lower voice is untouched
    EXPECT_NEAR(rig.data(1)[0], 0.8f, 1e-3);
    EXPECT_EQ(rig.env.runningVoiceCount(), 2);
}

TEST_F(EnvelopeReducedVoiceCount, SilencingActsOnTheVoiceItselfAboveTheCount) {
    EnvelopeCells s;
    s.voice = 3;
    rig.env.handleMessage(s, kEnvelopeCodeSilenceVoice);
    rig.unbind(3);
    rig.run(1);
    EXPECT_EQ(rig.env.stage(3), kStageIdle);
    EXPECT_EQ(rig.env.stage(1), kStageSustain);
    EXPECT_EQ(rig.env.runningVoiceCount(), 2);
    // The idled voice's buffer is cleared once it is visited again.
    setVoiceCount(4);
    rig.run(1);
    EXPECT_EQ(maxOf(rig.buffer(3)), 0.0f);
}

// After all notes off a trigger source such as the release trigger may stay on;
// a voice silenced with that gate marked as seen must not start again until the
// gate really changes, while one silenced plainly restarts from the open gate.
TEST(EnvelopeSilence, SilencedVoiceWithItsGateSeenWaitsForAFreshGate) {
    for (const int gateSeen : {0, 1}) {
        SCOPED_TRACE(gateSeen);
        EnvelopeRig rig;
        rig.configure(EnvelopeRig::times(1.0f, 5.0f, 0.8f, 10.0f));
        rig.gateOn(0);
        rig.run(60);
        rig.env.silenceVoice(0, gateSeen);
        const auto after = rig.run(10);
        if (gateSeen != 0) {
            EXPECT_EQ(rig.env.stage(0), kStageIdle);
            EXPECT_EQ(maxOf(after), 0.0f);
            rig.gateOff(0);
            rig.run(2);
            rig.gateOn(0);
            EXPECT_GT(maxOf(rig.run(5)), 0.5f);
        } else {
            EXPECT_EQ(rig.env.age(0), 10);  // started again at the first block
            EXPECT_GT(maxOf(after), 0.5f);
        }
    }
}

TEST(EnvelopeSilence, InactiveModuleZeroesItsBuffersOnceAndIdles) {
    EnvelopeRig rig;
    rig.configure(EnvelopeRig::times(1.0f, 5.0f, 0.8f, 10.0f));
    rig.gateOn(0);
    rig.run(5);
    rig.env.silenceOutputs(rig.pointers());
    EXPECT_EQ(rig.env.stage(0), kStageIdle);
    EXPECT_EQ(maxOf(rig.buffer(0)), 0.0f);
}

TEST(EnvelopeGate, UnboundInputLeavesTheVoiceAlone) {
    EnvelopeRig rig;
    rig.configure(EnvelopeRig::times(1.0f, 5.0f, 0.8f, 10.0f));
    rig.gateOn(0);
    rig.run(60);
    rig.unbind(0);  // cable pulled while the note holds: no release
    rig.run(20);
    EXPECT_EQ(rig.env.stage(0), kStageSustain);
}

}  // namespace
}  // namespace ostinar::test
