#include "engine/dsp/saturator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace ostinar {
namespace {

constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
const float kAtan10 = static_cast<float>(std::atan(10.0));

// Single-bin DFT of x[start .. start + n) at freqHz: amplitude and phase of that component.
std::complex<double> tone(const std::vector<float>& x, double freqHz, std::size_t start, std::size_t n) {
    std::complex<double> acc = 0.0;
    const double w = 2.0 * kPi * freqHz / kRate;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(start + i);
        acc += static_cast<double>(x[start + i]) * std::complex<double>(std::cos(w * t), -std::sin(w * t));
    }
    return acc * (2.0 / static_cast<double>(n));
}

std::vector<float> sine(double freqHz, double amplitude, std::size_t n) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * freqHz * static_cast<double>(i) / kRate));
    }
    return x;
}

// Runs a signal through one channel in host-like chunks of 44.
std::vector<float> saturate(OversampledSaturator& sat, std::vector<float> x, int32_t channel = 0) {
    for (std::size_t i = 0; i < x.size(); i += 44) {
        const int32_t n = static_cast<int32_t>(std::min<std::size_t>(44, x.size() - i));
        sat.process(x.data() + i, n, channel);
    }
    return x;
}

class SaturatorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(sat.init(44100), 0); }
    OversampledSaturator sat;
};

TEST_F(SaturatorTest, SmallSignalsPassAtUnityGainDelayedByThirtyTwoAndAHalfSamples) {
    // Bin-centred frequencies over 4410 samples (10 Hz bins), measured after the FIR has filled.
    constexpr std::size_t kSkip = 441, kN = 4410;
    for (double f : {100.0, 1000.0, 5000.0, 10000.0, 15000.0}) {
        OversampledSaturator s;
        ASSERT_EQ(s.init(44100), 0);
        const std::vector<float> in = sine(f, 0.001, kSkip + kN);
        const std::vector<float> out = saturate(s, in);
        const std::complex<double> a = tone(in, f, kSkip, kN);
        const std::complex<double> b = tone(out, f, kSkip, kN);
        const double gainDb = 20.0 * std::log10(std::abs(b) / std::abs(a));
        EXPECT_NEAR(gainDb, 0.0, 0.2) << f << " Hz";
        double lag = std::arg(a / b);  // phase lost, in radians
        const double w = 2.0 * kPi * f / kRate;
        // Unwrap: the lag is delay * w plus whole turns.
        const double turns = std::round((32.5 * w - lag) / (2.0 * kPi));
        lag += turns * 2.0 * kPi;
        EXPECT_NEAR(lag / w, OversampledSaturator::kLatencySamples, 0.05) << f << " Hz";
    }
}

TEST_F(SaturatorTest, ImpulseResponseIsCentredOnTheLatency) {
    std::vector<float> x(200, 0.0f);
    x[0] = 0.001f;
    const std::vector<float> y = saturate(sat, x);
    double sum = 0.0, moment = 0.0;
    std::size_t peak = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        sum += y[i];
        moment += y[i] * static_cast<double>(i);
        if (std::fabs(y[i]) > std::fabs(y[peak])) peak = i;
    }
    EXPECT_NEAR(moment / sum, OversampledSaturator::kLatencySamples, 0.05);
    EXPECT_TRUE(peak == 32 || peak == 33) << peak;
    EXPECT_NEAR(y[32], y[33], 0.02 * std::fabs(y[32]));
    EXPECT_NEAR(sum, 0.001, 0.001 * 0.02);                                   // unity small-signal DC gain
    for (std::size_t i = 80; i < y.size(); ++i) EXPECT_EQ(y[i], 0.0f) << i;  // finite response
}

TEST_F(SaturatorTest, LoudSignalsAreBoundedByTheArctangent) {
    struct Case {
        const char* name;
        std::vector<float> signal;
    };
    std::vector<float> square(4410), dc(4410, 100000.0f), fullScale = sine(1000.0, 1.0, 4410);
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = ((i / 50) % 2) ? -100000.0f : 100000.0f;
    const std::vector<Case> cases = {
        {"square +/-100000", square},
        {"dc 100000", dc},
        {"sine 1.0", fullScale},
        {"sine 50 at 3 kHz", sine(3000.0, 50.0, 4410)},
    };
    // Shaped values never exceed atan(10); the decimator can at most scale them by the sum of its
    // absolute taps (reached only by the pre-ringing of a huge step).
    double l1 = 0.0;
    for (int32_t k = 0; k < OversampledSaturator::kTaps; ++k)
        l1 += std::fabs(OversampledSaturator::coefficient(k));
    for (const Case& c : cases) {
        OversampledSaturator s;
        ASSERT_EQ(s.init(44100), 0);
        const std::vector<float> y = saturate(s, c.signal);
        float peak = 0.0f;
        for (float v : y) peak = std::max(peak, std::fabs(v));
        EXPECT_LE(peak, kAtan10 * l1) << c.name;
        EXPECT_GT(peak, 0.1f) << c.name;
    }
    {
        // Driven hard in steady state the output is a band-limited square of height atan(10),
        // which overshoots by the Gibbs ratio (about 1.18) and no more.
        OversampledSaturator s;
        ASSERT_EQ(s.init(44100), 0);
        const std::vector<float> y = saturate(s, sine(3000.0, 50.0, 4410));
        float peak = 0.0f;
        for (std::size_t i = 441; i < y.size(); ++i) peak = std::max(peak, std::fabs(y[i]));
        EXPECT_LE(peak, kAtan10 * 1.2f);
        EXPECT_GE(peak, kAtan10 * 0.95f);
    }
    // A held level far beyond the table settles at atan(10) (within the FIR's DC gain error).
    const std::vector<float> y = saturate(sat, dc);
    EXPECT_NEAR(y.back(), kAtan10, 0.02f);
    // A full-scale sine is shaped by atan: its peak is atan(1), not 1.
    OversampledSaturator s;
    ASSERT_EQ(s.init(44100), 0);
    const std::vector<float> z = saturate(s, fullScale);
    float peak = 0.0f;
    for (std::size_t i = 200; i < z.size(); ++i) peak = std::max(peak, std::fabs(z[i]));
    EXPECT_NEAR(peak, std::atan(1.0f), 0.01f);
}

// Total energy of every DFT bin but DC and the fundamental's, relative to the fundamental, in dB.
double aliasLevelDb(const std::vector<float>& y, double f0, std::size_t start, std::size_t n) {
    std::vector<double> c(n), s(n);
    for (std::size_t i = 0; i < n; ++i) {
        c[i] = std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n));
        s[i] = std::sin(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n));
    }
    const std::size_t fundamentalBin =
        static_cast<std::size_t>(std::lround(f0 * static_cast<double>(n) / kRate));
    double fundamental = 0.0, others = 0.0;
    for (std::size_t k = 1; k < n / 2; ++k) {
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (k * i) % n;
            re += y[start + i] * c[j];
            im -= y[start + i] * s[j];
        }
        (k == fundamentalBin ? fundamental : others) += re * re + im * im;
    }
    return 10.0 * std::log10(others / fundamental);
}

TEST_F(SaturatorTest, OversamplingKeepsAliasesOfALoudHighSineDown) {
    // 9 kHz driven 12 dB into the curve: its odd harmonics (27, 45, 63 kHz ...) all lie above the
    // 22.05 kHz Nyquist frequency, so every other component in the spectrum is an alias.
    constexpr double kF0 = 9000.0;
    constexpr std::size_t kSkip = 441, kN = 4410;
    const std::vector<float> in = sine(kF0, 4.0, kSkip + kN);
    const std::vector<float> oversampled = saturate(sat, in);
    std::vector<float> naive(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) naive[i] = OversampledSaturator::shape(in[i]);

    const double naiveDb = aliasLevelDb(naive, kF0, kSkip, kN);
    const double oversampledDb = aliasLevelDb(oversampled, kF0, kSkip, kN);
    // Shaping at the base rate folds the strong third harmonic straight back (27 -> 17.1 kHz).
    EXPECT_GT(naiveDb, -20.0);
    // At the doubled rate it lands above 22.05 kHz and the decimator removes it; what remains are
    // the weak 9th and 11th harmonics, which fold even at the doubled rate (81 -> 7.2 kHz).
    EXPECT_LT(oversampledDb, -30.0);
    EXPECT_LT(oversampledDb, naiveDb - 15.0);
    // The third harmonic's alias itself is gone from 17.1 kHz.
    const double third = std::abs(tone(oversampled, 44100.0 - 3 * kF0, kSkip, kN));
    const double fundamental = std::abs(tone(oversampled, kF0, kSkip, kN));
    EXPECT_LT(20.0 * std::log10(third / fundamental), -60.0);
}

TEST_F(SaturatorTest, EveryVoiceSlotTakesTheSamePath) {
    const std::vector<float> in = sine(2000.0, 3.0, 1000);
    const std::vector<float> reference = saturate(sat, in, 0);
    for (int32_t c : {1, 2, 17, OversampledSaturator::kChannels - 1}) {
        EXPECT_EQ(saturate(sat, in, c), reference) << "channel " << c;
    }
    // Channels keep their own state: a channel fed only now starts from silence.
    std::vector<float> single(10, 0.0f);
    sat.process(single.data(), 10, 5);
    for (float v : single) EXPECT_EQ(v, 0.0f);
}

TEST_F(SaturatorTest, ChannelsOutsideTheVoiceSlotsPassUnchanged) {
    const std::vector<float> in = sine(2000.0, 3.0, 100);
    for (int32_t c : {-1, OversampledSaturator::kChannels, 1000}) {
        EXPECT_EQ(saturate(sat, in, c), in) << c;
    }
    OversampledSaturator unprepared;
    EXPECT_EQ(saturate(unprepared, in, 0), in);
}

TEST_F(SaturatorTest, ResetSilencesOnlyItsChannel) {
    const std::vector<float> loud = sine(500.0, 5.0, 440);
    saturate(sat, loud, 3);
    saturate(sat, loud, 4);
    sat.reset(3);
    std::vector<float> a(44, 0.0f), b(44, 0.0f);
    sat.process(a.data(), 44, 3);
    sat.process(b.data(), 44, 4);
    for (float v : a) EXPECT_EQ(v, 0.0f);
    float tail = 0.0f;
    for (float v : b) tail = std::max(tail, std::fabs(v));
    EXPECT_GT(tail, 0.1f);  // channel 4 still plays out its latency
}

TEST_F(SaturatorTest, NonFiniteInputsGiveFiniteOutputsAndPassAway) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> x = {nan, inf, -inf, 1e30f, -1e30f, nan, 100000.0f, -100000.0f};
    x.resize(300, 0.0f);
    const std::vector<float> y = saturate(sat, x);
    for (float v : y) {
        ASSERT_TRUE(std::isfinite(v));
        EXPECT_LE(std::fabs(v), kAtan10 * 2.0f);
    }
    for (std::size_t i = 150; i < y.size(); ++i) EXPECT_EQ(y[i], 0.0f) << i;
}

TEST(SaturatorShaper, FollowsTheArctangentAndStaysInsideItsTable) {
    const float first = static_cast<float>(std::atan(-10.0));
    const float last = static_cast<float>(std::atan(8191.0 * 20.0 / 16384.0));
    struct Case {
        float in;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {10.0f, last},
        {1e9f, last},
        {9.9995f, last},
        {9.99999f, last},
        {std::nextafter(10.0f, 0.0f), last},
        {-10.0f, first},
        {-1e9f, first},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {std::numeric_limits<float>::infinity(), last},
        {-std::numeric_limits<float>::infinity(), first},
    };
    for (const Case& c : cases) EXPECT_NEAR(OversampledSaturator::shape(c.in), c.expected, 1e-6f) << c.in;
    // Between the table's points the linear interpolation stays within its curvature error.
    for (double v = -9.99; v < 9.99; v += 0.0137) {
        EXPECT_NEAR(OversampledSaturator::shape(static_cast<float>(v)), std::atan(v), 5e-6) << v;
    }
}

TEST(SaturatorFir, IsASymmetricLowPassWithUnityDcGain) {
    double sum = 0.0;
    for (int32_t k = 0; k < OversampledSaturator::kTaps; ++k) {
        EXPECT_EQ(OversampledSaturator::coefficient(k), OversampledSaturator::coefficient(65 - k)) << k;
        sum += OversampledSaturator::coefficient(k);
    }
    EXPECT_NEAR(sum, 1.0, 0.01);
}

TEST(SaturatorInit, FailedAllocationLeavesNothingHeld) {
    DspAllocator failing{[](std::size_t) -> float* { return nullptr; }, [](float*& p) { p = nullptr; }};
    OversampledSaturator s;
    EXPECT_EQ(s.init(44100, failing), 1);
    EXPECT_FALSE(s.prepared());
    std::vector<float> x = {0.5f, 7.0f};
    s.process(x.data(), 2, 0);
    EXPECT_EQ(x[1], 7.0f);
    EXPECT_EQ(s.init(44100), 0);
    EXPECT_TRUE(s.prepared());
}

}  // namespace
}  // namespace ostinar
