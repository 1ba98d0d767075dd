// The stereo delay measured on its output: echo times and the inverted two-sample echo of an
// impulse, feedback and cross-feedback decay, tempo-locked times, the pitch bend of a gliding time,
// and bounded, finite output at extreme settings and rates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "engine/modules/delay.h"
#include "support/engine_fixture.h"
#include "tests/engine/dsp/lane_builds.h"

namespace ostinar {
namespace {

constexpr float kSilentDb = -200.0f;
// The time glide moves 1/10000 of the distance per sample: 200000 samples settle any change.
constexpr int kSettleSamples = 200000;

struct StereoDelay {
    explicit StereoDelay(float rate) {
        EXPECT_EQ(fx.init(44100), 0);
        fx.setSampleRate(rate);
    }
    void command(const DelaySettings& s) { fx.handleMessage(s, kDelayCodeSettings); }
    // Runs the inputs through in 44-sample blocks, as the render does; returns the outputs.
    void run(const std::vector<float>& inL, const std::vector<float>& inR, std::vector<float>& outL,
             std::vector<float>& outR) {
        outL = inL;
        outR = inR;
        for (std::size_t i = 0; i < inL.size(); i += kBlockSize) {
            const auto n = static_cast<int32_t>(std::min<std::size_t>(kBlockSize, inL.size() - i));
            fx.process(outL.data() + i, outR.data() + i, outL.data() + i, outR.data() + i, n);
        }
    }
    void settle() {
        std::vector<float> zero(kSettleSamples, 0.0f), l, r;
        run(zero, zero, l, r);
    }
    DelayEffect fx;
};

DelaySettings echoes(float timeLeftMs, float timeRightMs) {
    DelaySettings s;
    s.timeLeftMs = timeLeftMs;
    s.timeRightMs = timeRightMs;
    s.feedbackLeftDb = s.feedbackRightDb = kSilentDb;
    s.crossIntoLeftDb = s.crossIntoRightDb = kSilentDb;
    s.wetDb = 0.0f;
    s.dryDb = kSilentDb;
    return s;
}

std::vector<float> impulse(std::size_t length, std::size_t at = 0) {
    std::vector<float> x(length, 0.0f);
    x[at] = 1.0f;
    return x;
}

double sum(const std::vector<float>& x, std::size_t from, std::size_t to) {
    return std::accumulate(x.begin() + static_cast<long>(from), x.begin() + static_cast<long>(to), 0.0);
}

// The echo of an impulse is read one sample after it was written and half a sample late,
// inverted: two samples of -0.5 starting one sample after the delay time.
TEST(DelayEffect, ImpulseComesBackInvertedAsAHalfHalfPairAfterTheDelayTime) {
    struct Case {
        float rate, timeMs;
    };
    for (const Case c : {Case{44100.0f, 10.0f}, Case{48000.0f, 250.0f}, Case{96000.0f, 1.0f}}) {
        StereoDelay d(c.rate);
        d.command(echoes(c.timeMs, c.timeMs));
        d.settle();
        std::vector<float> l, r;
        const auto delay = static_cast<std::size_t>(std::lround(c.timeMs * c.rate / 1000.0f));
        d.run(impulse(delay + 100), impulse(delay + 100), l, r);
        for (const auto* out : {&l, &r}) {
            EXPECT_NEAR((*out)[delay + 1], -0.5f, 1e-3f) << c.rate << " Hz " << c.timeMs << " ms";
            EXPECT_NEAR((*out)[delay + 2], -0.5f, 1e-3f) << c.rate << " Hz " << c.timeMs << " ms";
            EXPECT_NEAR(sum(*out, 0, out->size()), -1.0, 1e-3);
        }
    }
}

// Each repeat passes the feedback gain once and the inverting read once: its sum is -feedback
// times the previous one's.
TEST(DelayEffect, RepeatsDecayByTheFeedbackGain) {
    StereoDelay d(44100.0f);
    DelaySettings s = echoes(10.0f, 10.0f);
    s.feedbackLeftDb = -6.0f;
    s.feedbackRightDb = -12.0f;
    d.command(s);
    d.settle();
    std::vector<float> l, r;
    d.run(impulse(441 * 6), impulse(441 * 6), l, r);
    const double gain[2] = {std::pow(10.0, -6.0 / 20.0), std::pow(10.0, -12.0 / 20.0)};
    const std::vector<float>* outs[2] = {&l, &r};
    for (int side = 0; side < 2; ++side) {
        // Repeat k arrives around k x 442 samples; windows centred there.
        double previous = sum(*outs[side], 200, 700);
        EXPECT_NEAR(previous, -1.0, 1e-3);
        for (int k = 2; k <= 5; ++k) {
            const double now = sum(*outs[side], 442 * k - 220, 442 * k + 220);
            EXPECT_NEAR(now / previous, -gain[side], 1e-3) << "side " << side << " repeat " << k;
            previous = now;
        }
    }
}

// The left echo feeds the right line through the cross feedback: the right output repeats the
// left input after both delay times, and nothing comes back on the left.
TEST(DelayEffect, CrossFeedbackCarriesOneSideIntoTheOther) {
    StereoDelay d(44100.0f);
    DelaySettings s = echoes(10.0f, 20.0f);
    s.crossIntoRightDb = -6.0f;
    d.command(s);
    d.settle();
    std::vector<float> l, r;
    d.run(impulse(4000), std::vector<float>(4000, 0.0f), l, r);
    const double cross = std::pow(10.0, -6.0 / 20.0);
    EXPECT_NEAR(sum(l, 0, 700), -1.0, 1e-3);
    EXPECT_NEAR(sum(l, 700, 4000), 0.0, 1e-6);
    EXPECT_NEAR(sum(r, 0, 1200), 0.0, 1e-6);
    // Inverted twice: once by each line.
    EXPECT_NEAR(sum(r, 1200, 1500), cross, 1e-3);
    const int64_t arrival = test::impulsePosition(r, 0.1);
    EXPECT_NEAR(static_cast<double>(arrival), 441 + 882 + 2, 2.0);
}

// Locked to the tempo a time is a number of beats (multiplier >= 0) or a beat divided by the
// multiplier (< 0); tempo 0 leaves the millisecond times in force.
TEST(DelayEffect, TempoLockedTimesFollowTheBeat) {
    struct Case {
        float tempo;
        int32_t multiplier;
        float expectedMs;
    };
    for (const Case c : {Case{120.0f, 1, 500.0f}, Case{120.0f, -2, 250.0f}, Case{120.0f, 0, 0.0f},
                         Case{90.0f, -3, 2000.0f / 9.0f}, Case{0.0f, 4, 40.0f}}) {
        StereoDelay d(44100.0f);
        DelaySettings s = echoes(40.0f, 40.0f);
        s.tempoSync = 1;
        s.tempo = c.tempo;
        s.beatMultiplierLeft = s.beatMultiplierRight = c.multiplier;
        d.command(s);
        d.settle();
        std::vector<float> l, r;
        const double expected = c.expectedMs * 44.1;
        d.run(impulse(static_cast<std::size_t>(expected) + 200),
              impulse(static_cast<std::size_t>(expected) + 200), l, r);
        EXPECT_NEAR(static_cast<double>(test::impulsePosition(l, 0.25)), expected + 1.0, 1.0)
            << c.tempo << " bpm x " << c.multiplier;
    }
}

// While the time glides longer the read point falls back through the line: the repeats of a
// steady tone drop in pitch by the rate of that fall, then return to it.
TEST(DelayEffect, AGlidingTimeBendsThePitchOfTheRepeats) {
    const float rate = 44100.0f, tone = 1000.0f;
    StereoDelay d(rate);
    d.command(echoes(100.0f, 100.0f));
    std::vector<float> x(kSettleSamples + 40000), l, r;
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::sin(2.0 * M_PI * tone * double(i) / rate);
    std::vector<float> before(x.begin(), x.begin() + kSettleSamples),
        after(x.begin() + kSettleSamples, x.end());
    d.run(before, before, l, r);
    EXPECT_NEAR(test::frequencyByZeroCrossings(std::span(l).last(4000), rate), tone, 1.0);
    d.command(echoes(200.0f, 200.0f));
    d.run(after, after, l, r);
    // The delay grows by 1e-4 x (200 - 100) ms per sample at first: 0.441 samples per sample.
    const double fallAtStart = 1e-4 * 100.0 * rate / 1000.0;
    const double fallAt2000 = fallAtStart * std::exp(-2000.0 * 1e-4);
    const double bent = test::frequencyByZeroCrossings(std::span(l).first(2000), rate);
    EXPECT_GT(bent, tone * (1.0 - fallAtStart) - 5.0);
    EXPECT_LT(bent, tone * (1.0 - fallAt2000) + 5.0);
}

// Feedback and cross feedback far above unity still decay: the loop gain is held below one.
// A block gives, to the bit, what its samples give one block each, with feedback and cross
// feedback and gliding levels, while the times glide from longer than a block, where the block's
// reads are taken before it writes, to shorter, where each read waits for the write before it. In
// every build of the lane kernels.
TEST(DelayEffect, ABlockSoundsAsItsSamplesOneByOne) {
    const testing::BestLaneBuildAfter restore;
    for (const LaneBuild build : testing::runnableLaneBuilds()) {
        useLaneBuild(build);
        StereoDelay blocks(44100.0f), samples(44100.0f);
        DelaySettings s = echoes(30.0f, 45.0f);
        s.feedbackLeftDb = -4.0f;
        s.feedbackRightDb = -7.0f;
        s.crossIntoLeftDb = s.crossIntoRightDb = -12.0f;
        s.dryDb = -3.0f;
        for (StereoDelay* d : {&blocks, &samples}) {
            d->command(s);
            d->settle();
        }
        s.timeLeftMs = 0.5f;
        s.timeRightMs = 0.6f;
        s.wetDb = -2.0f;
        blocks.command(s);
        samples.command(s);
        constexpr int kLength = 44 * 1400;
        std::vector<float> l[2], r[2];
        for (int k = 0; k < 2; ++k) {
            l[k].resize(kLength);
            r[k].resize(kLength);
            for (int i = 0; i < kLength; ++i) {
                l[k][i] = i % 700 == 0 ? 1.0f : float(0.3 * std::sin(0.07 * i));
                r[k][i] = i % 900 == 0 ? -1.0f : float(0.2 * std::sin(0.13 * i));
            }
        }
        for (int i = 0; i < kLength; i += kBlockSize)
            blocks.fx.process(&l[0][i], &r[0][i], &l[0][i], &r[0][i], kBlockSize);
        for (int i = 0; i < kLength; ++i) samples.fx.process(&l[1][i], &r[1][i], &l[1][i], &r[1][i], 1);
        const std::string where = testing::laneBuildName(build);
        for (int i = 0; i < kLength; ++i) {
            ASSERT_EQ(std::memcmp(&l[0][i], &l[1][i], sizeof(float)), 0) << where << ", left " << i;
            ASSERT_EQ(std::memcmp(&r[0][i], &r[1][i], sizeof(float)), 0) << where << ", right " << i;
        }
    }
}

TEST(DelayEffect, LoudestFeedbackAndCrossStillDecay) {
    StereoDelay d(44100.0f);
    DelaySettings s = echoes(5.0f, 7.0f);
    s.feedbackLeftDb = s.feedbackRightDb = 40.0f;
    s.crossIntoLeftDb = s.crossIntoRightDb = 40.0f;
    d.command(s);
    d.settle();
    std::vector<float> noise(44100), l, r;
    for (std::size_t i = 0; i < 4410; ++i) noise[i] = std::sin(0.37 * double(i)) * 0.5f;
    d.run(noise, noise, l, r);
    std::vector<float> silence(44100 * 10, 0.0f);
    const double early = test::rms(std::span(l).subspan(4410, 4410));
    d.run(silence, silence, l, r);
    EXPECT_TRUE(test::allFinite(l) && test::allFinite(r));
    EXPECT_LT(test::rms(std::span(l).last(4410)), early * 0.5);
    EXPECT_LT(test::peak(l), 10.0);
}

// The longest time is three seconds at every rate, the lines growing where the rate needs it.
TEST(DelayEffect, ThreeSecondsAtEveryRate) {
    for (const float rate : {44100.0f, 96000.0f, 192000.0f}) {
        StereoDelay d(rate);
        d.command(echoes(5000.0f, 3000.0f));
        d.settle();
        const auto samples = static_cast<std::size_t>(3.0f * rate);
        std::vector<float> l, r;
        d.run(impulse(samples + 100), impulse(samples + 100), l, r);
        EXPECT_NEAR(static_cast<double>(test::impulsePosition(l, 0.25)), double(samples), 3.0) << rate;
        EXPECT_NEAR(static_cast<double>(test::impulsePosition(r, 0.25)), double(samples), 3.0) << rate;
    }
}

// Whatever a command holds, at any rate, the output stays finite and the lines are never read
// outside their memory (the sanitizer build watches the reads).
TEST(DelayEffect, HostileSettingsAtEveryRateKeepTheOutputFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float cells[] = {nan, inf, -inf, 1e30f, -1e30f, -5.0f, 0.0f};
    for (const float rate : {44100.0f, 96000.0f, 192000.0f}) {
        StereoDelay d(rate);
        std::vector<float> in(4400), l, r;
        for (std::size_t i = 0; i < in.size(); ++i) in[i] = (i % 7 == 0) ? 1e5f : -0.3f;
        for (const float a : cells) {
            for (const float b : cells) {
                DelaySettings s;
                s.timeLeftMs = a;
                s.timeRightMs = b;
                s.feedbackLeftDb = s.crossIntoRightDb = a;
                s.feedbackRightDb = s.crossIntoLeftDb = b;
                s.wetDb = a;
                s.dryDb = b;
                s.tempoSync = a != a ? 1 : 0;
                s.tempo = b;
                s.beatMultiplierLeft = std::numeric_limits<int32_t>::min();
                s.beatMultiplierRight = std::numeric_limits<int32_t>::max();
                d.command(s);
                d.run(in, in, l, r);
                ASSERT_TRUE(test::allFinite(l) && test::allFinite(r)) << rate << " " << a << " " << b;
            }
        }
    }
}

// Clearing (the engine reset) silences every echo still in the lines.
TEST(DelayEffect, ClearingSilencesTheLines) {
    StereoDelay d(48000.0f);
    d.command(echoes(20.0f, 20.0f));
    d.settle();
    std::vector<float> l, r;
    d.run(impulse(100), impulse(100), l, r);
    d.fx.clear();
    d.run(std::vector<float>(4000, 0.0f), std::vector<float>(4000, 0.0f), l, r);
    EXPECT_EQ(test::peak(l), 0.0);
    EXPECT_EQ(test::peak(r), 0.0);
}

}  // namespace
}  // namespace ostinar
