// The noise module inside the render, at 44.1 and 96 kHz: its outputs feed VCA 1 while one note
// sounds, and the sounding voice's blocks are read from the ports. The filters take a sine pushed
// through the external input.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/dsp/spectrum.h"
#include "engine/render_rig.h"

namespace ostinar::test {
namespace {

constexpr int32_t kOutWhite0 = 88, kOutWhite1 = 89, kOutPink0 = 90, kOutPink1 = 91;
constexpr int32_t kOutLowPass = 92, kOutHighPass = 93;
constexpr int32_t kInLowPass = 148, kInHighPass = 149;

struct NoiseRig {
    EngineFixture rig;
    int32_t voice = -1;
    int64_t frame = 0;

    // Up to two outputs taken, by the audio inputs of VCA 1 and VCA 2.
    NoiseRig(float rate, std::initializer_list<int32_t> outputs) : rig(rate) {
        int32_t in = kInVca1Audio;
        for (const int32_t out : outputs) rig.connect(out, in++);
        openVca1Envelope(rig);
        note(rig, 60, true);
        rig.renderBlocks(1);
        for (int32_t v = 0; v < kVoiceSlots; ++v)
            if (rig->voiceState[v] == kVoiceSounding) voice = v;
    }
    // `seconds` of the sounding voice's output at `selector`, block by block, with `input`
    // (amplitude, frequency) pushed through the external input.
    std::vector<float> record(int32_t selector, double seconds, double amplitude = 0.0, double hz = 0.0) {
        const double rate = rig.sampleRate();
        std::vector<float> out, x(kBlockSize);
        const auto blocks = static_cast<int32_t>(seconds * rate / kBlockSize);
        for (int32_t b = 0; b < blocks; ++b) {
            for (int32_t i = 0; i < kBlockSize; ++i)
                x[static_cast<std::size_t>(i)] = static_cast<float>(
                    amplitude * std::sin(2.0 * std::numbers::pi * hz * double(frame + i) / rate));
            frame += kBlockSize;
            hostCall(rig, x, x);
            const float* d = rig->noise.port(selector, voice)->data;
            out.insert(out.end(), d, d + kBlockSize);
        }
        return out;
    }
};

TEST(Noise, WhiteIsZeroMeanUniformInPhaseAndUncorrelated) {
    for (const float rate : {44100.0f, 96000.0f}) {
        NoiseRig n(rate, {kOutWhite0, kOutWhite1});
        ASSERT_GE(n.voice, 0);
        std::vector<float> streams[2];
        for (int s = 0; s < 2; ++s) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, white " << s);
            const std::vector<float> x =
                n.record(s == 0 ? NoiseModule::kPortWhite0 : NoiseModule::kPortWhite1, 2.0);
            double sum = 0.0, lag = 0.0;
            for (std::size_t i = 0; i < x.size(); ++i) {
                ASSERT_LE(std::fabs(x[i]), 1.0f);
                sum += x[i];
                if (i > 0) lag += double(x[i]) * x[i - 1];
            }
            const double mean = sum / double(x.size()), power = rms(x) * rms(x);
            EXPECT_NEAR(mean, 0.0, 0.01);
            // 2x - 1 with x distributed as the logistic map's arcsine density: variance 1/2.
            EXPECT_NEAR(rms(x), 1.0 / std::numbers::sqrt2, 0.01);
            EXPECT_NEAR(lag / double(x.size() - 1) / power, 0.0, 0.02);
            streams[s] = x;
        }
        // The two streams are independent of each other.
        double cross = 0.0;
        for (std::size_t i = 0; i < streams[0].size(); ++i) cross += double(streams[0][i]) * streams[1][i];
        EXPECT_NEAR(cross / double(streams[0].size()) * 2.0, 0.0, 0.02);
    }
}

// Mean power density around `hz` over windowed segments (arbitrary unit, the same for every hz).
double bandPower(const std::vector<float>& x, double hz, double rate) {
    constexpr std::size_t kSegment = 8192;
    double sum = 0.0;
    int count = 0;
    for (std::size_t start = 0; start + kSegment <= x.size(); start += kSegment / 2, ++count) {
        for (const double f : {hz * 0.94, hz * 0.97, hz, hz * 1.03, hz * 1.06}) {
            const double a = toneAmplitude(x, f, rate, start, kSegment);
            sum += a * a;
        }
    }
    return sum / count;
}

TEST(Noise, PinkFallsThreeDecibelsPerOctave) {
    for (const float rate : {44100.0f, 96000.0f}) {
        for (const int32_t selector : {NoiseModule::kPortPink0, NoiseModule::kPortPink1}) {
            SCOPED_TRACE(testing::Message() << rate << " Hz, selector " << selector);
            NoiseRig n(rate, {kOutPink0, kOutPink1});
            const std::vector<float> x = n.record(selector, 6.0);
            // Least-squares slope of the level over the octaves 100 Hz .. 6.4 kHz.
            double sx = 0, sy = 0, sxx = 0, sxy = 0;
            int k = 0;
            for (double hz = 100.0; hz <= 6400.0; hz *= 2.0, ++k) {
                const double db = 10.0 * std::log10(bandPower(x, hz, rate));
                sx += k, sy += db, sxx += k * k, sxy += k * db;
            }
            const double slope = (k * sxy - sx * sy) / (k * sxx - sx * sx);
            EXPECT_NEAR(slope, -3.01, 0.3);
        }
    }
}

// The one-pole filters at their -3 dB frequency, derived from their difference equations with
// c = (2f/sr - 1)^2:
//   low-pass  y = (1 - c) x + c y[-1]:        |H|^2 = 1/2 where cos w = 1 - (1 - c)^2 / (2c);
//   high-pass y = c (y[-1] + x - x[-1]):      |H|^2 = |H(pi)|^2 / 2 where cos w = 2c / (1 + c^2),
//                                             with |H(pi)| = 2c / (1 + c).
TEST(Noise, FiltersAreThreeDecibelsDownWhereTheOnePoleFormulaSays) {
    struct Case {
        bool lowPass;
        float hz;
    };
    const Case cases[] = {{true, 1000.0f}, {true, 5000.0f}, {false, 200.0f}, {false, 2000.0f}};
    for (const float rate : {44100.0f, 96000.0f}) {
        for (const Case c : cases) {
            SCOPED_TRACE(testing::Message()
                         << rate << " Hz, " << (c.lowPass ? "low" : "high") << "-pass " << c.hz);
            NoiseRig n(rate, {c.lowPass ? kOutLowPass : kOutHighPass});
            n.rig.connect(kOutExtLeft, c.lowPass ? kInLowPass : kInHighPass);
            ModuleMessage& m = n.rig.message();
            (c.lowPass ? m.noiseLowPass : m.noiseHighPass) = c.hz;
            n.rig->dispatchWhileStopped(m, ModuleCode::Noise);
            const double k = std::pow(2.0 * c.hz / rate - 1.0, 2.0);
            const double cosW = c.lowPass ? 1.0 - (1.0 - k) * (1.0 - k) / (2.0 * k) : 2.0 * k / (1.0 + k * k);
            const double edgeHz = std::acos(cosW) * rate / (2.0 * std::numbers::pi);
            const double passGain = c.lowPass ? 1.0 : 2.0 * k / (1.0 + k);
            const double amplitude = 0.5;
            const std::vector<float> y = n.record(
                c.lowPass ? NoiseModule::kPortLowPass : NoiseModule::kPortHighPass, 0.6, amplitude, edgeHz);
            const auto settled = static_cast<std::size_t>(0.3 * rate);
            const double gain = toneAmplitude(y, edgeHz, rate, settled, y.size() - settled) / amplitude;
            EXPECT_NEAR(gain, passGain / std::numbers::sqrt2, 0.01 * passGain);
        }
    }
}

TEST(Noise, FilterFrequenciesStayWithinZeroToNyquistAtEveryRate) {
    EngineFixture rig(44100.0f);
    ModuleMessage& m = rig.message();
    struct Case {
        float hz;
        double expected44k;  // (2f/sr - 1)^2 with f limited to 0..sr/2
    };
    const Case cases[] = {{0.0f, 1.0},
                          {22050.0f, 0.0},
                          {30000.0f, 0.0},
                          {100000.0f, 0.0},
                          {-50.0f, 1.0},
                          {std::nanf(""), 1.0},
                          {1000.0f, std::pow(2000.0 / 44100.0 - 1.0, 2.0)}};
    for (const Case c : cases) {
        m.noiseLowPass = m.noiseHighPass = c.hz;
        rig->dispatchWhileStopped(m, ModuleCode::Noise);
        EXPECT_NEAR(rig->noise.lowPassTarget(), c.expected44k, 1e-6) << c.hz;
        EXPECT_NEAR(rig->noise.highPassTarget(), c.expected44k, 1e-6) << c.hz;
    }
    // A rate change recomputes the coefficient of the frequency last set.
    m.sampleRate = 96000.0f;
    rig->dispatchWhileStopped(m, ModuleCode::SampleRate);
    EXPECT_NEAR(rig->noise.lowPassTarget(), std::pow(2000.0 / 96000.0 - 1.0, 2.0), 1e-6);
}

}  // namespace
}  // namespace ostinar::test
