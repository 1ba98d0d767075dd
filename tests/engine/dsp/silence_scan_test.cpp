// The vector scans for silence answer as their test sample by sample does, in every build of
// the lanes: for every block length up to two groups and a half, with one odd sample at each
// place, including values just either side of the bound, denormals, infinities and NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/dsp/denormals.h"
#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/silence_scan.h"
#include "tests/engine/dsp/lane_builds.h"

namespace ostinar {
namespace {

// The bound lies above the smallest normal float, about 1.18e-38, so its neighbours justBelow and
// justAbove are normal numbers and keep their values when denormals are flushed.
constexpr double kBound = 1e-37;

// Negative zero compares equal to zero and passes, while NaN compares unequal and fails.
bool zeroOneByOne(const std::vector<float>& x) {
    for (float v : x)
        if (!(v == 0.0f)) return false;
    return true;
}

// The bound is exclusive on both sides and compared in double, so a float rounded from kBound is
// judged by its exact value. NaN fails both comparisons, and the negated test turns that into
// false.
bool withinOneByOne(const std::vector<float>& x, double bound) {
    for (float v : x)
        if (!(static_cast<double>(v) > -bound && static_cast<double>(v) < bound)) return false;
    return true;
}

void expectScansAgree(const char* build) {
    const float justBelow = std::nextafter(static_cast<float>(kBound), 0.0f);
    const float justAbove = std::nextafter(static_cast<float>(kBound), 1.0f);
    const float odd[] = {0.0f,
                         -0.0f,
                         std::numeric_limits<float>::denorm_min(),
                         -1e-40f,
                         justBelow,
                         -justBelow,
                         static_cast<float>(kBound),
                         justAbove,
                         -justAbove,
                         0.5f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    // At length 0 the innermost loop has no place for the odd sample and checks nothing, so the
    // empty block gets its own checks after the loops.
    for (int n = 0; n <= 20; ++n)
        for (float value : odd)
            for (int at = 0; at < n; ++at) {
                std::vector<float> x(static_cast<size_t>(n), 0.0f);
                x[static_cast<size_t>(at)] = value;
                SCOPED_TRACE(std::string(build) + ": " + std::to_string(n) + " samples, " +
                             std::to_string(value) + " at " + std::to_string(at));
                // A failed ASSERT leaves just this function, so the caller still goes on to the
                // next build.
                ASSERT_EQ(allZero(x.data(), n), zeroOneByOne(x));
                ASSERT_EQ(allWithin(x.data(), n, kBound), withinOneByOne(x, kBound));
            }
    EXPECT_TRUE(allZero(nullptr, 0));
    EXPECT_TRUE(allWithin(nullptr, 0, kBound));
}

TEST(SilenceScan, AnswersAsTheTestSampleBySampleInEveryBuild) {
    const testing::BestLaneBuildAfter restore;
    for (bool flushed : {false, true}) {
        // The optional ends with each pass of the outer loop, so flushing covers the second pass
        // alone. The one-by-one answers are computed under the same setting as the scans, so a
        // denormal that then compares as zero does so for both.
        std::optional<ScopedFlushDenormals> ftz;
        if (flushed) ftz.emplace();
        for (const LaneBuild build : testing::runnableLaneBuilds()) {
            useLaneBuild(build);
            const std::string where =
                std::string(testing::laneBuildName(build)) + (flushed ? ", denormals flushed" : "");
            expectScansAgree(where.c_str());
        }
    }
}

}  // namespace
}  // namespace ostinar
