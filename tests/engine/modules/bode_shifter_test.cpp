// The frequency shifter inside the real render: a sine shifted up on output A and down on output B
// with the other sideband suppressed across the audio band, the shift set by the base frequency and
// the FM response ranges, a shift of 0 where A and B agree, FM values that are not numbers, two
// voices with their own shifts, and buffers zeroed when the last output is let go.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "module_rig.h"

namespace ostinar::test {
namespace {

constexpr int32_t kShiftA = 154, kShiftB = 155, kShiftM = 156;
constexpr int32_t kShiftAudio = 201, kShiftFm1 = 202;

struct ShifterRig : ModuleRig {
    ShifterRig(double rate, int32_t out, float baseHz, int32_t range, float mix = 0.5f) : ModuleRig(rate) {
        rig.connect(kOutExtLeft, kShiftAudio);
        toVca1(out);
        message().rate = baseHz;
        message().level = mix;
        message().range = range;
        message().modAmount1 = 1.0f;
        message().modAmount2 = 1.0f;
        message().modAmount3 = 1.0f;
        dispatch(ModuleCode::BodeShifter);
    }
};

// Upper and lower sideband of a sine of amplitude 0.5 on one output.
struct Sidebands {
    double wanted, other;
};

Sidebands measure(double rate, int32_t out, double hz, double shiftHz) {
    ShifterRig r(rate, out, static_cast<float>(shiftHz), 1);
    r.run(sine(hz, 0.5, static_cast<std::size_t>(1.5 * rate), rate));
    const auto x = r.lastSecond();
    const double up = r.amplitude(x, hz + shiftHz), down = r.amplitude(x, std::fabs(hz - shiftHz));
    return out == kShiftA ? Sidebands{up, down} : Sidebands{down, up};
}

TEST(BodeShifter, ThousandHertzShiftedByHundredGivesElevenHundredOnAAndNineHundredOnB) {
    for (const double rate : {44100.0, 96000.0}) {
        ShifterRig a(rate, kShiftA, 100.0f, 1), b(rate, kShiftB, 100.0f, 1);
        const auto in = sine(1000.0, 0.5, static_cast<std::size_t>(1.5 * rate), rate);
        a.run(in);
        b.run(in);
        const auto xa = a.lastSecond(), xb = b.lastSecond();
        EXPECT_NEAR(a.amplitude(xa, 1100.0), 0.5, 0.01) << rate;
        EXPECT_NEAR(b.amplitude(xb, 900.0), 0.5, 0.01) << rate;
        EXPECT_LT(decibels(a.amplitude(xa, 900.0) / 0.5), -40.0) << rate;
        EXPECT_LT(decibels(b.amplitude(xb, 1100.0) / 0.5), -40.0) << rate;
        EXPECT_LT(a.amplitude(xa, 1000.0) + b.amplitude(xb, 1000.0), 1e-3) << rate;
    }
}

// The split stays 90 degrees (within 1) apart from 30 Hz to 16.2 kHz at 44.1 kHz; its allpass
// coefficients do not follow the rate, so at 96 kHz the band starts near 65 Hz.
TEST(BodeShifter, OtherSidebandAtLeastFortyDecibelsDownAcrossTheBand) {
    struct Band {
        double rate;
        std::vector<double> hz;
    };
    for (const Band& band : {Band{44100.0, {30.0, 150.0, 440.0, 2000.0, 7000.0, 12000.0, 16000.0}},
                             Band{96000.0, {150.0, 440.0, 2000.0, 7000.0, 12000.0, 16000.0}}}) {
        for (const double hz : band.hz) {
            for (const int32_t out : {kShiftA, kShiftB}) {
                const Sidebands s = measure(band.rate, out, hz, 100.0);
                EXPECT_GT(s.wanted, 0.3) << band.rate << " " << hz << " " << out;
                EXPECT_LT(decibels(s.other / s.wanted), -40.0) << band.rate << " " << hz << " " << out;
            }
        }
    }
}

TEST(BodeShifter, NegativeBaseExchangesTheSidebands) {
    // A carries 1000 - 100 Hz, 1100 Hz suppressed.
    const Sidebands s = measure(44100.0, kShiftA, 1000.0, -100.0);
    EXPECT_NEAR(s.wanted, 0.5, 0.01);
    EXPECT_LT(decibels(s.other / 0.5), -40.0);
}

// Base 100 Hz, FM 1 at control rate: the shift each range gives for the FM value.
TEST(BodeShifter, RangesTurnBaseAndFmIntoTheShift) {
    struct Case {
        int32_t range;
        float fm;
        double shiftHz;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {1, 0.5f, 3200.0},    // 100 x 1024^0.5
        {1, -0.1f, 50.0},     // 100 / 2
        {2, 1.0f, 105.0},     // 100 + 5
        {3, -1.0f, 50.0},     // 100 - 50
        {4, 1.0f, 600.0},     // 100 + 500
        {5, 2.0f, 5000.0},    // 10100, held at 5000
        {5, -2.0f, -5000.0},  // -9900, held at -5000
        {1, 0.0f, 100.0},     // FM 0: the base
        {3, nan, 100.0},      // not a number: as 0
        {3, inf, 100.0},     {3, -inf, 100.0},
    };
    for (const Case& c : cases) {
        ShifterRig r(44100.0, kShiftA, 100.0f, c.range);
        r.rig.connect(kOutExtRight, kShiftFm1);
        r.run(sine(1000.0, 0.5, 66150, 44100.0), constant(c.fm, 66150));
        const auto x = r.lastSecond();
        ASSERT_TRUE(allFinite(x)) << c.range << " " << c.fm;
        EXPECT_NEAR(r.amplitude(x, std::fabs(1000.0 + c.shiftHz)), 0.5, 0.01) << c.range << " " << c.fm;
        EXPECT_LT(r.amplitude(x, 1000.0 - c.shiftHz), 0.005) << c.range << " " << c.fm;
    }
}

// Range 0 with FM: the shift glides to exactly 0, the oscillator stands still and A and B both
// carry the unshifted (split) input at full level, however long the note runs.
TEST(BodeShifter, RangeZeroWithFmStopsTheShiftAndABAgree) {
    for (const double rate : {44100.0, 96000.0}) {
        const auto frames = static_cast<std::size_t>(3 * rate);
        const auto in = sine(1000.0, 0.5, frames, rate);
        const auto fm = constant(0.7f, frames);
        ShifterRig a(rate, kShiftA, 100.0f, 0), b(rate, kShiftB, 100.0f, 0);
        for (ShifterRig* r : {&a, &b}) {
            r->rig.connect(kOutExtRight, kShiftFm1);
            r->run(in, fm);
        }
        EXPECT_EQ(a.engine().bodeShifter.shift(0), 0.0f) << rate;
        const auto xa = a.lastSecond(), xb = b.lastSecond();
        EXPECT_NEAR(a.amplitude(xa, 1000.0), 0.5, 0.01) << rate;
        EXPECT_NEAR(b.amplitude(xb, 1000.0), 0.5, 0.01) << rate;
        ASSERT_EQ(xa.size(), xb.size());
        for (std::size_t i = 0; i < xa.size(); ++i) ASSERT_EQ(xa[i], xb[i]) << rate << " " << i;
    }
}

// The base knob at its centre asks for 0 Hz without any FM: after the glide there from the initial
// 100 Hz (above) or from -5 Hz (below), or back from 5 Hz, the shift is exactly 0 and A, B and M
// are one signal, the split input at full level, wherever the glide left the oscillator's phases.
TEST(BodeShifter, BaseGlidingToZeroEndsWithABAndMTheSameAtFullLevel) {
    struct Glide {
        const char* what;
        float fromHz;  // the base the voice settles on first; 100 Hz is where init leaves it
    };
    for (const double rate : {44100.0, 96000.0}) {
        for (const Glide g :
             {Glide{"from 100 Hz", 100.0f}, Glide{"from -5 Hz", -5.0f}, Glide{"from 5 Hz", 5.0f}}) {
            const auto settle = static_cast<std::size_t>(0.5 * rate),
                       frames = static_cast<std::size_t>(1.5 * rate);
            std::vector<std::vector<float>> outputs;
            for (const int32_t out : {kShiftA, kShiftB, kShiftM}) {
                ShifterRig r(rate, out, g.fromHz, 2);
                r.run(sine(1000.0, 0.5, settle, rate));
                r.message().rate = 0.0f;
                r.dispatch(ModuleCode::BodeShifter);
                r.run(sine(1000.0, 0.5, frames, rate));
                EXPECT_EQ(r.engine().bodeShifter.shift(0), 0.0f) << rate << " " << g.what << " " << out;
                outputs.push_back(r.lastSecond());
                EXPECT_NEAR(r.amplitude(outputs.back(), 1000.0), 0.5, 0.01)
                    << rate << " " << g.what << " " << out;
            }
            for (std::size_t i = 0; i < outputs[0].size(); ++i) {
                ASSERT_EQ(outputs[0][i], outputs[1][i]) << rate << " " << g.what << " A and B at " << i;
                ASSERT_EQ(outputs[0][i], outputs[2][i]) << rate << " " << g.what << " A and M at " << i;
            }
        }
    }
}

TEST(BodeShifter, MixCrossfadesOutputMFromAToB) {
    for (const float mix : {0.0f, 1.0f, 0.5f}) {
        ShifterRig r(44100.0, kShiftM, 100.0f, 1, mix);
        r.run(sine(1000.0, 0.5, 66150, 44100.0));
        const auto x = r.lastSecond();
        EXPECT_NEAR(r.amplitude(x, 1100.0), 0.5 * (1.0 - mix), 0.01) << mix;
        EXPECT_NEAR(r.amplitude(x, 900.0), 0.5 * mix, 0.01) << mix;
    }
}

// Velocity into FM 1 under range 4 (base + 500 t): each voice shifts by its own velocity. Each
// voice's output A is read straight from its port, block by block through the render.
TEST(BodeShifter, TwoVoicesKeepTheirOwnShifts) {
    constexpr int32_t kOutVelocity = 84;
    constexpr double kRate = 44100.0;
    ShifterRig r(kRate, kShiftA, 100.0f, 4);
    r.rig.connect(kOutVelocity, kShiftFm1);
    r.message().note = 67;
    r.message().velocity = 40;
    r.message().selector = 3;
    r.dispatch(ModuleCode::Note);
    SynthEngine& e = r.engine();
    const auto in = sine(1000.0, 0.5, static_cast<std::size_t>(1.5 * kRate), kRate);
    std::vector<float> left(kBlockSize), right(kBlockSize);
    std::vector<int32_t> voices;
    std::vector<std::vector<float>> out;
    for (std::size_t at = 0; at + kBlockSize <= in.size(); at += kBlockSize) {
        e.pushExternalInput(in.data() + at, in.data() + at, kBlockSize);
        e.renderBlock(left.data(), right.data());
        if (voices.empty()) {
            for (int32_t v = 0; v < kVoiceSlots; ++v)
                if (e.voiceState[v] == kVoiceSounding) voices.push_back(v);
            ASSERT_EQ(voices.size(), 2u);
            out.resize(2);
        }
        for (std::size_t k = 0; k < voices.size(); ++k) {
            const float* p = e.bodeShifter.port(BodeShifterModule::kPortA, voices[k])->data;
            out[k].insert(out[k].end(), p, p + kBlockSize);
        }
    }
    double shift[2];
    for (std::size_t k = 0; k < 2; ++k)
        shift[k] = 100.0 + 500.0 * e.sources[kSourceVelocity].ports[voices[k]].data[0];
    ASSERT_GT(std::fabs(shift[0] - shift[1]), 100.0);
    for (std::size_t k = 0; k < 2; ++k) {
        const std::vector<float> x(out[k].end() - static_cast<std::ptrdiff_t>(kRate), out[k].end());
        EXPECT_NEAR(goertzelAmplitude(x, 1000.0 + shift[k], kRate), 0.5, 0.01) << "voice " << voices[k];
        EXPECT_LT(goertzelAmplitude(x, 1000.0 + shift[1 - k], kRate), 0.005) << "voice " << voices[k];
    }
}

TEST(BodeShifter, LettingGoOfTheLastOutputZeroesEveryVoice) {
    ShifterRig r(44100.0, kShiftA, 100.0f, 1);
    r.rig.connect(kShiftB, kInVca2Audio);
    r.run(sine(1000.0, 0.5, 8820, 44100.0));
    const BodeShifterModule& s = r.engine().bodeShifter;
    const auto peakOf = [&s](int32_t port) {
        const SignalPort* p = s.port(port, 0);
        float peak = 0.0f;
        for (int32_t i = -p->historyLength; i < p->blockLength; ++i)
            peak = std::max(peak, std::fabs(p->data[i]));
        return peak;
    };
    ASSERT_GT(peakOf(BodeShifterModule::kPortA), 0.1f);
    r.rig.unplug(kInVca2Audio);  // one output still taken: the sound stays
    EXPECT_GT(peakOf(BodeShifterModule::kPortA), 0.1f);
    r.rig.unplug(kInVca1Audio);
    EXPECT_EQ(s.isActive(), 0);
    for (int32_t port : {BodeShifterModule::kPortA, BodeShifterModule::kPortB, BodeShifterModule::kPortM})
        EXPECT_EQ(peakOf(port), 0.0f) << port;
}

}  // namespace
}  // namespace ostinar::test
