// The envelope module inside the engine: timing measured on its output jack, the release hold of
// the envelope named, the one-time silence of an unused envelope, and shared trigger sources.
#include <gtest/gtest.h>

#include <cmath>

#include "voices_rig.h"

namespace ostinar {
namespace {

using test::firstCrossing;
using test::VoiceRig;

constexpr float kOneMinusInvE = 0.63212056f;  // a one-pole segment covers this much in one time constant
constexpr float kInvE = 0.36787944f;

struct TimingCase {
    float rate;
    float setMs;       // time sent with the command
    float expectedMs;  // time constant the output must show (the floor when the setting is below it)
};

// Samples from the first sample of the block in which the gate took effect; one block of
// quantisation is not involved, so the tolerance is one sample plus rounding.
int64_t samplesOf(float ms, float rate) { return std::lround(ms * rate / 1000.0f); }
// Blocks that cover `constants` time constants of `ms`.
int32_t blocksFor(float ms, float rate, float constants) {
    return static_cast<int32_t>(samplesOf(ms * constants, rate) / kBlockSize) + 2;
}

TEST(EnvelopeModule, AttackReachesSixtyThreePercentAtItsTimeConstant) {
    const TimingCase cases[] = {
        {44100.0f, 10.0f, 10.0f}, {96000.0f, 10.0f, 10.0f}, {44100.0f, 0.0f, 0.3f}, {96000.0f, 0.0f, 0.3f}};
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, attack " << c.setMs << " ms");
        VoiceRig rig(c.rate);
        // A peak of 1 and a sustain of 1: the curve is the attack alone.
        rig.shape(0, c.setMs, 1.0f, 1.0f, 100.0f);
        rig.on(60);
        const auto x = rig.record(0, 0, blocksFor(c.expectedMs, c.rate, 2.0f));
        // Sample i holds the level after i + 1 steps.
        const int64_t reached = firstCrossing(x, kOneMinusInvE, true) + 1;
        EXPECT_NEAR(reached, samplesOf(c.expectedMs, c.rate), 1);
        // The zero-attack floor: no jump to full level in the first sample.
        EXPECT_LT(x[0], 0.5f);
    }
}

TEST(EnvelopeModule, ReleaseFallsToOneOverEAtItsTimeConstant) {
    const TimingCase cases[] = {{44100.0f, 50.0f, 50.0f}, {96000.0f, 50.0f, 50.0f}, {44100.0f, 0.0f, 10.0f}};
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, release " << c.setMs << " ms");
        VoiceRig rig(c.rate);
        rig.shape(0, 1.0f, 1.0f, 0.8f, c.setMs);
        rig.on(60);
        rig.block(40);
        const float start = rig.last(0, 0);
        ASSERT_NEAR(start, 0.8f, 0.01f);
        rig.off(60);
        // Below 0.0001 of full level takes about nine time constants.
        const auto x = rig.record(0, 0, blocksFor(c.expectedMs, c.rate, 12.0f));
        const int64_t reached = firstCrossing(x, start * kInvE, false) + 1;
        EXPECT_NEAR(reached, samplesOf(c.expectedMs, c.rate), 1);
        EXPECT_TRUE(isRestingStage(rig.e.envelopes[0].getStage(0)));
        EXPECT_EQ(rig.last(0, 0), 0.0f);
    }
}

TEST(EnvelopeModule, SampleRateChangeKeepsTimesInMilliseconds) {
    VoiceRig rig(44100.0f);
    rig.shape(0, 10.0f, 1.0f, 1.0f, 100.0f);
    rig.fixture().message().sampleRate = 48000.0f;
    rig.command(ModuleCode::SampleRate);
    rig.on(60);
    const auto x = rig.record(0, 0, 20);
    EXPECT_NEAR(firstCrossing(x, kOneMinusInvE, true) + 1, samplesOf(10.0f, 48000.0f), 1);
}

TEST(EnvelopeModule, ReleaseHoldBelongsToTheEnvelopeItsCommandNames) {
    VoiceRig rig;
    rig.patch(1, test::kKeyboardGateOut);
    rig.shape(0, 1.0f, 5.0f, 0.5f, 20.0f, /*hold=*/1);
    rig.shape(1, 1.0f, 5.0f, 0.5f, 20.0f, /*hold=*/0);  // sent last: must not lift envelope 0's hold
    EXPECT_EQ(rig.e.envelopes[0].releaseHold(), 1);
    EXPECT_EQ(rig.e.envelopes[1].releaseHold(), 0);
    rig.on(60);
    rig.block(20);
    rig.off(60);
    rig.block(100);                            // 100 ms: five release time constants
    EXPECT_NEAR(rig.last(0, 0), 0.5f, 0.01f);  // held at the sustain level
    EXPECT_EQ(rig.e.envelopes[0].getStage(0), kStageRelease);
    EXPECT_LT(rig.last(1, 0), 0.01f);
    // Lifting the hold lets the held release go on.
    rig.shape(0, 1.0f, 5.0f, 0.5f, 20.0f, 0);
    rig.block(100);
    EXPECT_LT(rig.last(0, 0), 0.01f);
}

TEST(EnvelopeModule, UnusedEnvelopeSilencesItsOutputsOnceAndIdles) {
    VoiceRig rig;
    rig.on(60);
    rig.block(5);
    ASSERT_GT(rig.last(0, 0), 0.9f);
    rig.fixture().unplug(test::kMixerIn1);
    rig.fixture().unplug(test::kInVca1Audio);  // the VCA reads its envelope while in use
    EXPECT_EQ(rig.e.envelopes[0].isActive(), 0);
    rig.block();
    const float* d = rig.e.envelopes[0].port(0).data;
    for (int32_t i = -kHistoryLength; i < kBlockSize; ++i) EXPECT_EQ(d[i], 0.0f) << i;
    EXPECT_EQ(rig.e.envelopes[0].getStage(0), kStageIdle);
}

TEST(EnvelopeModule, AuxEnvelopeOnASharedTriggerStartsEveryVoiceFromSlotZero) {
    VoiceRig rig;
    rig.voices(4);
    rig.patch(2, test::kExternalTrigger1Out);
    rig.shape(2, 1.0f, 1.0f, 1.0f, 100.0f);
    rig.fixture().message().selector = 1;  // transport start
    rig.command(ModuleCode::ExternalTrigger1);
    rig.block(3);
    for (int32_t v = 0; v < 4; ++v) EXPECT_GT(rig.last(2, v), 0.9f) << v;
    // The VCA envelope reads its own slot's record: only slot 0 starts.
    rig.patch(1, test::kExternalTrigger1Out);
    rig.shape(1, 1.0f, 1.0f, 1.0f, 100.0f);
    rig.fixture().message().selector = 0;
    rig.command(ModuleCode::ExternalTrigger1);
    rig.block();
    rig.fixture().message().selector = 1;
    rig.command(ModuleCode::ExternalTrigger1);
    rig.block(3);
    EXPECT_GT(rig.last(1, 0), 0.9f);
    EXPECT_EQ(rig.last(1, 1), 0.0f);
}

}  // namespace
}  // namespace ostinar
