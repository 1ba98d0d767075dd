// The phaser measured on its output: notches where the allpass chain turns the phase by 180
// degrees, the sweep's rate, depth and stereo offset, bounded output at the strongest feedback,
// silence clearing the memories only after a run of zeros, and finite output at extreme settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/modules/phaser.h"
#include "support/engine_fixture.h"

namespace ostinar {
namespace {

constexpr float kSilentDb = -200.0f;

struct Phaser {
    explicit Phaser(float rate) : rate(rate) {
        PhaserSettings config;
        config.sampleRate = 44100.0f;
        config.blockSize = kBlockSize;
        EXPECT_EQ(fx.init(config), 0);
        fx.setSampleRate(rate);
    }
    void command(const PhaserSettings& s) { fx.handleMessage(s, kPhaserCodeSettings); }
    // The input through the phaser into silent left and right buffers, block by block.
    void run(const std::vector<float>& in, std::vector<float>& l, std::vector<float>& r) {
        l.assign(in.size(), 0.0f);
        r.assign(in.size(), 0.0f);
        for (std::size_t i = 0; i < in.size(); i += kBlockSize) {
            const auto n = static_cast<int32_t>(std::min<std::size_t>(kBlockSize, in.size() - i));
            fx.process(in.data() + i, l.data() + i, r.data() + i, n);
        }
    }
    float rate;
    PhaserEffect fx;
};

PhaserSettings wetOnly(int32_t stages, float centreHz, float depth) {
    PhaserSettings s;
    s.stages = stages;
    s.centreHz = centreHz;
    s.rate = 0.5f;
    s.depth = depth;
    s.feedback = 0.0f;
    s.stereo = 0.0f;
    s.wetDb = 0.0f;
    s.dryDb = kSilentDb;
    return s;
}

std::vector<float> sine(double hz, double rate, std::size_t length) {
    std::vector<float> x(length);
    for (std::size_t i = 0; i < length; ++i)
        x[i] = static_cast<float>(std::sin(2.0 * M_PI * hz * double(i) / rate));
    return x;
}

// The digital frequency where an allpass stage with corner f has turned its analogue prototype
// (s - wc) / (s + wc) to the ratio r = Omega / wc: 2 rate tan(pi F / rate) = r 2 pi f.
double frequencyAtRatio(double r, double corner, double rate) {
    return rate / M_PI * std::atan(M_PI * corner * r / rate);
}

// A stage turns the phase by pi - 2 atan(r); N stages reach an odd multiple of pi (a notch of
// (x + chain) / 2) at r = tan((pi - (2k + 1) pi / N) / 2), and an even one (full level) at
// r = tan((pi - 2k pi / N) / 2).
TEST(PhaserEffect, NotchesWhereTheChainReachesHalfACycle) {
    struct Case {
        int32_t stages;
        float rate;
    };
    for (const Case c : {Case{6, 44100.0f}, Case{12, 44100.0f}, Case{6, 96000.0f}}) {
        const double corner = 1000.0;
        for (int k = 0; 2 * k + 1 < c.stages; ++k) {
            const double notch = std::tan((M_PI - (2 * k + 1) * M_PI / c.stages) / 2.0);
            const double peak = std::tan((M_PI - (2 * k + 2) * M_PI / c.stages) / 2.0);
            for (const auto& [ratio, low] : {std::pair{notch, true}, std::pair{peak, false}}) {
                if (ratio <= 0.0) continue;
                const double hz = frequencyAtRatio(ratio, corner, c.rate);
                if (hz < 30.0 || hz > 0.4 * c.rate) continue;
                Phaser p(c.rate);
                p.command(wetOnly(c.stages, static_cast<float>(corner), 0.0f));
                std::vector<float> l, r;
                p.run(sine(hz, c.rate, static_cast<std::size_t>(c.rate)), l, r);
                const auto tail = std::span(l).last(static_cast<std::size_t>(c.rate / 4));
                const double level = test::goertzelAmplitude(tail, hz, c.rate);
                if (low)
                    EXPECT_LT(level, 0.01) << c.stages << " stages, notch at " << hz << " Hz";
                else
                    EXPECT_NEAR(level, 1.0, 0.01) << c.stages << " stages, peak at " << hz << " Hz";
            }
        }
    }
}

// The level of a steady tone over time, in 10 ms windows.
std::vector<double> envelope(const std::vector<float>& x, double rate) {
    const auto window = static_cast<std::size_t>(rate / 100.0);
    std::vector<double> e;
    for (std::size_t i = 0; i + window <= x.size(); i += window)
        e.push_back(test::rms(std::span(x).subspan(i, window)));
    return e;
}

// With depth 1 the corner swings between a quarter and four times the centre: the middle notch of
// six stages (at the corner) crosses a tone at twice the centre; with depth 0.25 (corner 354 to
// 707 Hz) it stops short of both the middle notch and the outer one (ratio 3.73, corner 268 Hz),
// which a depth of about 0.45 would already reach.
TEST(PhaserEffect, DepthSetsHowFarTheCornerSwings) {
    const float rate = 44100.0f, centre = 500.0f;
    const double tone = frequencyAtRatio(1.0, 2.0 * centre, rate);
    for (const auto& [depth, reaches] : {std::pair{1.0f, true}, std::pair{0.25f, false}}) {
        Phaser p(rate);
        PhaserSettings s = wetOnly(6, centre, depth);
        s.rate = 0.25f;
        p.command(s);
        std::vector<float> l, r;
        p.run(sine(tone, rate, static_cast<std::size_t>(rate * 4.5f)), l, r);
        const std::vector<double> e = envelope(l, rate);
        const double lowest = *std::min_element(e.begin() + 10, e.end());
        if (reaches)
            EXPECT_LT(lowest, 0.05) << depth;
        else
            EXPECT_GT(lowest, 0.1) << depth;
    }
}

// The level of a tone rises and falls once per sweep period; with stereo 1 the right side runs
// half a period behind the left, with stereo 0 both sides are the same.
TEST(PhaserEffect, SweepRunsAtItsRateWithTheRightSideOffsetByTheStereoSetting) {
    const float rate = 44100.0f, sweepHz = 2.0f;
    for (const float stereo : {0.0f, 1.0f}) {
        Phaser p(rate);
        PhaserSettings s = wetOnly(12, 800.0f, 0.8f);
        s.rate = sweepHz;
        s.stereo = stereo;
        p.command(s);
        std::vector<float> l, r;
        p.run(sine(1200.0, rate, static_cast<std::size_t>(rate * 3.0f)), l, r);
        const std::vector<double> el = envelope(l, rate), er = envelope(r, rate);
        // Period from the envelope's autocorrelation: the best lag between 0.3 and 0.7 s.
        const auto score = [&](const std::vector<double>& a, const std::vector<double>& b, std::size_t lag) {
            double d = 0.0;
            for (std::size_t i = 20; i + lag < a.size(); ++i) d += std::fabs(a[i + lag] - b[i]);
            return d / double(a.size() - lag - 20);
        };
        std::size_t best = 30;
        for (std::size_t lag = 30; lag <= 70; ++lag)
            if (score(el, el, lag) < score(el, el, best)) best = lag;
        EXPECT_NEAR(double(best) / 100.0, 1.0 / sweepHz, 0.011) << "stereo " << stereo;
        const std::size_t halfPeriod = static_cast<std::size_t>(100.0f / sweepHz / 2.0f);
        if (stereo == 0.0f) {
            EXPECT_LT(score(el, er, 0), 1e-6);
        } else {
            EXPECT_LT(score(er, el, halfPeriod), 0.1 * score(el, er, 0));
        }
    }
}

// The strongest feedback, either sign (and beyond it), sweeping hard for ten seconds of noise,
// stays bounded: the loop gain is held below one.
TEST(PhaserEffect, StrongestFeedbackStaysBoundedForTenSeconds) {
    for (const float feedback : {0.99f, -0.99f, 1.2f, -5.0f}) {
        for (const int32_t stages : {6, 12}) {
            Phaser p(44100.0f);
            PhaserSettings s = wetOnly(stages, 700.0f, 1.0f);
            s.feedback = feedback;
            s.rate = 3.0f;
            p.command(s);
            std::vector<float> in(44100 * 10), l, r;
            uint32_t state = 1;
            for (float& x : in) {
                state = state * 1664525u + 1013904223u;
                x = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
            }
            p.run(in, l, r);
            EXPECT_TRUE(test::allFinite(l) && test::allFinite(r));
            EXPECT_LT(test::peak(l), 20.0) << feedback << " " << stages;
            EXPECT_LT(test::peak(std::span(l).last(44100)), test::peak(std::span(l).first(44100)) * 4.0);
        }
    }
}

// A run of more than twelve exact zeros clears every memory: the output is exactly silent after
// it. Twelve zeros leave the ringing in place.
TEST(PhaserEffect, ARunOfThirteenZerosClearsTheMemories) {
    for (const auto& [zeros, cleared] : {std::pair{13, true}, std::pair{12, false}}) {
        Phaser p(44100.0f);
        PhaserSettings s = wetOnly(12, 300.0f, 0.0f);
        s.feedback = 0.9f;
        p.command(s);
        // The zeros are followed by one tiny non-zero sample, so the run ends where it should,
        // and by twelve more zeros, fewer than clear the memories again.
        const auto end = 4400 + static_cast<std::size_t>(zeros);
        std::vector<float> in = sine(200.0, 44100.0, 4400), l, r;
        in.resize(end + 13, 0.0f);
        in[end] = 1e-30f;
        p.run(in, l, r);
        if (cleared) {
            EXPECT_EQ(test::peak(std::span(l).subspan(end - 1, 1)), 0.0);
        }
        const auto after = std::span(l).subspan(end);
        if (cleared)
            EXPECT_LT(test::peak(after), 1e-20);
        else
            EXPECT_GT(test::peak(after), 1e-4);
    }
}

// Lone exact zeros inside a quiet signal (common in 16-bit audio) are not silence: they leave the
// sound as it would be with tiny values in their place.
TEST(PhaserEffect, IsolatedZerosDoNotClick) {
    std::vector<float> quiet = sine(150.0, 44100.0, 44100 * 2);
    for (std::size_t i = 0; i < quiet.size(); i += 40) quiet[i] = 0.0f;
    std::vector<float> nudged = quiet;
    for (std::size_t i = 0; i < nudged.size(); i += 40) nudged[i] = 1e-9f;
    std::vector<float> la, ra, lb, rb;
    for (auto* out : {&la, &lb}) {
        Phaser p(44100.0f);
        PhaserSettings s = wetOnly(12, 400.0f, 0.7f);
        s.feedback = 0.8f;
        p.command(s);
        std::vector<float> r;
        p.run(out == &la ? quiet : nudged, *out, r);
    }
    double largest = 0.0;
    for (std::size_t i = 0; i < la.size(); ++i) largest = std::max(largest, double(std::fabs(la[i] - lb[i])));
    EXPECT_LT(largest, 1e-6);
}

// Whatever a command holds, at any rate, the output stays finite and the sweep never spins.
TEST(PhaserEffect, HostileSettingsAtEveryRateKeepTheOutputFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float cells[] = {nan, inf, -inf, 1e30f, -1e30f, -5.0f, 2.0f, 0.0f};
    for (const float rate : {44100.0f, 96000.0f, 192000.0f}) {
        Phaser p(rate);
        std::vector<float> in(880), l, r;
        for (std::size_t i = 0; i < in.size(); ++i) in[i] = (i % 5 == 0) ? 1e5f : -0.3f;
        for (const float a : cells) {
            for (const float b : cells) {
                PhaserSettings s;
                s.stages = a != a ? 6 : 12;
                s.centreHz = a;
                s.rate = b;
                s.depth = a;
                s.feedback = b;
                s.stereo = a;
                s.wetDb = b;
                s.dryDb = a;
                p.command(s);
                p.run(in, l, r);
                ASSERT_TRUE(test::allFinite(l) && test::allFinite(r)) << rate << " " << a << " " << b;
            }
        }
    }
}

}  // namespace
}  // namespace ostinar
