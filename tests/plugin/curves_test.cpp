/*
 * Pins the curves that turn a normalised control value into times, frequencies, levels and ratios.
 * The piecewise curves share one constant table of breakpoints, which three tests walk for
 * breakpoint values, continuity and rise. The remaining tests take curves individually for
 * symmetry, snapping, binning, inverses and integer steps, and feed some of them values outside 0
 * to 1 or NaN. No test changes shared state, so they may run in any order.
 */
#include "plugin/params/curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ostinar {
namespace {

struct Point {
    float x;
    float y;
};

struct PiecewiseCase {
    const char* name;
    float (*curve)(float);
    std::vector<Point> breakpoints;  // first and last are the ends, the rest inner
};

// Breakpoints as the curves are defined; coefficients are rounded to float, so a
// breakpoint is met to a few float ulps of its value.
const std::vector<PiecewiseCase>& piecewiseCases() {
    static const std::vector<PiecewiseCase> cases = {
        {"ReleaseTime", curveReleaseTime, {{0, 2}, {0.05f, 30}, {0.2f, 300}, {0.7f, 5000}, {1, 70000}}},
        {"Cutoff", curveCutoff, {{0, 20}, {0.05f, 40}, {0.2f, 200}, {0.3f, 1000}, {1, 22045}}},
        {"Resonance", curveResonance, {{0, 0}, {0.1f, 4}, {0.5f, 18}, {0.8f, 19.8f}, {1, 20}}},
        {"GainDb", curveGainDb, {{0, -60}, {0.2f, -20}, {0.5f, 0}, {0.8f, 6}, {1, 24}}},
        {"LevelDb", curveLevelDb, {{0, -100}, {0.05f, -80}, {0.5f, -12}, {1, 12}}},
        {"PulseWidth", curvePulseWidth, {{0, 0}, {0.1f, 0.01f}, {0.5f, 0.25f}, {0.9f, 0.49f}, {1, 0.5f}}},
        {"LfoRate", curveLfoRate, {{0, 0.00625f}, {0.1f, 0.025f}, {0.2f, 0.1f}, {0.3f, 1}, {1, 20}}},
        {"ModRate", curveModRate, {{0, 1e-7f}, {0.01f, 0.1f}, {0.1f, 0.2f}, {0.3f, 5}, {1, 15}}},
        {"RingModRate", curveRingModRate, {{0, 0.01f}, {0.05f, 5}, {0.2f, 50}, {0.3f, 500}, {1, 5000}}},
        {"DelayTime", curveDelayTime, {{0, 0}, {0.1f, 100}, {0.2f, 500}, {0.7f, 1000}, {1, 3000}}},
        {"ChorusDelay", curveChorusDelay, {{0, 0}, {0.3f, 1}, {0.5f, 5}, {0.8f, 20}, {1, 30}}},
        {"LongTime", curveLongTime, {{0, 0}, {0.1f, 100}, {0.5f, 500}, {0.8f, 2000}, {1, 5000}}},
        {"FollowerTime", curveFollowerTime, {{0, 2}, {0.1f, 10}, {0.2f, 30}, {0.7f, 50}, {1, 300}}},
    };
    return cases;
}

// Float rounding of a*x + b is relative to the larger of the two terms, so the
// tolerance scales with the curve's span, not with the value alone.
float spanOf(const PiecewiseCase& c) {
    // Starting at 1 sets a floor for small curves: PulseWidth peaks at 0.5 but counts as span 1.
    // LevelDb takes 100 from its lower end, because the sign is dropped.
    float span = 1.0f;
    for (const Point& p : c.breakpoints) span = std::max(span, std::fabs(p.y));
    return span;
}

void expectNear(float actual, float expected, const char* what, float x, float span = 1.0f) {
    // For ReleaseTime the span is 70000, so even its 2 at x = 0 may be off by 2e-6 * 70000 = 0.14.
    const float tolerance = 2e-6f * std::max({1.0f, std::fabs(expected), span});
    EXPECT_NEAR(actual, expected, tolerance) << what << " at " << x;
}

TEST(Curves, PiecewiseCurvesMeetEveryBreakpoint) {
    for (const PiecewiseCase& c : piecewiseCases())
        for (const Point& p : c.breakpoints) expectNear(c.curve(p.x), p.y, c.name, p.x, spanOf(c));
}

TEST(Curves, PiecewiseCurvesAreContinuousAtInnerBreakpoints) {
    for (const PiecewiseCase& c : piecewiseCases()) {
        // The two ends are skipped because they have a segment on one side only. Adding 1 to i,
        // not subtracting it from the unsigned size, avoids wrap-around on an empty list.
        for (size_t i = 1; i + 1 < c.breakpoints.size(); ++i) {
            const float x = c.breakpoints[i].x;
            // The nearest float below x still falls in the left segment, so a jump between the two
            // segments' formulas shows up here.
            const float left = c.curve(std::nextafter(x, -1.0f));
            expectNear(left, c.curve(x), c.name, x, spanOf(c));
        }
    }
}

TEST(Curves, PiecewiseCurvesRiseBetweenTheirEnds) {
    for (const PiecewiseCase& c : piecewiseCases()) {
        float previous = c.curve(0.0f);
        for (int i = 1; i <= 1000; ++i) {
            const float y = c.curve(i / 1000.0f);
            // Rounding may make neighbouring results dip, so a fall of one part in 100000 is
            // allowed.
            EXPECT_GE(y, previous - 1e-5f * std::fabs(previous)) << c.name << " at " << i / 1000.0f;
            previous = y;
        }
    }
}

TEST(Curves, ABreakpointValueTakesTheSegmentToItsRight) {
    // Just below 0.05 the first segment's slope of 400 Hz per unit holds.
    EXPECT_FLOAT_EQ(curveCutoff(0.0499f), 400.0f * 0.0499f + 20.0f);
    expectNear(curveCutoff(0.05f), 40.0f, "Cutoff", 0.05f);
    // Just above 0.05 the second segment's slope (about 1067 Hz per unit) holds.
    EXPECT_NEAR(curveCutoff(0.06f) - curveCutoff(0.05f), 0.01f * 1066.6666f, 0.01f);
}

TEST(Curves, ValuesBeyondTheRangeExtendTheOuterSegments) {
    // The last segment climbs (22045 - 1000) / 0.7 = 30064.3 per unit, so 0.1 past the end adds
    // 3006.4 to 22045; the input is not clamped.
    EXPECT_NEAR(curveCutoff(1.1f), 25051.4f, 0.5f);
    EXPECT_NEAR(curveCutoff(-0.1f), -20.0f, 1e-4f);
    EXPECT_NEAR(curveLevelDb(0.9f), 7.2f, 1e-4f);
    EXPECT_EQ(curveGainDb(0.5f), 0.0f);
}

TEST(Curves, BipolarCurvesAreCentredAndMirrored) {
    EXPECT_EQ(curveFineTune(0.5f), 1.0f);
    EXPECT_NEAR(curveFineTune(1.0f), std::pow(2.0f, 1.0f / 12.0f), 2e-7f);
    EXPECT_NEAR(curveFineTune(0.0f), 1.0f - 0.0594631f, 2e-7f);
    EXPECT_EQ(curveWideTune(0.5f), 1.0f);
    EXPECT_NEAR(curveWideTune(1.0f), 32.0f, 1e-4f);
    EXPECT_NEAR(curveWideTune(0.0f), 1.0f / 32.0f, 1e-7f);
    EXPECT_EQ(curveBipolarAmount(0.5f), 0.0f);
    EXPECT_NEAR(curveBipolarAmount(1.0f), 1.0f, 2e-6f);
    EXPECT_NEAR(curveBipolarAmount(0.0f), -1.0f, 2e-6f);
    for (int i = 0; i <= 50; ++i) {
        const float d = i / 100.0f;
        EXPECT_NEAR(curveBipolarAmount(0.5f + d), -curveBipolarAmount(0.5f - d), 1e-6f) << d;
        // Wide tuning mirrors as a ratio, so opposite offsets multiply to 1 (32 * 1/32), whereas
        // fine tuning mirrors by subtraction and its pairs add up to 2.
        EXPECT_NEAR(curveWideTune(0.5f + d) * curveWideTune(0.5f - d), 1.0f, 1e-5f) << d;
        EXPECT_NEAR(curveFineTune(0.5f + d) + curveFineTune(0.5f - d), 2.0f, 1e-6f) << d;
    }
}

TEST(Curves, BipolarAmountHasADeadZoneAroundTheCentre) {
    // The comparison is exact, because a near-zero result could pass a tolerance without there
    // being a dead zone.
    EXPECT_EQ(curveBipolarAmount(0.52f), 0.0f);  // raw 0.00004
    EXPECT_EQ(curveBipolarAmount(0.48f), 0.0f);
    EXPECT_GT(curveBipolarAmount(0.6f), 0.0f);  // raw 0.05 is past the dead zone
}

TEST(Curves, EnvelopeTimeIsFourteenToThePowerFourXMinusOne) {
    const Point cases[] = {{0, 0}, {0.25f, 13}, {0.5f, 195}, {1, 38415}};
    for (const Point& p : cases) expectNear(curveEnvelopeTime(p.x), p.y, "EnvelopeTime", p.x);
}

TEST(Curves, KeyFollowSnapsToItsMarks) {
    // Away from the marks the result is 4x, as 0.19 gives 0.76. Near a mark it snaps: 0.14 gives
    // 0.5 instead of 0.56, and 0.2 and 0.27 both give 1.
    const Point cases[] = {{0.14f, 0.5f}, {0.19f, 0.76f}, {0.2f, 1}, {0.27f, 1}, {0.6f, 2.4f},
                           {0.5f, 2},     {0.75f, 3},     {1, 4},    {0.0f, 0},  {0.35f, 1.4f}};
    for (const Point& p : cases) EXPECT_NEAR(curveKeyFollow(p.x), p.y, 1e-6f) << p.x;
}

TEST(Curves, TempoRatioHasSixteenBinsWithoutMinusOneAndZero) {
    const float expected[16] = {-8, -7, -6, -5, -4, -3, -2, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(curveTempoRatio(k / 16.0f), expected[k]) << k;
        EXPECT_EQ(curveTempoRatio((k + 0.99f) / 16.0f), expected[k]) << k;
    }
    // 0.44 * 16 = 7.04 lands in bin 7 and 0.43 * 16 = 6.88 in bin 6, which is where the ratio
    // jumps from -2 to 1.
    EXPECT_EQ(curveTempoRatio(0.44f), 1.0f);
    EXPECT_EQ(curveTempoRatio(0.43f), -2.0f);
    // An input of 1.0 would land in bin 16, so it is held to the last bin; NaN ends up in the
    // first.
    EXPECT_EQ(curveTempoRatio(1.0f), 9.0f);
    EXPECT_EQ(curveTempoRatio(-0.5f), -8.0f);
    EXPECT_EQ(curveTempoRatio(7.0f), 9.0f);
    EXPECT_EQ(curveTempoRatio(std::numeric_limits<float>::quiet_NaN()), -8.0f);
}

TEST(Curves, BodeShiftRangesSpanTheirHertz) {
    EXPECT_NEAR(curveBodeShift(0.0f, 1), 2.0f, 1e-6f);
    EXPECT_NEAR(curveBodeShift(1.0f, 1), 1024.0f, 1e-3f);
    // Range 1 is exponential, 2 * 2^(9x): nine octaves from 2 to 1024 Hz, with about 45.25 Hz in
    // the middle.
    EXPECT_NEAR(curveBodeShift(0.5f, 1), 2.0f * std::pow(2.0f, 4.5f), 1e-3f);
    // Indexed by the range number itself, so entries 0 and 1 are fillers that the loop does not
    // read.
    const float topOfRange[] = {0, 0, 5, 50, 500, 5000};
    for (int range = 2; range <= 5; ++range) {
        EXPECT_NEAR(curveBodeShift(1.0f, range), topOfRange[range], 1e-3f) << range;
        EXPECT_NEAR(curveBodeShift(0.0f, range), -topOfRange[range], 1e-3f) << range;
        EXPECT_EQ(curveBodeShift(0.5f, range), 0.0f) << range;
    }
    const struct {
        float v;
        int range;
    } switches[] = {{0, 1}, {0.19f, 1}, {0.2f, 2}, {0.4f, 3}, {0.59f, 3}, {0.6f, 4}, {0.8f, 5}, {1, 5}};
    // Each fifth of the control selects one range and a boundary belongs to the upper one, while 1
    // stays in range 5.
    for (const auto& s : switches) EXPECT_EQ(bodeShiftRange(s.v), s.range) << s.v;
}

TEST(Curves, InversesUndoTheirCurves) {
    for (int i = 0; i <= 1000; ++i) {
        const float x = i / 1000.0f;
        EXPECT_NEAR(curveCutoffInverse(curveCutoff(x)), x, 2e-5f) << x;
        EXPECT_NEAR(curveResonanceInverse(curveResonance(x)), x, 2e-5f) << x;
        EXPECT_NEAR(curveGainDbInverse(curveGainDb(x)), x, 2e-5f) << x;
    }
    // Each inverse splits where its curve has a breakpoint: the upper formula holds there.
    EXPECT_NEAR(curveCutoffInverse(1000.0f), 0.3f, 1e-5f);
    EXPECT_NEAR(curveResonanceInverse(19.8f), 0.8f, 1e-5f);
    EXPECT_NEAR(curveGainDbInverse(-20.0f), 0.2f, 1e-5f);
}

TEST(Curves, StepFormulasCoverTheirRanges) {
    const struct {
        float x;
        int truncated;
        int rounded;
        int bend;
    } cases[] = {{0, -12, -12, 1}, {0.5f, 0, 0, 24}, {1, 12, 12, 48}, {0.52f, 0, 0, 25}, {0.98f, 11, 12, 47}};
    for (const auto& c : cases) {
        // At 0.98 the position is 24 * 0.98 - 12 = 11.52, which truncates to 11 and rounds to 12.
        EXPECT_EQ(semitoneSteps(c.x), c.truncated) << c.x;
        EXPECT_EQ(roundedSemitoneSteps(c.x), c.rounded) << c.x;
        EXPECT_EQ(pitchBendRangeSemitones(c.x), c.bend) << c.x;
    }
    // Hostile chunk values give numbers, never undefined behaviour.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(semitoneSteps(nan), -12);
    EXPECT_EQ(pitchBendRangeSemitones(nan), 1);
    // Converting an out-of-range float to int is undefined in C++, so the value has to be limited
    // first. Only the sign is checked, which leaves the limit itself open.
    EXPECT_LT(semitoneSteps(-1e30f), 0);
    EXPECT_GT(roundedSemitoneSteps(1e30f), 0);
    EXPECT_GT(pitchBendRangeSemitones(std::numeric_limits<float>::infinity()), 0);
}

}  // namespace
}  // namespace ostinar
