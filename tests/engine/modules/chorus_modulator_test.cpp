// A chorus sweep advanced a run of samples at once gives, to the bit, the sines of advancing it one
// sample at a time, however the runs are cut and across a rest; and those sines follow the sine of
// the sweep's rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "engine/modules/chorus_modulator.h"

namespace ostinar {
namespace {

struct Sweep {
    Sweep(float rateHz, float sampleRate) {
        ChorusModulatorCommand command;
        command.sampleRate = sampleRate;
        command.frequency = rateHz;
        EXPECT_EQ(modulator.init(command), 0);
        modulator.handleMessage(command, kSweepCodeFrequency);
    }
    // n samples in runs of `run`, the sines of every sample.
    std::vector<float> advance(int32_t n, int32_t run) {
        std::vector<float> sines(static_cast<std::size_t>(n));
        for (int32_t i = 0; i < n; i += run) modulator.ticks(&sines[i], std::min(run, n - i));
        return sines;
    }
    ChorusModulator modulator;
};

struct Case {
    float rateHz, sampleRate;
};
constexpr Case kCases[] = {{0.015f, 44100.0f}, {3.1f, 44100.0f}, {47.0f, 48000.0f}, {1000.0f, 96000.0f}};

std::string describe(const Case& c, int32_t run) {
    return std::to_string(c.rateHz) + " Hz at " + std::to_string(c.sampleRate) + ", runs of " +
           std::to_string(run);
}

TEST(ChorusSweep, RunsGiveTheSinesOfOneSampleAtATime) {
    constexpr int32_t kLength = 5000;
    for (const Case& c : kCases) {
        Sweep single(c.rateHz, c.sampleRate);
        const std::vector<float> reference = single.advance(kLength, 1);
        // The sweep starts at phase 0 and steps before it reads: sample i is at i + 1 steps.
        for (int32_t i = 0; i < kLength; i += 97) {
            const double turns = c.rateHz / static_cast<double>(c.sampleRate) * (i + 1);
            EXPECT_NEAR(reference[i], std::sin(2.0 * std::numbers::pi * turns), 2e-3)
                << describe(c, 1) << ", sample " << i;
        }
        for (const int32_t run : {7, 44, 64, kLength}) {
            Sweep runs(c.rateHz, c.sampleRate);
            const std::vector<float> sines = runs.advance(kLength, run);
            ASSERT_EQ(std::memcmp(sines.data(), reference.data(), sizeof(float) * kLength), 0)
                << describe(c, run);
            EXPECT_EQ(runs.modulator.lastValue(), reference.back()) << describe(c, run);
        }
    }
}

TEST(ChorusSweep, RunsAfterARestGoOnWhereSteppingThroughItWouldBe) {
    constexpr int32_t kBefore = 300, kRest = 700, kAfter = 300;
    for (const Case& c : kCases) {
        Sweep through(c.rateHz, c.sampleRate);
        const std::vector<float> reference = through.advance(kBefore + kRest + kAfter, 1);
        Sweep rested(c.rateHz, c.sampleRate);
        rested.advance(kBefore, 44);
        rested.modulator.rest(kRest);
        EXPECT_EQ(rested.modulator.lastValue(), reference[kBefore + kRest - 1]) << describe(c, 44);
        rested.modulator.settle();
        const std::vector<float> after = rested.advance(kAfter, 44);
        ASSERT_EQ(std::memcmp(after.data(), &reference[kBefore + kRest], sizeof(float) * kAfter), 0)
            << describe(c, 44);
        EXPECT_EQ(rested.modulator.lastValue(), reference.back()) << describe(c, 44);
    }
}

}  // namespace
}  // namespace ostinar
