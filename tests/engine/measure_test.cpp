// The measurements of the engine test support, checked on signals whose answer is known.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/engine_fixture.h"

namespace ostinar::test {
namespace {

std::vector<float> sine(double hz, double amplitude, double rate, int n) {
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate + 0.3));
    return x;
}

TEST(Measurements, SineIsMeasuredByLevelAndFrequency) {
    for (double hz : {55.0, 440.0, 3520.0}) {
        const auto x = sine(hz, 0.5, 48000.0, 48000);
        EXPECT_NEAR(rms(x), 0.5 / std::sqrt(2.0), 1e-3) << hz;
        EXPECT_NEAR(peak(x), 0.5, 1e-3) << hz;
        EXPECT_NEAR(frequencyByZeroCrossings(x, 48000.0), hz, hz * 1e-4) << hz;
        EXPECT_NEAR(goertzelAmplitude(x, hz, 48000.0), 0.5, 5e-3) << hz;
        EXPECT_LT(goertzelAmplitude(x, hz * 1.5, 48000.0), 0.01) << hz;
    }
}

TEST(Measurements, ImpulseIsFoundAtItsSample) {
    std::vector<float> x(300, 0.0f);
    x[123] = -0.8f;
    EXPECT_EQ(impulsePosition(x, 0.5), 123);
    EXPECT_EQ(impulsePosition(x, 0.9), -1);
    EXPECT_TRUE(allFinite(x));
    x[5] = std::nanf("");
    EXPECT_FALSE(allFinite(x));
}

TEST(EngineFixtureRendering, PullsExactlyTheFramesAsked) {
    EngineFixture rig(48000.0f);
    ASSERT_TRUE(rig.prepared());
    rig.pullFrames(1000);
    EXPECT_EQ(rig.left().size(), 1000u);
    rig.renderBlocks(3);
    EXPECT_EQ(rig.right().size(), 1000u + 3u * kBlockSize);
    EXPECT_TRUE(allFinite(rig.left()));
}

}  // namespace
}  // namespace ostinar::test
