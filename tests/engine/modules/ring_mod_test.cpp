// The ring modulator inside the real render: sidebands of the product with its own oscillator and
// with an external carrier, the alias of a sum frequency past Nyquist with and without
// oversampling, the dry path at depth 0, FM values that are not numbers, and nothing of an old
// note or an old cable heard after the voice or the last output is let go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "module_rig.h"

namespace ostinar::test {
namespace {

constexpr int32_t kRingOut = 152, kRingAudio = 183, kRingMultiplier = 184, kRingFm = 185;

struct RingRig : ModuleRig {
    RingRig(double rate, float carrierHz, float depth, bool oversample) : ModuleRig(rate) {
        rig.connect(kOutExtLeft, kRingAudio);
        toVca1(kRingOut);
        message().rate = carrierHz;
        message().level = depth;
        message().selector = oversample ? 1 : 0;
        message().modAmount1 = 1.0f;
        message().modAmount2 = 1.0f;
        dispatch(ModuleCode::RingMod);
    }
};

// sin(a) sin(b) = (cos(a - b) - cos(a + b)) / 2: each sideband 6 dB below the input.
TEST(RingMod, OwnCarrierGivesDifferenceAndSumSidebandsAtHalfLevel) {
    for (const double rate : {44100.0, 96000.0}) {
        for (const bool oversample : {false, true}) {
            RingRig r(rate, 500.0f, 1.0f, oversample);
            r.run(sine(1000.0, 0.5, static_cast<std::size_t>(1.5 * rate), rate));
            const auto out = r.lastSecond();
            EXPECT_NEAR(decibels(r.amplitude(out, 500.0) / 0.5), -6.02, 0.1) << rate << oversample;
            EXPECT_NEAR(decibels(r.amplitude(out, 1500.0) / 0.5), -6.02, 0.1) << rate << oversample;
            EXPECT_LT(r.amplitude(out, 1000.0), 0.5e-3) << rate << oversample;
        }
    }
}

TEST(RingMod, ExternalCarrierMultipliesTheInput) {
    for (const bool oversample : {false, true}) {
        RingRig r(44100.0, 500.0f, 1.0f, oversample);
        r.rig.connect(kOutExtRight, kRingMultiplier);
        r.run(sine(1000.0, 0.5, 66150, 44100.0), sine(300.0, 0.8, 66150, 44100.0));
        const auto out = r.lastSecond();
        EXPECT_NEAR(r.amplitude(out, 700.0), 0.2, 0.002) << oversample;
        EXPECT_NEAR(r.amplitude(out, 1300.0), 0.2, 0.002) << oversample;
        EXPECT_LT(r.amplitude(out, 500.0), 1e-4) << oversample;  // the own oscillator is out of play
    }
}

// 18 kHz times 5 kHz at 44.1 kHz: 13 kHz, and 23 kHz folding back to 21.1 kHz unless the product
// runs at the doubled rate.
TEST(RingMod, SumPastNyquistFoldsBackOnlyWithoutOversampling) {
    for (const bool oversample : {false, true}) {
        RingRig r(44100.0, 5000.0f, 1.0f, oversample);
        r.run(sine(18000.0, 0.5, 66150, 44100.0));
        const auto out = r.lastSecond();
        const double wanted = r.amplitude(out, 13000.0);
        const double alias = r.amplitude(out, 21100.0);
        // 18 kHz sits at the edge of the oversampling filter's pass band: up to 1 dB off.
        EXPECT_NEAR(decibels(wanted / 0.5), -6.02, 1.0) << oversample;
        if (oversample)
            EXPECT_LT(decibels(alias / wanted), -60.0);
        else
            EXPECT_NEAR(decibels(alias / wanted), 0.0, 0.5);
    }
}

TEST(RingMod, DepthZeroPassesTheInputUnchanged) {
    for (const bool oversample : {false, true}) {
        RingRig r(44100.0, 500.0f, 0.0f, oversample);
        r.run(sine(1000.0, 0.5, 66150, 44100.0));
        const auto out = r.lastSecond();
        EXPECT_NEAR(r.amplitude(out, 1000.0), 0.5, 0.002) << oversample;
        EXPECT_LT(r.amplitude(out, 500.0) + r.amplitude(out, 1500.0), 1e-5) << oversample;
    }
}

// FM of +1 at amount 1 is six octaves up: 50 Hz becomes 3200 Hz.
TEST(RingMod, FmRaisesTheCarrierByOctavesAndNonFiniteFmCountsAsZero) {
    struct Case {
        float fm;
        double carrierHz;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case c : {Case{1.0f, 3200.0}, Case{0.5f, 400.0}, Case{nan, 50.0}, Case{inf, 50.0}}) {
        RingRig r(44100.0, 50.0f, 1.0f, false);
        r.rig.connect(kOutExtRight, kRingFm);
        r.run(sine(5000.0, 0.5, 66150, 44100.0), constant(c.fm, 66150));
        const auto out = r.lastSecond();
        EXPECT_TRUE(allFinite(out)) << c.fm;
        EXPECT_NEAR(r.amplitude(out, 5000.0 + c.carrierHz), 0.25, 0.005) << c.fm;
    }
}

// Host input reaches the patch two blocks after it is pushed.
constexpr std::size_t kInputDelay = 2 * kBlockSize;

// The loudest sample of a port's history and block.
float peakOf(const SignalPort* p) {
    float peak = 0.0f;
    for (int32_t i = -p->historyLength; i < p->blockLength; ++i) peak = std::max(peak, std::fabs(p->data[i]));
    return peak;
}

// The signal on both external inputs, block by block through the render; `each` runs after every
// block.
void renderBlocks(SynthEngine& e, const std::vector<float>& in, const std::function<void()>& each = {}) {
    std::vector<float> left(kBlockSize), right(kBlockSize);
    for (std::size_t at = 0; at + kBlockSize <= in.size(); at += kBlockSize) {
        e.pushExternalInput(in.data() + at, in.data() + at, kBlockSize);
        e.renderBlock(left.data(), right.data());
        if (each) each();
    }
}

// The input keeps sounding while the note's release runs out, so the oversampling filters are full
// of it when the voice goes free; the next note over a silent input must start in silence.
TEST(RingMod, ANewNoteHearsNothingOfTheLastOne) {
    for (const bool oversample : {false, true}) {
        RingRig r(44100.0, 500.0f, 1.0f, oversample);
        SynthEngine& e = r.engine();
        const auto loud = sine(1000.0, 0.5, 22050, 44100.0);
        renderBlocks(e, loud);
        float before = 0.0f;
        for (int32_t v = 0; v < kVoiceSlots; ++v)
            before = std::max(before, peakOf(e.ringMod.port(RingModModule::kPortOutput, v)));
        ASSERT_GT(before, 0.1f);
        note(r.rig, 60, false);
        renderBlocks(e, loud);
        for (int32_t v = 0; v < kVoiceSlots; ++v) ASSERT_EQ(e.voiceState[v], kVoiceFree) << v;
        renderBlocks(e, constant(0.0f, kInputDelay));

        note(r.rig, 60, true);
        bool sounding = false;
        float after = 0.0f;
        renderBlocks(e, constant(0.0f, 10 * kBlockSize), [&] {
            for (int32_t v = 0; v < kVoiceSlots; ++v) {
                sounding |= e.voiceState[v] == kVoiceSounding;
                after = std::max(after, peakOf(e.ringMod.port(RingModModule::kPortOutput, v)));
            }
        });
        ASSERT_TRUE(sounding) << oversample;
        EXPECT_EQ(after, 0.0f) << oversample;
    }
}

TEST(RingMod, LettingGoOfTheLastOutputZeroesEveryVoice) {
    for (const bool oversample : {false, true}) {
        RingRig r(44100.0, 500.0f, 1.0f, oversample);
        r.rig.connect(kRingOut, kInVca2Audio);
        SynthEngine& e = r.engine();
        renderBlocks(e, sine(1000.0, 0.5, 8820, 44100.0));
        ASSERT_GT(peakOf(e.ringMod.port(RingModModule::kPortOutput, 0)), 0.1f);
        r.rig.unplug(kInVca2Audio);  // one output still taken: the sound stays
        EXPECT_GT(peakOf(e.ringMod.port(RingModModule::kPortOutput, 0)), 0.1f);
        r.rig.unplug(kInVca1Audio);
        EXPECT_EQ(e.ringMod.isActive(), 0);
        EXPECT_EQ(peakOf(e.ringMod.port(RingModModule::kPortOutput, 0)), 0.0f) << oversample;
        renderBlocks(e, constant(0.0f, kInputDelay));
        // Patched again over a silent input, the first blocks carry nothing of the old sound.
        r.rig.connect(kRingOut, kInVca1Audio);
        float after = 0.0f;
        renderBlocks(e, constant(0.0f, 4 * kBlockSize),
                     [&] { after = std::max(after, peakOf(e.ringMod.port(RingModModule::kPortOutput, 0))); });
        EXPECT_EQ(after, 0.0f) << oversample;
    }
}

}  // namespace
}  // namespace ostinar::test
