// Band-limited step tables: geometry, the shape of each band's step, the
// phase runs the insertion reads, and the step's pass band.

#include "engine/dsp/step_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    {22050.0, 512, 16384, 32, 8},  {44100.0, 512, 16384, 32, 8},  {44100.5, 1024, 34950, 34, 8},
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

// The edge timing was designed around steps of this shape: where the step
// rises fastest and first reaches one half (entries, within 1e-3 of the
// entry), its undershoot and overshoot and its last entry (within 1e-3).
struct Shape {
    double rate;
    int steepest, firstHalf;
    double smallest, largest, last;
};

constexpr Shape kShapes[] = {
    {44100.0, 8294, 8299, -0.07515, 1.06834, 1.00147},
    {48000.0, 16608, 16608, -0.07100, 1.07387, 1.0},
    {96000.0, 17155, 17231, -0.05525, 1.03060, 1.0},
};

TEST(StepTables, EachBandsStepHasItsShape) {
    for (const Shape& s : kShapes) {
        const StepTable& t = stepTableForSampleRate(s.rate);
        SCOPED_TRACE(s.rate);
        int steepest = 1;
        for (int i = 1; i < t.length; ++i)
            if (t.steps[i] - t.steps[i - 1] > t.steps[steepest] - t.steps[steepest - 1]) steepest = i;
        const int firstHalf =
            int(std::find_if(t.steps, t.steps + t.length, [](float v) { return v >= 0.5f; }) - t.steps);
        EXPECT_NEAR(steepest, s.steepest, 1e-3 * s.steepest);
        EXPECT_NEAR(firstHalf, s.firstHalf, 1e-3 * s.firstHalf);
        EXPECT_NEAR(*std::min_element(t.steps, t.steps + t.length), s.smallest, 1e-3);
        EXPECT_NEAR(*std::max_element(t.steps, t.steps + t.length), s.largest, 1e-3);
        EXPECT_NEAR(t.steps[t.length - 1], s.last, 1e-3);
        // Below index 0 counts as 0: the step starts there without a jump.
        EXPECT_LT(std::fabs(t.steps[0]), 1e-6);
    }
}

TEST(StepTables, PhaseRunsHoldTheStepAndOnePastItsEnd) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        const StepTable& t = stepTableForSampleRate(rate);
        SCOPED_TRACE(rate);
        for (int i : {0, 1, t.oversampling - 1, t.centre, t.length - 1}) {
            EXPECT_EQ(*t.tapsAt(i), t.steps[i]) << i;
            EXPECT_EQ(t.tapsAt(i)[t.tapsPerPhase - 1 - i / t.oversampling], 1.0f) << i;
        }
    }
}

// The step's derivative, at table resolution and with the jump to 1 past the
// table's end, is the band-limiting impulse: the audio band up to 15 kHz
// passes within 0.5 dB, so a saw's harmonics keep their 1/k levels. (What
// folds back is measured on the saw itself.)
TEST(StepTables, StepImpulsePassesTheAudioBand) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        const StepTable& t = stepTableForSampleRate(rate);
        SCOPED_TRACE(rate);
        const double tableRate = rate * t.oversampling;
        auto gain = [&](double hz) {
            double re = 0, im = 0;
            for (int i = 0; i <= t.length; ++i) {
                const double h =
                    (i < t.length ? double(t.steps[i]) : 1.0) - (i > 0 ? double(t.steps[i - 1]) : 0.0);
                re += h * std::cos(kTwoPi * hz / tableRate * i);
                im -= h * std::sin(kTwoPi * hz / tableRate * i);
            }
            return std::sqrt(re * re + im * im);
        };
        for (double hz = 0; hz <= 15000.0; hz += 500.0) EXPECT_NEAR(toDb(gain(hz)), 0.0, 0.5) << hz;
    }
}

}  // namespace
}  // namespace ostinar::test
