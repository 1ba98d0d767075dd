// Hostile settings, rates and gate patterns: outputs stay finite, and with
// levels inside 0..1 they stay between 0 and the highest peak.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "tests/engine/dsp/envelope_rig.h"

namespace ostinar::test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Random gate traffic on all voices: opens, closes and re-strikes.
void randomGates(EnvelopeRig& rig, std::mt19937& rng, int voices) {
    // Out of ten values, one each opens, closes or unbinds, and the other seven leave the voice
    // alone, so a gate state tends to last several blocks. Opening a gate that is already open
    // raises its retrigger.
    std::uniform_int_distribution<int> pick(0, 9);
    for (int v = 0; v < voices; ++v) {
        const int r = pick(rng);
        if (r == 0)
            rig.gateOn(v);
        else if (r == 1)
            rig.gateOff(v);
        else if (r == 2)
            rig.unbind(v);
    }
}

TEST(EnvelopeRobustness, ExtremeSettingsAndRatesKeepEveryOutputFinite) {
    const float values[] = {0.0f, 1e-9f, 1.0f, 1e5f, -1e5f, 1e30f, kInf, -kInf, std::nanf("")};
    const float rates[] = {44100.0f, 1.0f, 0.0f, -44100.0f, 1e7f, std::nanf("")};
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pickValue(0, std::size(values) - 1);
    for (const float rate : rates) {
        SCOPED_TRACE(rate);
        EnvelopeRig rig(44100.0f, 32);
        // Set after construction, so the rate change is exercised on a core already initialised at
        // 44100.
        rig.env.setSampleRate(rate);
        for (int round = 0; round < 12; ++round) {
            EnvelopeCells s;
            s.attackTime = values[pickValue(rng)];
            s.slopeTime = values[pickValue(rng)];
            s.decayTime = values[pickValue(rng)];
            s.releaseTime = values[pickValue(rng)];
            s.slopeLevel = values[pickValue(rng)];
            s.sustainLevel = values[pickValue(rng)];
            // The three low bits of round give the flags, so 12 rounds cover all eight
            // combinations; round 5 has loop and releaseHold on and retrigger off.
            s.loop = round & 1;
            s.retrigger = (round >> 1) & 1;
            s.releaseHold = (round >> 2) & 1;
            // The rig is not rebuilt between rounds, so new settings also reach envelopes that are
            // already running.
            rig.configure(s);
            for (int b = 0; b < 40; ++b) {
                randomGates(rig, rng, 32);
                rig.block(0);
                // buffer(v) holds the history in front of the block as well, so both are checked.
                for (int v = 0; v < 32; ++v)
                    for (const float x : rig.buffer(v)) ASSERT_TRUE(std::isfinite(x)) << "voice " << v;
            }
        }
    }
}

TEST(EnvelopeRobustness, RandomGatesWithLevelsInRangeStayWithinZeroAndThePeak) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> level(0.0f, 1.0f);
    // Spreads the times evenly over the decades, from 10^-1 = 0.1 ms to 10^3.5, about 3162 ms.
    std::uniform_real_distribution<float> exponent(-1.0f, 3.5f);
    EnvelopeRig rig(44100.0f, 16);
    for (int round = 0; round < 30; ++round) {
        EnvelopeCells s;
        s.attackTime = std::pow(10.0f, exponent(rng));
        s.slopeTime = std::pow(10.0f, exponent(rng));
        s.decayTime = std::pow(10.0f, exponent(rng));
        s.releaseTime = std::pow(10.0f, exponent(rng));
        s.slopeLevel = round % 3 == 0 ? 1.0f : level(rng);
        s.sustainLevel = level(rng);
        s.loop = round % 4 == 1;
        s.retrigger = round % 5 == 2;
        s.releaseHold = round % 7 == 3;
        rig.configure(s);
        if (round % 6 == 5) {
            EnvelopeCells count;
            // Rounds 5, 11, 17, 23 and 29 set 6, 12, 2, 8 and 14 voices. All 16 buffers are still
            // checked, so voices outside the count must hold values in range too.
            count.voiceCount = 1 + round % 16;
            rig.env.handleMessage(count, kEnvelopeCodeVoiceCount);
        }
        for (int b = 0; b < 60; ++b) {
            randomGates(rig, rng, 16);
            rig.block(0);
            for (int v = 0; v < 16; ++v) {
                for (const float x : rig.buffer(v)) {
                    ASSERT_GE(x, 0.0f);
                    ASSERT_LE(x, EnvelopeCore::kMaxPeak);
                }
            }
        }
    }
}

TEST(EnvelopeRobustness, OutOfRangeVoiceNumbersAreClampedToTheSlots) {
    EnvelopeRig rig;
    EnvelopeCells s;
    for (const int v : {-5, 32, 1000}) {
        s.voice = v;
        EXPECT_EQ(rig.env.handleMessage(s, kEnvelopeCodeSilenceVoice), 0);
    }
    // Too large a count ends at kVoiceSlots and a negative one at 0.
    s.voiceCount = 500;
    rig.env.handleMessage(s, kEnvelopeCodeVoiceCount);
    EXPECT_EQ(rig.env.voiceCount(), kVoiceSlots);
    s.voiceCount = -3;
    rig.env.handleMessage(s, kEnvelopeCodeVoiceCount);
    EXPECT_EQ(rig.env.voiceCount(), 0);
    // Code 99, none of those used in these tests, returns 0 just as the silence message does, so
    // the result does not tell them apart.
    EXPECT_EQ(rig.env.handleMessage(s, 99), 0);
}

}  // namespace
}  // namespace ostinar::test
