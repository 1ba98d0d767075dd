// The mixer inside the real render: channel levels and polarity, chains, linear and exponential
// AM at control and audio rate, saturation of every voice and hostile AM values, measured on the
// output of VCA 1.
#include <gtest/gtest.h>

#include <cmath>

#include "module_rig.h"

namespace ostinar::test {
namespace {

constexpr int32_t kMixerOut = 57, kMixerIn = 100, kMixerAm = 116;
constexpr int32_t kFirstLinearChannel = 12;

struct MixerRig : ModuleRig {
    using ModuleRig::ModuleRig;

    void channel(int32_t c, float db, bool invert = false, bool saturate = false) {
        message().channelIndex = c;
        message().level = db;
        message().selector = invert ? 1 : 0;
        message().option = saturate ? 1 : 0;
        dispatch(ModuleCode::MixerChannel);
    }
    // The AM amount knob, -1..+1.
    void amAmount(int32_t c, float amount) {
        message().channelIndex = c;
        message().level = amount;
        dispatch(ModuleCode::MixerLevel);
    }
    void chain(int32_t c, bool on) {
        message().channelIndex = c;
        message().option = on ? 1 : 0;
        dispatch(ModuleCode::MixerFlag);
    }
    void modWheel(float value) {
        message().modWheel = value;
        dispatch(ModuleCode::ModWheel);
    }
};

TEST(Mixer, LevelSetsTheChannelGainAtBothRates) {
    struct Case {
        float db;
        bool invert;
        double gain;
    };
    for (const double rate : {44100.0, 96000.0}) {
        for (const Case c : {Case{0.0f, false, 1.0}, Case{-6.0206f, false, 0.5}, Case{6.0206f, true, 2.0},
                             Case{-40.0f, false, 0.01}, Case{12.0f, false, 3.98107}}) {
            MixerRig r(rate);
            r.rig.connect(kOutExtLeft, kMixerIn + 3);
            r.toVca1(kMixerOut + 3);
            r.channel(3, c.db, c.invert);
            r.run(sine(1000.0, 0.2, static_cast<std::size_t>(1.5 * rate), rate));
            const auto out = r.lastSecond();
            EXPECT_NEAR(r.amplitude(out, 1000.0) / 0.2, c.gain, c.gain * 0.005) << rate << " " << c.db;
        }
    }
}

TEST(Mixer, ChannelChainedToItsInvertedCopyCancels) {
    for (const bool invert : {true, false}) {
        MixerRig r(44100.0);
        r.rig.connect(kOutExtLeft, kMixerIn + 0);
        r.rig.connect(kOutExtLeft, kMixerIn + 1);
        r.channel(1, 0.0f, invert);
        r.chain(1, true);
        r.toVca1(kMixerOut + 0);
        r.run(sine(1000.0, 0.2, 66150, 44100.0));
        const auto out = r.lastSecond();
        if (invert)
            EXPECT_LT(peak(out), 1e-6);
        else
            EXPECT_NEAR(r.amplitude(out, 1000.0), 0.4, 0.002);
    }
}

// Channel 0 takes 1 kHz, channels 1 and 2 (both chained) 1002 Hz at 0 and -6 dB. 1002 Hz moves
// by almost exactly one period per block, so anything left to pile up block after block would
// grow fast.
TEST(Mixer, ChainHeadCarriesTheSumWhileChainedOutputsCarryTheirOwn) {
    struct Case {
        int32_t output;
        double at1000, at1002;
    };
    for (const Case c : {Case{0, 0.2, 0.3}, Case{1, 0.0, 0.2}, Case{2, 0.0, 0.1}}) {
        MixerRig r(44100.0);
        r.rig.connect(kOutExtLeft, kMixerIn + 0);
        r.rig.connect(kOutExtRight, kMixerIn + 1);
        r.rig.connect(kOutExtRight, kMixerIn + 2);
        r.channel(2, -6.0206f);
        r.chain(1, true);
        r.chain(2, true);
        r.toVca1(kMixerOut + c.output);
        r.run(sine(1000.0, 0.2, 66150, 44100.0), sine(1002.0, 0.2, 66150, 44100.0));
        const auto out = r.lastSecond();
        EXPECT_NEAR(r.amplitude(out, 1000.0), c.at1000, 0.002) << c.output;
        EXPECT_NEAR(r.amplitude(out, 1002.0), c.at1002, 0.002) << c.output;
        // Whether or not its own output is taken, the head's block holds exactly the chain's sum:
        // nothing piles up in it from block to block.
        EXPECT_LE(
            peak(std::span<const float>(r.engine().mixer.port(0, 0).data - kHistoryLength, kBufferLength)),
            0.5 + 1e-3)
            << c.output;
    }
}

// With an AM amount a (knob) and an AM value m, the gain is 10^(8 a m) on channels 1..12 and
// (4 a m + 1) / 2 on channels 13..16.
TEST(Mixer, ControlRateAmFollowsTheResponseOfTheChannel) {
    struct Case {
        int32_t channel;
        float amount, wheel;
        double gain;
    };
    for (const Case c : {Case{0, 0.25f, 0.25f, std::pow(10.0, 0.5)}, Case{0, -0.25f, 0.5f, 0.1},
                         Case{0, 0.0f, 0.7f, 1.0}, Case{kFirstLinearChannel, 0.25f, 0.5f, 0.75},
                         Case{kFirstLinearChannel, 0.0f, 0.7f, 0.5}, Case{15, -0.25f, 1.0f, 0.0}}) {
        MixerRig r(44100.0);
        r.rig.connect(kOutExtLeft, kMixerIn + c.channel);
        r.rig.connect(kOutModWheel, kMixerAm + c.channel);
        r.toVca1(kMixerOut + c.channel);
        r.amAmount(c.channel, c.amount);
        r.modWheel(c.wheel);
        r.run(sine(1000.0, 0.2, 66150, 44100.0));
        const auto out = r.lastSecond();
        EXPECT_NEAR(r.amplitude(out, 1000.0) / 0.2, c.gain, 0.005 * c.gain + 1e-4)
            << c.channel << " " << c.amount << " " << c.wheel;
    }
}

TEST(Mixer, AudioRateAmModulatesEverySample) {
    constexpr double kRate = 44100.0;
    const auto carrier = sine(1000.0, 0.2, 66150, kRate);
    {
        // Linear: a 100 Hz sine at amount 1/4 (A = 1) gives x (1 + sin) / 2: the carrier at half
        // its level and two sidebands at a quarter; the 0.3 ms gain glide takes 1.7 % off 100 Hz.
        MixerRig r(kRate);
        r.rig.connect(kOutExtLeft, kMixerIn + kFirstLinearChannel);
        r.rig.connect(kOutExtRight, kMixerAm + kFirstLinearChannel);
        r.toVca1(kMixerOut + kFirstLinearChannel);
        r.amAmount(kFirstLinearChannel, 0.25f);
        r.run(carrier, sine(100.0, 1.0, 66150, kRate));
        const auto out = r.lastSecond();
        const double glide = 1.0 / std::sqrt(1.0 + std::pow(2.0 * std::numbers::pi * 100.0 * 0.3e-3, 2.0));
        EXPECT_NEAR(r.amplitude(out, 1000.0), 0.1, 0.001);
        EXPECT_NEAR(r.amplitude(out, 900.0), 0.05 * glide, 0.001);
        EXPECT_NEAR(r.amplitude(out, 1100.0), 0.05 * glide, 0.001);
    }
    {
        // Exponential: a steady AM value of 0.25 at amount 1/4 gives 10^0.5.
        MixerRig r(kRate);
        r.rig.connect(kOutExtLeft, kMixerIn + 5);
        r.rig.connect(kOutExtRight, kMixerAm + 5);
        r.toVca1(kMixerOut + 5);
        r.amAmount(5, 0.25f);
        r.run(carrier, constant(0.25f, 66150));
        const auto out = r.lastSecond();
        EXPECT_NEAR(r.amplitude(out, 1000.0) / 0.2, std::pow(10.0, 0.5), 0.005 * std::pow(10.0, 0.5));
    }
}

TEST(Mixer, SaturationActsOnEverySoundingVoice) {
    MixerRig r(44100.0);
    r.rig.connect(kOutExtLeft, kMixerIn + 4);
    r.toVca1(kMixerOut + 4);
    note(r.rig, 64, true);
    note(r.rig, 67, true);
    r.channel(4, 0.0f, false, true);
    r.run(sine(1000.0, 4.0, 4410, 44100.0));
    const MixerModule& mixer = r.engine().mixer;
    double voicePeak = 0.0;
    for (int32_t v = 0; v < 3; ++v) {
        ASSERT_EQ(r.engine().voiceState[v], kVoiceSounding);
        const std::span<const float> block(mixer.port(4, v).data, kBlockSize);
        voicePeak = std::max(voicePeak, peak(block));
        // The same input on each voice takes the same path.
        for (int32_t i = 0; i < kBlockSize; ++i) ASSERT_EQ(block[i], mixer.port(4, 0).data[i]) << v;
    }
    // A sine of 4 is squeezed below atan(10) (with a little FIR overshoot).
    EXPECT_LT(voicePeak, 1.5);
    EXPECT_GT(voicePeak, 1.2);
}

TEST(Mixer, AmInputOfTenStaysFinite) {
    for (const int32_t c : {0, kFirstLinearChannel}) {
        MixerRig r(44100.0);
        r.rig.connect(kOutExtLeft, kMixerIn + c);
        r.rig.connect(kOutExtRight, kMixerAm + c);
        r.toVca1(kMixerOut + c);
        r.amAmount(c, 1.0f);
        r.run(sine(1000.0, 0.5, 8820, 44100.0), constant(10.0f, 8820));
        const SignalPort& port = r.engine().mixer.port(c, 0);
        const std::span<const float> buffer(port.data - kHistoryLength, kBufferLength);
        EXPECT_TRUE(allFinite(buffer)) << c;
        EXPECT_GT(peak(buffer), 0.5) << c;
        EXPECT_TRUE(allFinite(r.rig.left())) << c;
    }
}

}  // namespace
}  // namespace ostinar::test
