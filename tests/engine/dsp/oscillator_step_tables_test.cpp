// Band-limited step tables: geometry, end points and spectrum of the step.

#include "engine/dsp/step_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/engine/dsp/spectrum.h"

namespace ostinar::test {
namespace {

struct Geometry {
    double rate;
    int oversampling, length, span, rewind;
};

constexpr Geometry kGeometries[] = {
    {22050.0, 512, 16384, 32, 8}, {44100.0, 512, 16384, 32, 8},  {44100.5, 1024, 34950, 34, 8},
    {48000.0, 1024, 34950, 34, 8}, {48000.5, 2048, 40400, 19, 4}, {192000.0, 2048, 40400, 19, 4},
};

TEST(StepTables, GeometryFollowsTheSampleRate) {
    for (const Geometry& g : kGeometries) {
        const StepTable& t = stepTableForSampleRate(g.rate);
        SCOPED_TRACE(g.rate);
        EXPECT_EQ(t.oversampling, g.oversampling);
        EXPECT_EQ(t.length, g.length);
        EXPECT_EQ(t.centre, g.length / 2);
        EXPECT_EQ(t.span, g.span);
        EXPECT_EQ(t.rewind, g.rewind);
        EXPECT_FLOAT_EQ(t.tickFraction * float(t.oversampling), 1.0f);
        EXPECT_EQ(1 << t.oversamplingShift, t.oversampling);
    }
}

// Whatever lies outside the table counts as 0 before it and 1 after it, so
// the step must meet those values exactly, with its midpoint at the centre.
TEST(StepTables, EachStepRunsExactlyFromZeroToOne) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        const StepTable& t = stepTableForSampleRate(rate);
        SCOPED_TRACE(rate);
        EXPECT_EQ(t.steps[0], 0.0f);
        EXPECT_EQ(t.steps[t.length - 1], 1.0f);
        EXPECT_NEAR(t.steps[t.centre], 0.5, 1e-3);
        // Near the ends the step is flat: no jump where the table is cut off.
        EXPECT_LT(std::fabs(t.steps[1]), 1e-4);
        EXPECT_LT(std::fabs(t.steps[t.length - 2] - 1.0f), 1e-4);
        // The phase runs hold the same values, and 1 past the end.
        for (int i : {0, 1, t.oversampling - 1, t.centre, t.length - 1}) {
            EXPECT_EQ(*t.tapsAt(i), t.steps[i]) << i;
            EXPECT_EQ(t.tapsAt(i)[t.tapsPerPhase - 1 - i / t.oversampling], 1.0f) << i;
        }
    }
}

// The step's derivative, at table resolution, is the band-limiting impulse:
// it must pass up to 15 kHz and stop everything that sampling at the output
// rate would fold below 15 kHz.
TEST(StepTables, StepImpulsePassesTheAudioBandAndStopsItsImages) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        const StepTable& t = stepTableForSampleRate(rate);
        SCOPED_TRACE(rate);
        const double tableRate = rate * t.oversampling;
        auto gain = [&](double hz) {
            double re = 0, im = 0;
            for (int i = 1; i < t.length; ++i) {
                const double h = double(t.steps[i]) - double(t.steps[i - 1]);
                re += h * std::cos(kTwoPi * hz / tableRate * i);
                im -= h * std::sin(kTwoPi * hz / tableRate * i);
            }
            return std::sqrt(re * re + im * im);
        };
        for (double hz = 0; hz <= 15000.0; hz += 1000.0) EXPECT_NEAR(gain(hz), 1.0, 0.001) << hz;
        for (double hz = rate - 15000.0; hz < 8.0 * rate; hz += 997.0) EXPECT_LT(toDb(gain(hz)), -75.0) << hz;
    }
}

}  // namespace
}  // namespace ostinar::test
