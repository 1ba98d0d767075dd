/*
 * Measures the gain stage through its rig: the DC blocker, the smoothed decibel level, the
 * per-sample envelope and the exponential amplitude modulation. A test sets the controls, renders
 * a sine or a constant, and compares peaks or single samples with a closed formula. Both level and
 * modulation gain glide, so steady-state tests settle the level first or read the later half of
 * the output, while the glide tests read the output from its start. Sines at a quarter of the
 * sample rate put a sample exactly on each peak, which makes the gain readable at known indices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vca_rig.h"

namespace ostinar {
namespace {

using test::VcaRig;

constexpr double kPi = 3.14159265358979323846;

double db(double ratio) { return 20.0 * std::log10(ratio); }

TEST(VcaDcBlocker, StepFallsTwentyDecibelsEverySixteenthOfASecond) {
    // The tracker's pole is 10^(-16 / rate): after t seconds a step is down to 10^(-16 t).
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        VcaRig rig(rate, 1);
        ASSERT_TRUE(rig.ok);
        const std::vector<float> y = rig.run(rig.blocksFor(0.2), [](int, long) { return 1.0f; });
        for (double t : {0.0, 1.0 / 16.0, 1.0 / 8.0}) {
            const std::size_t n = static_cast<std::size_t>(std::lround(t * rate));
            // The tracker has already taken one step when sample 0 comes out, hence n + 1. At
            // 44100 Hz, t = 1/16 s gives n = 2756 and an expected value of 10^(-16 * 2757 /
            // 44100), about 0.0999.
            const double expected = std::pow(10.0, -16.0 * static_cast<double>(n + 1) / rate);
            EXPECT_NEAR(y[n], expected, 0.01 * expected) << rate << " Hz at " << t << " s";
        }
    }
}

TEST(VcaDcBlocker, CornerIsAtSixHertzAndAudioPassesUntouched) {
    // 10^(-16 t) equals e^(-36.84 t), and 36.84 / (2 pi) gives the corner in hertz. For a one-pole
    // high-pass, a quarter of the corner passes 0.25 / sqrt(1 + 0.0625) = 0.243 of the amplitude,
    // which is the -12.3 dB below.
    const double corner = 16.0 * std::log(10.0) / (2.0 * kPi);  // 5.86 Hz
    struct Case {
        double hz;
        double expectedDb;
        double toleranceDb;
    };
    const Case cases[] = {{corner, -3.01, 0.2},
                          {corner / 4.0, -12.3, 0.4},
                          {100.0, 0.0, 0.05},
                          {1000.0, 0.0, 0.02},
                          {15000.0, 0.0, 0.02}};
    for (const Case& c : cases) {
        VcaRig rig(44100.0f, 1);
        // Measure over the last periods (at least 0.1 s of them), well past the filter's settling.
        const int blocks = rig.blocksFor(std::max(1.0, 6.0 / c.hz));
        const std::vector<float> y = rig.runSine(blocks, c.hz, 0.5);
        const int periods = std::max(2, static_cast<int>(c.hz / 10.0));
        EXPECT_NEAR(db(rig.amplitude(y, c.hz, periods) / 0.5), c.expectedDb, c.toleranceDb) << c.hz << " Hz";
    }
}

TEST(VcaLevel, ScalesByTheDecibelLevel) {
    for (float levelDb : {0.0f, -6.0f, -20.0f, -60.0f, 12.0f}) {
        VcaRig rig;
        rig.setLevelDb(levelDb);
        // Without settling, the peak would be taken over a glide from the previous level instead
        // of the level under test.
        rig.settleLevel();
        const std::vector<float> y = rig.runSine(rig.blocksFor(0.05), 1000.0, 0.25);
        EXPECT_NEAR(db(VcaRig::peak(y) / 0.25), levelDb, 0.02) << levelDb;
    }
}

TEST(VcaLevel, GlidesWithATenMillisecondTimeConstant) {
    VcaRig rig(44100.0f, 1);
    // -200 dB is a gain of 1e-10 at most, so once settled the glide starts from practically zero
    // and follows 1 - exp(-t / 10 ms).
    rig.setLevelDb(-200.0f);
    rig.settleLevel();
    rig.setLevelDb(0.0f);
    // A sine at a quarter of the rate peaks at 1 on every fourth sample, so each block's peak is
    // the block's level. The level steps once per block, before the block.
    const std::vector<float> y = rig.runSine(20, 44100.0 / 4.0, 1.0);
    for (int b : {0, 4, 9, 19}) {
        const std::vector<float> block(y.begin() + b * VcaRig::kBlock, y.begin() + (b + 1) * VcaRig::kBlock);
        const double t = (b + 1) * VcaRig::kBlock / 44100.0;
        EXPECT_NEAR(VcaRig::peak(block), 1.0 - std::exp(-t / 0.010), 0.005) << "block " << b;
    }
}

TEST(VcaEnvelope, MultipliesTheSignalAndItsAbsenceSilences) {
    VcaRig rig;
    rig.env[0].fill(0.25f);
    // Input 1 has no envelope at all, which must give exact zeros, while input 0 is scaled to 0.8
    // * 0.25 = 0.2.
    rig.inputs[1].envelope = nullptr;
    const std::vector<float> y0 = rig.runSine(rig.blocksFor(0.05), 1000.0, 0.8, 0);
    EXPECT_NEAR(VcaRig::peak(y0), 0.2f, 0.002f);
    const float* out1 = rig.vca.outputBlock(1);
    for (int i = 0; i < VcaRig::kBlock; ++i) EXPECT_EQ(out1[i], 0.0f);
}

TEST(VcaEnvelope, FollowsTheEnvelopeSampleBySample) {
    VcaRig rig(44100.0f, 1);
    for (int i = 0; i < VcaRig::kBlock; ++i) rig.env[0][i] = static_cast<float>(i) / VcaRig::kBlock;
    // Input at fs/4 after the DC blocker is unchanged, so out[i] = sin * env[i].
    const std::vector<float> y = rig.runSine(1, 44100.0 / 4.0, 1.0);
    // Indices 1, 5, 9 and so on are the sine's +1 peaks, so the output there is the ramp itself.
    // An envelope read one sample early or late would be off by 1 / kBlock.
    for (int i = 1; i < VcaRig::kBlock; i += 4) {
        const double expected = std::sin(kPi / 2.0 * i) * i / VcaRig::kBlock;
        EXPECT_NEAR(y[i], expected, 1e-3) << i;
    }
}

// The gain is 10^(2 * amount * am): amount 0.25 with am -1 gives 10^-0.5, or -10 dB. Audio-rate
// and control-rate patches follow the same law.
TEST(VcaAm, GainIsTenToTheTwiceAmountTimesTheInput) {
    struct Case {
        float amount;
        float am;
        bool controlRate;
        double expectedDb;  // 20 * 2 * amount * am
    };
    const Case cases[] = {
        {1.0f, 0.5f, false, 20.0},   {1.0f, -0.5f, false, -20.0}, {1.0f, 0.0f, false, 0.0},
        {0.5f, 0.5f, true, 10.0},    {-1.0f, 0.25f, true, -10.0}, {0.0f, 0.9f, false, 0.0},
        {0.25f, -1.0f, true, -10.0}, {1.0f, 1.0f, false, 40.0},
    };
    for (const Case& c : cases) {
        VcaRig rig;
        rig.setAmAmount(c.amount);
        rig.patchAm(0, c.controlRate);
        rig.fillAm(0, c.am);
        const std::vector<float> y = rig.runSine(rig.blocksFor(0.05), 1000.0, 0.01);
        // The gain rises from zero, so the peak is taken from the second half, about 25 ms or 25
        // time constants in.
        EXPECT_NEAR(db(VcaRig::peak(y, y.size() / 2) / 0.01), c.expectedDb, 0.02)
            << c.amount << " x " << c.am << (c.controlRate ? " control" : " audio");
    }
}

TEST(VcaAm, GainRisesFromZeroWithAOneMillisecondTimeConstant) {
    VcaRig rig(44100.0f, 1);
    rig.setAmAmount(1.0f);
    rig.patchAm(0, false);
    rig.fillAm(0, 0.0f);  // target gain 1
    const std::vector<float> y = rig.runSine(3, 44100.0 / 4.0, 1.0);
    // Peaks of the fs/4 sine at n = 1, 5, 9, ...; the gain has taken n + 1 steps by then.
    for (int n : {1, 21, 45, 89, 129}) {
        // One millisecond is 44.1 samples at this rate. At n = 45 the gain has taken 46 steps and
        // stands at 1 - exp(-46 / 44.1), about 0.648.
        const double expected = 1.0 - std::exp(-(n + 1) / 44.1);
        EXPECT_NEAR(y[static_cast<std::size_t>(n)], expected, 0.005) << n;
    }
}

TEST(VcaAm, ControlRateGainStepsOncePerBlockWithOneMillisecondConstant) {
    VcaRig rig(44100.0f, 1);
    rig.setAmAmount(1.0f);
    rig.patchAm(0, true);
    rig.fillAm(0, 0.0f);
    const std::vector<float> y = rig.runSine(3, 44100.0 / 4.0, 1.0);
    for (int b = 0; b < 3; ++b) {
        // The block's whole step is applied before its first sample, so samples 1 and 41 share one
        // expected value. A gain moving per sample would read about 0.04 and 0.61 there in the
        // first block. Both offsets hit +1 peaks as long as kBlock is a multiple of 4.
        const double expected = 1.0 - std::exp(-(b + 1) * VcaRig::kBlock / 44.1);
        EXPECT_NEAR(y[static_cast<std::size_t>(b * VcaRig::kBlock + 1)], expected, 0.005) << b;
        EXPECT_NEAR(y[static_cast<std::size_t>(b * VcaRig::kBlock + 41)], expected, 0.005) << b;
    }
}

TEST(VcaAm, ExtremeModulationIsBoundedToEightyDecibels) {
    struct Case {
        float amount;
        float am;
        double expectedDb;
    };
    // The bound is a gain of 10^4 either way, so the 1e-3 input peaks at 10 or 1e-7. A NaN amount
    // or input counts as no modulation, which is unity gain and not silence.
    const Case cases[] = {{1.0f, 100000.0f, 80.0},
                          {1.0f, -100000.0f, -80.0},
                          {1e30f, 1.0f, 80.0},
                          {1.0f, std::nanf(""), 0.0},
                          {std::nanf(""), 1.0f, 0.0}};
    for (const Case& c : cases) {
        VcaRig rig;
        rig.setAmAmount(c.amount);
        rig.patchAm(0, false);
        rig.fillAm(0, c.am);
        const std::vector<float> y = rig.runSine(rig.blocksFor(0.05), 1000.0, 1e-3);
        const float p = VcaRig::peak(y, y.size() / 2);
        ASSERT_TRUE(std::isfinite(p));
        EXPECT_NEAR(db(p / 1e-3), c.expectedDb, 0.05) << c.amount << " x " << c.am;
    }
}

TEST(VcaLevel, OutOfRangeLevelsAreBounded) {
    struct Case {
        float levelDb;
        double expectedGain;
    };
    // A NaN level silences the output, unlike NaN modulation, which leaves the gain at 1.
    const Case cases[] = {
        {1e9f, std::pow(10.0, VcaCore::kMaxLevelDb / 20.0)},
        {std::numeric_limits<float>::infinity(), std::pow(10.0, VcaCore::kMaxLevelDb / 20.0)},
        {-1e9f, 0.0},
        {std::nanf(""), 0.0}};
    for (const Case& c : cases) {
        VcaRig rig;
        rig.setLevelDb(c.levelDb);
        rig.settleLevel();
        const std::vector<float> y = rig.runSine(rig.blocksFor(0.05), 1000.0, 0.1);
        const float p = VcaRig::peak(y);
        ASSERT_TRUE(std::isfinite(p)) << c.levelDb;
        // The fixed 1e-3 is needed for the silent cases, where a tolerance relative to a gain of 0
        // would allow nothing.
        EXPECT_NEAR(p, 0.1 * c.expectedGain, 1e-3 + 1e-3 * c.expectedGain) << c.levelDb;
    }
}

}  // namespace
}  // namespace ostinar
