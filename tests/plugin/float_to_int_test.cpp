/*
 * Checks, row by row, that the conversions from floating point to int stay defined on NaN,
 * infinities and values out of range, where a plain cast is undefined behaviour.
 */
#include "plugin/params/float_to_int.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace ostinar {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(SaturatingToInt, TruncatesTowardZeroAndSaturatesWhatACastCannotHold) {
    const struct {
        // Held as double because floats just below 2^31 lie 128 apart and could not represent
        // 2147483646.9, which must truncate, not saturate.
        double value;
        int expected;
    } cases[] = {{0.0, 0},
                 {2.7, 2},
                 {-2.7, -2},
                 {1e20, INT_MAX},
                 {-1e20, INT_MIN},
                 {kInf, INT_MAX},
                 {-kInf, INT_MIN},
                 {kNaN, 0},
                 {2147483646.9, 2147483646},
                 {2147483647.0, INT_MAX},
                 {-2147483648.0, INT_MIN},
                 {-2147483647.9, -2147483647}};
    for (const auto& c : cases) EXPECT_EQ(saturatingToInt(c.value), c.expected) << c.value;
    // The table widens its values to double; these calls pass a float directly.
    EXPECT_EQ(saturatingToInt(kNaN), 0);
    EXPECT_EQ(saturatingToInt(3e9f), INT_MAX);
}

TEST(SaturatingToInt, IndicesStayWithinTheirTable) {
    const struct {
        double value;
        int count;
        // A count of 0 still expects 0, which is no valid index into an empty table.
        int expected;
    } cases[] = {{3.9, 8, 3}, {-1.0, 8, 0}, {8.0, 8, 7}, {1e30, 8, 7}, {kNaN, 8, 0}, {5.0, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(clampedIndex(c.value, c.count), c.expected) << c.value;
}

TEST(SaturatingToInt, SelectorsDecodeIndexOverCountRounded) {
    const struct {
        float value;
        int count;
        // 0.39 * 5 = 1.95 rounds to 2, where truncation would give 1; 0.99 * 5 = 4.95 rounds to 5
        // and is held at 4.
        int expected;
    } cases[] = {{0.0f, 5, 0},  {2.0f / 5.0f, 5, 2}, {0.39f, 5, 2}, {0.99f, 5, 4}, {1.0f, 5, 4},
                 {-0.5f, 5, 0}, {kNaN, 5, 0},        {1e30f, 5, 4}, {0.5f, 1, 0},  {0.5f, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(selectorIndex(c.value, c.count), c.expected) << c.value << "/" << c.count;
}

}  // namespace
}  // namespace ostinar
