// The delay line: what each interpolation mode returns between two stored samples, reads bounded
// to the memory whatever the delay, and the ring that follows the sample rate.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/modules/delay_line.h"

namespace ostinar {
namespace {

// At 1000 Hz a delay in ms is a delay in samples.
TEST(DelayLine, EachModeInterpolatesBetweenNeighbouringSamples) {
    // After writing 1, 2, ..., 10 the sample k writes back holds 10 - k.
    struct Case {
        int32_t mode;
        float delay, expected;
    };
    const Case cases[] = {
        {kDelayLineModeLinear, 2.25f, 0.75f * 8.0f + 0.25f * 7.0f},
        {kDelayLineModeNewer, 2.75f, 8.0f},
        {99, 3.5f, 6.5f},  // unknown modes read linearly
        // Negated quadratic B-spline weights -(1-f)^2/2, (1.5 f^2 - (f+1)^2/2), -f^2/2.
        {kDelayLineModeInvertedSpline, 2.0f, -0.5f * 8.0f - 0.5f * 7.0f},
        {kDelayLineModeInvertedSpline, 2.5f, -0.125f * 8.0f - 0.75f * 7.0f - 0.125f * 6.0f},
    };
    for (const Case& c : cases) {
        DelayLine line;
        ASSERT_EQ(line.configure(1000.0f, 16.0f), 0);
        line.handleMessage(DelayLineCommand{0, c.mode}, kDelayLineCodeMode);
        for (int i = 1; i <= 10; ++i) line.write(static_cast<float>(i));
        EXPECT_NEAR(line.read(c.delay), c.expected, 1e-5f) << "mode " << c.mode << " delay " << c.delay;
    }
}

// The allpass mode: r = (1 - f)(p0 - previous r) + p1, so a constant input settles on itself.
TEST(DelayLine, AllpassModeSettlesOnAConstant) {
    DelayLine line;
    ASSERT_EQ(line.configure(1000.0f, 16.0f), 0);
    line.handleMessage(DelayLineCommand{0, kDelayLineModeAllpass}, kDelayLineCodeMode);
    float r = 0.0f;
    for (int i = 0; i < 200; ++i) {
        line.write(1.0f);
        r = line.read(3.4f);
    }
    EXPECT_NEAR(r, 1.0f, 1e-4f);
}

// A full line keeps its newest samples: reads reach the oldest it holds and no further, however
// long the delay asked for (or negative, or not a number).
TEST(DelayLine, ReadsStayInsideTheMemoryWhateverTheDelay) {
    DelayLine line;
    ASSERT_EQ(line.configure(1000.0f, 10.0f), 0);
    line.handleMessage(DelayLineCommand{0, kDelayLineModeNewer}, kDelayLineCodeMode);
    for (int i = 1; i <= 100; ++i) line.write(static_cast<float>(i));
    EXPECT_EQ(line.read(10.0f), 90.0f);
    const float oldest = line.read(1e9f);
    EXPECT_EQ(oldest, line.read(std::numeric_limits<float>::infinity()));
    EXPECT_GE(oldest, 90.0f - 1.0f);
    EXPECT_EQ(line.read(-5.0f), 100.0f);
    EXPECT_EQ(line.read(std::numeric_limits<float>::quiet_NaN()), 100.0f);
}

TEST(DelayLine, LongestDelayHoldsAtEveryRate) {
    for (const float rate : {8000.0f, 44100.0f, 96000.0f, 192000.0f, 384000.0f}) {
        DelayLine line;
        ASSERT_EQ(line.configure(44100.0f, 3000.0f), 0);
        line.setSampleRate(rate);
        EXPECT_GE(line.longestDelayMs(), 3000.0f) << rate;
        // The ring is no longer than the longest delay needs, so clearing costs only that.
        EXPECT_LT(line.capacity(), 3000.0f * rate / 1000.0f + 8.0f) << rate;
    }
}

TEST(DelayLine, UnallocatedLineReadsSilence) {
    DelayLine line;
    line.write(1.0f);
    EXPECT_EQ(line.read(0.0f), 0.0f);
    line.clear();
}

}  // namespace
}  // namespace ostinar
