// The chorus measured on its output: impulse echoes at the base delay when nothing sweeps, the
// span and rate of the sweep at depth 1, the left/right spread, and finite output at extreme
// settings and rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "engine/modules/chorus.h"
#include "support/engine_fixture.h"
#include "tests/engine/dsp/lane_builds.h"

namespace ostinar {
namespace {

constexpr float kSilentDb = -200.0f;

struct Chorus {
    explicit Chorus(float rate) : rate(rate) {
        ChorusSettings config;
        config.sampleRate = 44100.0f;
        config.blockSize = kBlockSize;
        EXPECT_EQ(fx.init(config), 0);
        fx.setSampleRate(rate);
    }
    void command(const ChorusSettings& s) { fx.handleMessage(s, kChorusCodeSettings); }
    // The input through the chorus into silent left and right buffers, block by block.
    void run(std::vector<float> in, std::vector<float>& l, std::vector<float>& r) {
        l.assign(in.size(), 0.0f);
        r.assign(in.size(), 0.0f);
        for (std::size_t i = 0; i < in.size(); i += kBlockSize) {
            const auto n = static_cast<int32_t>(std::min<std::size_t>(kBlockSize, in.size() - i));
            fx.process(in.data() + i, l.data() + i, r.data() + i, n);
        }
    }
    void settle() {
        std::vector<float> l, r;
        run(std::vector<float>(static_cast<std::size_t>(rate * 0.1f), 0.0f), l, r);
    }
    float rate;
    ChorusEffect fx;
};

ChorusSettings steady(int32_t taps, float delayMs) {
    ChorusSettings s;
    s.taps = taps;
    s.rate = 1.0f;
    s.depth = 0.0f;
    s.spreadRate = 0.1f;
    s.spreadAmount = 0.0f;
    s.delayMs = delayMs;
    s.wetDb = 0.0f;
    s.dryDb = kSilentDb;
    return s;
}

// One impulse every `spacing` samples; returns for each the delay in ms at which its echo
// arrives in `out`, the echo taken from its first sample reaching `threshold`.
std::vector<double> echoDelaysMs(const std::vector<float>& out, std::size_t spacing, double rate,
                                 double threshold = 0.2) {
    std::vector<double> delays;
    for (std::size_t at = 0; at + spacing <= out.size(); at += spacing) {
        std::span<const float> window(out.data() + at, spacing);
        const int64_t p = test::impulsePosition(window, threshold);
        if (p >= 0) delays.push_back(static_cast<double>(p) * 1000.0 / rate);
    }
    return delays;
}

std::vector<float> impulseTrain(std::size_t length, std::size_t spacing) {
    std::vector<float> x(length, 0.0f);
    for (std::size_t i = 0; i < length; i += spacing) x[i] = 1.0f;
    return x;
}

// With depth 0 every tap reads at the base delay (the sample written this very step counts as
// delay 0): each adds an inverted echo of weight -1 centred half a sample after the delay.
TEST(ChorusEffect, AtDepthZeroEveryTapEchoesAtTheBaseDelay) {
    for (const float rate : {44100.0f, 96000.0f}) {
        for (const int32_t taps : {0, 1, 2}) {
            Chorus c(rate);
            c.command(steady(taps, 10.0f));
            c.settle();
            std::vector<float> in(2000, 0.0f), l, r;
            in[0] = 1.0f;
            c.run(in, l, r);
            const double delay = 10.0 * rate / 1000.0;
            for (const auto* out : {&l, &r}) {
                double sum = 0.0, moment = 0.0;
                for (std::size_t i = 0; i < out->size(); ++i) {
                    sum += (*out)[i];
                    moment += (*out)[i] * static_cast<double>(i);
                }
                EXPECT_NEAR(sum, -(taps + 1.0), 1e-3) << rate << " Hz, taps " << taps;
                EXPECT_NEAR(moment / sum, delay + 0.5, 0.05) << rate << " Hz, taps " << taps;
                EXPECT_LT(test::peak(std::span(*out).first(static_cast<std::size_t>(delay) - 1)), 1e-6);
            }
        }
    }
}

// At depth 1 a tap's delay swings between a quarter and four times the base delay, once per
// period of the rate.
TEST(ChorusEffect, AtDepthOneTheDelaySwingsFromAQuarterToFourTimesAtTheRate) {
    const float rate = 44100.0f;
    Chorus c(rate);
    ChorusSettings s = steady(0, 10.0f);
    s.depth = 1.0f;
    s.rate = 0.5f;
    c.command(s);
    c.settle();
    const std::size_t spacing = 2000;
    std::vector<float> l, r;
    c.run(impulseTrain(static_cast<std::size_t>(rate * 4.0f), spacing), l, r);
    const std::vector<double> delays = echoDelaysMs(l, spacing, rate);
    ASSERT_GT(delays.size(), 80u);
    const auto [lo, hi] = std::minmax_element(delays.begin(), delays.end());
    EXPECT_NEAR(*lo, 2.5, 2.5 * 0.04);
    EXPECT_NEAR(*hi, 40.0, 40.0 * 0.04);
    // Upward crossings of the base delay (the sine's zero) one period apart.
    std::vector<double> crossings;
    for (std::size_t k = 1; k < delays.size(); ++k) {
        if (delays[k - 1] < 10.0 && delays[k] >= 10.0) {
            const double f = (10.0 - delays[k - 1]) / (delays[k] - delays[k - 1]);
            crossings.push_back((static_cast<double>(k - 1) + f) * spacing / rate);
        }
    }
    ASSERT_GE(crossings.size(), 2u);
    EXPECT_NEAR(crossings[1] - crossings[0], 2.0, 0.05);
}

// The spread pulls left and right apart in opposite directions: both delays stay within
// 0..2 x spread x 50 ms above the base, summing to twice the middle of that span.
TEST(ChorusEffect, SpreadMovesLeftAndRightDelaysApart) {
    const float rate = 44100.0f;
    Chorus c(rate);
    ChorusSettings s = steady(0, 5.0f);
    s.spreadAmount = 1.0f;  // spread 0.25: offsets 0..25 ms
    // Slow enough that the spread hardly moves between the left and the right arrival.
    s.spreadRate = 0.05f;
    c.command(s);
    c.settle();
    const std::size_t spacing = 3000;
    std::vector<float> l, r;
    c.run(impulseTrain(static_cast<std::size_t>(rate * 21.0f), spacing), l, r);
    const std::vector<double> left = echoDelaysMs(l, spacing, rate), right = echoDelaysMs(r, spacing, rate);
    ASSERT_EQ(left.size(), right.size());
    ASSERT_GT(left.size(), 30u);
    double widest = 0.0;
    const double step = 1000.0 / rate;
    for (std::size_t k = 0; k < left.size(); ++k) {
        EXPECT_NEAR(left[k] + right[k], 2.0 * 5.0 + 25.0, 0.2) << k;
        EXPECT_GE(std::min(left[k], right[k]), 5.0 - 2.0 * step);
        EXPECT_LE(std::max(left[k], right[k]), 30.0 + 2.0 * step);
        widest = std::max(widest, std::fabs(left[k] - right[k]));
    }
    EXPECT_NEAR(widest, 25.0, 0.5);
}

TEST(ChorusEffect, WithoutSpreadBothSidesAreTheSame) {
    Chorus c(48000.0f);
    ChorusSettings s = steady(2, 7.0f);
    s.depth = 0.8f;
    s.rate = 3.0f;
    c.command(s);
    c.settle();
    std::vector<float> in(20000), l, r;
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::sin(0.05 * double(i));
    c.run(in, l, r);
    std::vector<float> difference(l.size());
    for (std::size_t i = 0; i < l.size(); ++i) difference[i] = l[i] - r[i];
    EXPECT_LT(test::peak(difference), 1e-4);
    EXPECT_GT(test::rms(l), 0.5);
}

// The dry level scales what the bus buffers already hold; the wet level the taps.
TEST(ChorusEffect, DryAndWetLevelsScaleTheirParts) {
    Chorus c(44100.0f);
    ChorusSettings s = steady(0, 10.0f);
    s.dryDb = -6.0f;
    s.wetDb = kSilentDb;
    c.command(s);
    std::vector<float> in(4400, 0.0f), l(4400, 1.0f), r(4400, -1.0f);
    for (std::size_t i = 0; i < in.size(); i += kBlockSize)
        c.fx.process(in.data() + i, l.data() + i, r.data() + i, kBlockSize);
    EXPECT_NEAR(l.back(), std::pow(10.0f, -6.0f / 20.0f), 1e-4f);
    EXPECT_NEAR(r.back(), -std::pow(10.0f, -6.0f / 20.0f), 1e-4f);
}

// A block gives, to the bit, what its samples give one block each (every write then followed by
// its own taps' reads): with one, two and three taps, sweeping and spread; with short delays,
// where the block goes into the lines at once and its taps read it after, and with delays that
// sweep up to the far end of the lines, where they do not; through bursts of silence. In every
// build of the lane kernels.
TEST(ChorusEffect, ABlockSoundsAsItsSamplesOneByOne) {
    const testing::BestLaneBuildAfter restore;
    struct Case {
        int32_t taps;
        float delayMs, depth, spreadAmount;
    };
    const Case cases[] = {{0, 4.0f, 0.3f, 0.0f},
                          {1, 12.0f, 1.0f, 0.6f},
                          {2, 7.0f, -0.8f, 1.0f},
                          {2, 300.0f, 1.0f, 0.4f},
                          {2, 0.0f, 0.5f, 0.2f}};
    for (const LaneBuild build : testing::runnableLaneBuilds()) {
        useLaneBuild(build);
        for (const Case& c : cases) {
            const std::string where = std::string(testing::laneBuildName(build)) + " build, " +
                                      std::to_string(c.taps) + " taps at " + std::to_string(c.delayMs) +
                                      " ms";
            ChorusSettings s = steady(c.taps, c.delayMs);
            s.rate = 3.0f;
            s.depth = c.depth;
            s.spreadRate = 1.7f;
            s.spreadAmount = c.spreadAmount;
            s.dryDb = -3.0f;
            Chorus blocks(44100.0f), samples(44100.0f);
            blocks.command(s);
            samples.command(s);
            constexpr int kLength = 44 * 400;
            std::vector<float> in(kLength), l[2], r[2];
            for (int i = 0; i < kLength; ++i)
                in[i] =
                    (i / 900) % 4 == 3 ? 0.0f : float(0.7 * std::sin(0.05 * i) + 0.2 * std::sin(0.31 * i));
            for (auto* out : {&l[0], &l[1], &r[0], &r[1]}) {
                out->resize(kLength);
                for (int i = 0; i < kLength; ++i) (*out)[i] = float(0.1 * std::cos(0.02 * i));
            }
            std::vector<float> inBlocks = in, inSamples = in;
            for (int i = 0; i < kLength; i += kBlockSize)
                blocks.fx.process(&inBlocks[i], &l[0][i], &r[0][i], kBlockSize);
            for (int i = 0; i < kLength; ++i) samples.fx.process(&inSamples[i], &l[1][i], &r[1][i], 1);
            ASSERT_GT(*std::max_element(l[1].begin(), l[1].end()), 0.5f) << where;
            for (int i = 0; i < kLength; ++i) {
                ASSERT_EQ(std::memcmp(&l[0][i], &l[1][i], sizeof(float)), 0) << where << ", left " << i;
                ASSERT_EQ(std::memcmp(&r[0][i], &r[1][i], sizeof(float)), 0) << where << ", right " << i;
                ASSERT_EQ(inBlocks[i], inSamples[i]) << where << ", input " << i;
            }
            EXPECT_EQ(blocks.fx.linesSilent(), samples.fx.linesSilent()) << where;
        }
    }
}

// Whatever a command holds, at any rate, the output stays finite and every read stays inside the
// lines (the sanitizer build watches them), and the modulators never spin.
TEST(ChorusEffect, HostileSettingsAtEveryRateKeepTheOutputFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float cells[] = {nan, inf, -inf, 1e30f, -1e30f, -5.0f, 2.0f, 0.0f};
    for (const float rate : {44100.0f, 96000.0f, 192000.0f}) {
        Chorus c(rate);
        std::vector<float> in(880), l, r;
        for (std::size_t i = 0; i < in.size(); ++i) in[i] = (i % 5 == 0) ? 1e5f : -0.3f;
        for (const float a : cells) {
            for (const float b : cells) {
                ChorusSettings s;
                s.taps = 2;
                s.rate = a;
                s.depth = b;
                s.spreadRate = b;
                s.spreadAmount = a;
                s.delayMs = b;
                s.wetDb = a;
                s.dryDb = b;
                c.command(s);
                c.run(in, l, r);
                ASSERT_TRUE(test::allFinite(l) && test::allFinite(r)) << rate << " " << a << " " << b;
            }
        }
    }
}

}  // namespace
}  // namespace ostinar
