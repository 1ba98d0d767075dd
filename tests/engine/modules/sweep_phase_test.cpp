// A resting sweep jumps many steps at once; where it lands must be where stepping one sample at a
// time lands, to the bit, for every rate, start and length: through wraps, binade edges, phases
// just below zero, and steps that round a tie.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/modules/sweep_tables.h"

namespace ostinar {
namespace {

float stepped(float phase, float step, int32_t n) {
    for (int32_t i = 0; i < n; ++i) phase = advanceSweepPhase(phase, step);
    return phase;
}

float stepOf(float rateHz, float sampleRate) {
    return static_cast<float>(SweepTables::kSize) * (1.0f / sampleRate) * rateHz;
}

std::string describe(float phase, float step, int32_t n) {
    return "phase " + std::to_string(phase) + " (bits " + std::to_string(std::bit_cast<uint32_t>(phase)) +
           "), step " + std::to_string(step) + ", " + std::to_string(n) + " steps";
}

TEST(SweepPhase, AJumpLandsWhereSteppingLands) {
    std::vector<float> steps;
    for (float rate : {SweepTables::kMinRateHz, 0.015f, 0.1f, 0.7f, 0.7f * 0.707106f, 3.1f, 47.0f,
                       SweepTables::kMaxRateHz})
        for (float sampleRate : {44100.0f, 48000.0f, 96000.0f}) steps.push_back(stepOf(rate, sampleRate));
    // Steps that round a tie on the grid of [2048, 4096) (spacing 2^-12) and of [1, 2).
    steps.push_back(std::ldexp(3.0f, -13));
    steps.push_back(std::ldexp(5.0f, -24));
    const float starts[] = {0.0f,
                            -0.0f,
                            1e-3f,
                            -0.37f,
                            1.0f,
                            std::nextafter(2048.0f, 0.0f),
                            2048.0f,
                            4095.99f,
                            std::nextafter(SweepTables::kWrapLimit, 0.0f),
                            SweepTables::kWrapLimit};
    for (float step : steps)
        for (float start : starts)
            for (int32_t n : {0, 1, 2, 44, 1000, 300000}) {
                const float want = stepped(start, step, n);
                const float got = advanceSweepPhaseBy(start, step, n);
                ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want))
                    << describe(start, step, n);
            }
}

// Block by block, as a resting chorus or phaser jumps, over minutes of silence.
TEST(SweepPhase, BlockByBlockJumpsFollowTheSteppedPhase) {
    constexpr int32_t kBlock = 44;
    for (float rate : {0.015f, 0.7f, 3.1f, 210.0f}) {
        const float step = stepOf(rate, 44100.0f);
        float jumped = 0.0f, walked = 0.0f;
        for (int32_t b = 0; b < 200000; ++b) {
            jumped = advanceSweepPhaseBy(jumped, step, kBlock);
            walked = stepped(walked, step, kBlock);
            ASSERT_EQ(std::bit_cast<uint32_t>(jumped), std::bit_cast<uint32_t>(walked))
                << "rate " << rate << ", block " << b;
        }
    }
}

// The sweeps' sine where a wrap leaves the phase: a right-hand phase just below 0 that is
// brought back by adding the cycle rounds to the cycle's end, and must read the cycle's start.
TEST(SweepPhase, TheSineReadsInsideItsTableAtTheWrapEdges) {
    SweepTables tables;
    ASSERT_EQ(tables.build(), 0);
    constexpr auto kCycle = static_cast<float>(SweepTables::kSize);
    const float tiny = std::numeric_limits<float>::denorm_min();
    for (float phase :
         {-tiny + kCycle, -tiny, std::nextafter(kCycle, 0.0f), SweepTables::kWrapLimit, -0.5f}) {
        const float got = tables.sineAt(phase);
        ASSERT_TRUE(std::isfinite(got)) << phase;
        EXPECT_NEAR(got, std::sin(2.0 * M_PI * double(phase) / kCycle), 1e-6) << phase;
    }
}

}  // namespace
}  // namespace ostinar
