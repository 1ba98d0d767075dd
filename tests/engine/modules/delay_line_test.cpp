// The delay line: what each interpolation mode returns between two stored samples, reads bounded
// to the memory whatever the delay, and the ring that follows the sample rate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "engine/modules/delay_line.h"
#include "tests/engine/dsp/lane_builds.h"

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

// Runs check(inTurn, atOnce, n, where) in every build of the lane kernels, for blocks of several
// lengths falling at several places in the ring (across its end too): two lines of 103 samples
// holding the same `before` samples.
template <typename Check>
void everyBlock(std::initializer_list<int32_t> befores, Check check) {
    const testing::BestLaneBuildAfter restore;
    for (const LaneBuild build : testing::runnableLaneBuilds()) {
        useLaneBuild(build);
        for (const int32_t n : {1, 7, 8, 13, 44, 64})
            for (const int32_t before : befores) {
                const std::string where = std::string(testing::laneBuildName(build)) + " build, block " +
                                          std::to_string(n) + " after " + std::to_string(before);
                DelayLine inTurn, atOnce;
                for (DelayLine* line : {&inTurn, &atOnce}) {
                    ASSERT_EQ(line->configure(1000.0f, 100.0f), 0);
                    for (int32_t i = 0; i < before; ++i) line->write(std::sin(0.37f * float(i)) - 0.2f);
                }
                check(inTurn, atOnce, n, before, where);
                // Samples written one at a time after the block sit in both lines alike.
                for (int32_t i = 0; i < 120; ++i) {
                    for (DelayLine* line : {&inTurn, &atOnce}) line->write(0.01f * float(i));
                    const float delay = float(i % 101);
                    ASSERT_EQ(inTurn.read(delay), atOnce.read(delay)) << where << ", then " << i;
                }
            }
    }
}

void expectSameReads(const std::vector<float>& expected, const std::vector<float>& got, int32_t n,
                     const std::string& where) {
    for (int32_t i = 0; i < n; ++i)
        ASSERT_EQ(std::memcmp(&expected[i], &got[i], sizeof(float)), 0)
            << where << ", read " << i << ": " << expected[i] << " against " << got[i];
}

// A block written at once and read behind gives, read for read, what writing each sample and
// reading its delays in turn gives, for delays from the newest sample to as far back as no later
// sample of the block overwrites, negative and NaN among them; and the line is left the same.
TEST(DelayLine, ABlockWrittenAtOnceReadsAsSamplesWrittenInTurn) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    everyBlock({0, 5, 90, 97}, [&](DelayLine& inTurn, DelayLine& atOnce, int32_t n, int32_t before,
                                   const std::string& where) {
        std::vector<float> x(64), ms(64), half(64), expected(64), got(64);
        float furthest = 0.0f;
        for (int32_t i = 0; i < n; ++i) {
            x[i] = std::cos(1.3f * float(i + before)) * (i % 3 == 0 ? 1e-3f : 1.0f);
            ms[i] = (103.0f - 4.0f - float(n)) * float(i) / float(n) + 0.37f * float(i % 4);
            if (i % 9 == 4) ms[i] = i % 2 ? -2.5f : nan;
            half[i] = 0.5f * ms[i];
            furthest = ms[i] > furthest ? ms[i] : furthest;
        }
        ASSERT_TRUE(atOnce.readsClearOf(furthest, n)) << where;
        for (int32_t i = 0; i < n; ++i) {
            inTurn.write(x[i]);
            expected[i] = inTurn.read(ms[i]);
            expected[i] += inTurn.read(half[i]);
        }
        atOnce.writeBlock(x.data(), n);
        atOnce.readBehind(ms.data(), got.data(), n, false);
        atOnce.readBehind(half.data(), got.data(), n, true);
        expectSameReads(expected, got, n, where);
    });
}

// Reads taken before a block is written give, read for read, what reading each delay and then
// writing its sample in turn gives, for delays from as long as the block to beyond the oldest
// sample the line keeps; and the line is left the same.
TEST(DelayLine, ReadsBeforeABlockReadAsReadsBetweenItsWrites) {
    everyBlock({0, 5, 90, 100}, [](DelayLine& inTurn, DelayLine& atOnce, int32_t n, int32_t before,
                                   const std::string& where) {
        std::vector<float> x(64), ms(64), expected(64), got(64);
        float shortest = 1e9f;
        for (int32_t i = 0; i < n; ++i) {
            x[i] = std::cos(0.9f * float(i + before));
            ms[i] = float(n - 1) + 0.25f * float(i % 4) + (i % 5 == 3 ? 150.0f : 1.7f * float(i % 23));
            shortest = ms[i] < shortest ? ms[i] : shortest;
        }
        ASSERT_TRUE(atOnce.readsBeforeClear(shortest, n)) << where;
        for (int32_t i = 0; i < n; ++i) {
            expected[i] = inTurn.read(ms[i]);
            inTurn.write(x[i]);
        }
        atOnce.readBefore(ms.data(), got.data(), n);
        atOnce.writeBlock(x.data(), n);
        expectSameReads(expected, got, n, where);
    });
}

// Reads that reach what a block's later samples overwrite are not taken behind it, nor reads
// before a block that reach what its earlier samples write.
TEST(DelayLine, ReadsThatReachWhatABlockWritesAreNotClear) {
    DelayLine line;
    ASSERT_EQ(line.configure(1000.0f, 100.0f), 0);  // 103 samples, reads up to 100 back
    EXPECT_TRUE(line.readsClearOf(57.0f, 44));
    EXPECT_FALSE(line.readsClearOf(58.0f, 44));
    EXPECT_FALSE(line.readsClearOf(1e9f, 2));
    EXPECT_TRUE(line.readsClearOf(1e9f, 1)) << "a single sample overwrites nothing it reads";
    EXPECT_TRUE(line.readsClearOf(std::numeric_limits<float>::quiet_NaN(), 44));
    EXPECT_TRUE(line.readsClearOf(-3.0f, 64));
    EXPECT_TRUE(line.readsBeforeClear(43.0f, 44));
    EXPECT_FALSE(line.readsBeforeClear(42.9f, 44));
    EXPECT_TRUE(line.readsBeforeClear(0.0f, 1));
    EXPECT_FALSE(line.readsBeforeClear(std::numeric_limits<float>::quiet_NaN(), 2));
    EXPECT_TRUE(line.readsBeforeClear(1e9f, 64)) << "the longest reads are held to the oldest sample";
}

TEST(DelayLine, UnallocatedLineReadsSilence) {
    DelayLine line;
    line.write(1.0f);
    EXPECT_EQ(line.read(0.0f), 0.0f);
    line.clear();
}

}  // namespace
}  // namespace ostinar
