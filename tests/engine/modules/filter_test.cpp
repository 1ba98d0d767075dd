// The filter's Biquad family measured on the rendered signal: cutoff, slope, band-pass and notch,
// bell and shelves at their gain, the exact identity at 0 dB, the 40-sample lag and the FM scale.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/modules/filter_rig.h"

namespace ostinar::test {
namespace {

constexpr double kRates[] = {44100.0, 96000.0};
constexpr int32_t kBell = 4, kHighPass = 5, kLowPass = 6, kBandPass = 7, kHighShelf = 8, kLowShelf = 9,
                  kNotch = 10, kBypass = 11;

// Second-order Butterworth (Q = 1/sqrt 2) magnitude x octaves-ratio away on the stop side, in dB.
double butterworthDb(double ratio) { return -10.0 * std::log10(1.0 + std::pow(ratio, 4.0)); }

struct ResponseCase {
    const char* what;
    FilterCommand filter;
    double atHz;
    double expectedDb;
    double toleranceDb;
};

TEST(FilterBiquad, ResponsesMatchTheirDefinitionAtBothRates) {
    // Resonance r gives Q = r + 0.707 (low-pass, high-pass, shelves) or r + 0.01 (bell, band-pass, notch).
    const double bandQ = 2.0;
    const double edgeLow = 1000.0 * (std::sqrt(1.0 + 1.0 / (4.0 * bandQ * bandQ)) - 1.0 / (2.0 * bandQ));
    const double edgeHigh = 1000.0 * (std::sqrt(1.0 + 1.0 / (4.0 * bandQ * bandQ)) + 1.0 / (2.0 * bandQ));
    const auto notchDb = [](double x, double q) {
        return 20.0 * std::log10(std::fabs(1.0 - x * x) / std::hypot(1.0 - x * x, x / q));
    };
    const ResponseCase cases[] = {
        {"low-pass at its cutoff", {kLowPass, 1000.0f, 0.0f}, 1000.0, -3.01, 0.25},
        {"low-pass an octave up", {kLowPass, 1000.0f, 0.0f}, 2000.0, butterworthDb(2.0), 0.6},
        {"low-pass two octaves up", {kLowPass, 1000.0f, 0.0f}, 4000.0, butterworthDb(4.0), 0.9},
        {"low-pass pass band", {kLowPass, 1000.0f, 0.0f}, 250.0, 0.0, 0.2},
        {"high-pass at its cutoff", {kHighPass, 1000.0f, 0.0f}, 1000.0, -3.01, 0.25},
        {"high-pass an octave down", {kHighPass, 1000.0f, 0.0f}, 500.0, butterworthDb(2.0), 0.6},
        {"high-pass two octaves down", {kHighPass, 1000.0f, 0.0f}, 250.0, butterworthDb(4.0), 0.9},
        {"high-pass pass band", {kHighPass, 1000.0f, 0.0f}, 4000.0, 0.0, 0.2},
        {"band-pass centre", {kBandPass, 1000.0f, 1.99f}, 1000.0, 0.0, 0.2},
        {"band-pass lower edge", {kBandPass, 1000.0f, 1.99f}, edgeLow, -3.01, 0.3},
        {"band-pass upper edge", {kBandPass, 1000.0f, 1.99f}, edgeHigh, -3.01, 0.3},
        {"notch two octaves up", {kNotch, 1000.0f, 0.99f}, 4000.0, notchDb(4.0, 1.0), 0.3},
        {"bell boost", {kBell, 1000.0f, 1.99f, 12.0f}, 1000.0, 12.0, 0.2},
        {"bell cut", {kBell, 1000.0f, 1.99f, -12.0f}, 1000.0, -12.0, 0.2},
        {"bell far below", {kBell, 1000.0f, 1.99f, 12.0f}, 62.5, 0.0, 0.3},
        {"high shelf above", {kHighShelf, 1000.0f, 0.0f, 12.0f}, 8000.0, 12.0, 0.4},
        {"high shelf below", {kHighShelf, 1000.0f, 0.0f, 12.0f}, 125.0, 0.0, 0.3},
        {"high shelf cut above", {kHighShelf, 1000.0f, 0.0f, -12.0f}, 8000.0, -12.0, 0.4},
        {"low shelf below", {kLowShelf, 1000.0f, 0.0f, 12.0f}, 125.0, 12.0, 0.4},
        {"low shelf above", {kLowShelf, 1000.0f, 0.0f, 12.0f}, 8000.0, 0.0, 0.3},
    };
    for (const double rate : kRates)
        for (const ResponseCase& c : cases)
            EXPECT_NEAR(responseDb(rate, c.filter, c.atHz), c.expectedDb, c.toleranceDb)
                << c.what << " at " << rate;
}

TEST(FilterBiquad, NotchRemovesItsCentre) {
    for (const double rate : kRates)
        EXPECT_LT(responseDb(rate, {kNotch, 1000.0f, 0.99f}, 1000.0), -40.0) << rate;
}

// Filter 1's output block against the external input, block by block through the render itself.
TEST(FilterBiquad, ZeroDecibelBellAndShelvesPassTheInputUnchangedFortySamplesLate) {
    for (const int32_t type : {kBell, kHighShelf, kLowShelf, kBypass}) {
        FilterRig r(44100.0);
        r.set({type, 700.0f, 3.0f, 0.0f});
        SynthEngine& e = r.fixture().engine();
        std::vector<float> in, out;
        std::vector<float> block(kBlockSize), left(kBlockSize), right(kBlockSize);
        for (int32_t b = 0; b < 60; ++b) {
            for (int32_t i = 0; i < kBlockSize; ++i)
                block[static_cast<std::size_t>(i)] =
                    std::sin(0.37f * static_cast<float>(b * kBlockSize + i)) * 0.5f;
            e.pushExternalInput(block.data(), block.data(), kBlockSize);
            e.renderBlock(left.data(), right.data());
            const float* src = e.sources[kSourceExternalLeft].ports[0].data;
            const float* filtered = e.filters[0].port(0).data;
            in.insert(in.end(), src, src + kBlockSize);
            out.insert(out.end(), filtered, filtered + kBlockSize);
        }
        for (std::size_t i = 200; i < out.size(); ++i)
            ASSERT_EQ(out[i], in[i - FilterModule::kLookback]) << type << " " << i;
    }
}

TEST(FilterBiquad, OutputLagsTheDirectPathByFortySamples) {
    std::vector<float> impulse(4410, 0.0f);
    impulse[1000] = 1.0f;
    FilterRig viaFilter(44100.0);
    viaFilter.set({kBypass, 1000.0f, 0.0f});
    const int64_t filtered = impulsePosition(viaFilter.run(impulse), 0.1);

    EngineFixture direct(44100.0f);
    direct.connect(kOutExtLeft, kInVca1Audio);
    openVca1Envelope(direct);
    setVca1Level(direct, 0.0f);
    note(direct, 60, true);
    hostRun(direct, impulse, 64);
    const int64_t unfiltered = impulsePosition(direct.left(), 0.1);
    ASSERT_GT(unfiltered, 0);
    EXPECT_EQ(filtered - unfiltered, FilterModule::kLookback);
}

// A constant FM of +1 at amount 1 multiplies the cutoff by 512, held below 0.45 of the rate: the
// low-pass then sits -3 dB at the moved cutoff.
TEST(FilterBiquad, FullFmMultipliesTheCutoffBy512UpToTheTopCutoff) {
    for (const double rate : kRates) {
        const double moved = 30.0 * 512.0;
        EXPECT_NEAR(responseDb(rate, {kLowPass, 30.0f, 0.0f}, moved, 1.0f, 1.0f), -3.01, 0.3) << rate;
        const double top = 0.45 * rate;
        EXPECT_NEAR(responseDb(rate, {kLowPass, 100.0f, 0.0f}, top, 1.0f, 1.0f), -3.01, 0.3) << rate;
        // Half the swing, half the octaves: 30 Hz * 512^0.5.
        EXPECT_NEAR(responseDb(rate, {kLowPass, 30.0f, 0.0f}, 30.0 * std::sqrt(512.0), 0.5f, 1.0f), -3.01,
                    0.3)
            << rate;
    }
}

// A NaN or an infinity reaching the filter's input: the block that carries it is silenced at the
// filter's output rather than passed on, and the filter sounds as before once the input is clean.
TEST(FilterBiquad, NonFiniteInputIsSilencedAndTheFilterSoundsAgain) {
    for (const float odd :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        FilterRig r(44100.0);
        r.set({kLowPass, 2000.0f, 0.0f});
        std::vector<float> input = sine(300.0, 0.25, 44100, 44100.0);
        const double clean = rms(tail(r.run(input), 4410));
        ASSERT_GT(clean, 0.05);
        input[20000] = odd;
        const auto& out = r.run(input);
        EXPECT_TRUE(allFinite(out)) << odd;
        EXPECT_NEAR(rms(tail(out, 4410)), clean, 0.01 * clean) << odd;
    }
}

}  // namespace
}  // namespace ostinar::test
