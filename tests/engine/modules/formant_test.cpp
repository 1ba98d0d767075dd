// The formant filter measured on the rendered signal: each vowel row's peaks and gains, an exact
// pass-through with every band at 0 dB, two voices on the VM input keeping their own rows, the
// band read-back after a vowel change, and bands designed again when the rate changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <numbers>

#include "engine/render_rig.h"

namespace ostinar::test {
namespace {

constexpr int32_t kOutFormant = 153, kOutVelocity = 84;
constexpr int32_t kInFormantAudio = 187, kInFormantVowel = 200;

struct Band {
    float hz, gainDb, q;
};
// The vowel table as the sound is meant: per row the four bands.
constexpr Band kVowelRows[5][4] = {
    {{980, 18, 6}, {100, -12, 0.5f}, {1500, 12, 40}, {2500, 6, 16}},
    {{410, 18, 9.4f}, {580, -6, 1.4f}, {1200, 11, 20}, {2180, 5, 20}},
    {{2430, 15, 12}, {500, -12, 1.4f}, {3700, 11, 20}, {5000, 8, 20}},
    {{400, 18, 9.4f}, {1500, -9, 1.4f}, {840, 11, 20}, {2600, 8, 20}},
    {{150, 18, 9}, {460, -12, 1.4f}, {1600, 18, 20}, {2050, 10, 16}},
};

// A peaking bell (a boost of A at its centre, a cut the exact inverse) through the bilinear transform
// with pre-warping: its gain in dB at `hz`.
double bellDb(const Band& b, double hz, double rate) {
    if (b.gainDb == 0.0f) return 0.0;
    const auto warp = [rate](double f) { return std::tan(std::numbers::pi * f / rate); };
    const double w = warp(b.hz), x = warp(hz);
    const double a = std::pow(10.0, std::fabs(b.gainDb) / 20.0);
    const std::complex<double> num(w * w - x * x, a * w * x / b.q), den(w * w - x * x, w * x / b.q);
    const double db = 20.0 * std::log10(std::abs(num) / std::abs(den));
    return b.gainDb < 0.0f ? -db : db;
}

double rowDb(const Band (&row)[4], double hz, double rate) {
    double sum = 0.0;
    for (const Band& b : row) sum += bellDb(b, hz, rate);
    return sum;
}

struct FormantRig {
    EngineFixture rig;
    explicit FormantRig(double rate) : rig(static_cast<float>(rate)) {
        rig.connect(kOutExtLeft, kInFormantAudio);
        rig.connect(kOutFormant, kInVca1Audio);
        openVca1Envelope(rig);
        setVca1Level(rig, 0.0f);
    }
    void play(int32_t n, int32_t velocity) {
        rig.message().note = n;
        rig.message().velocity = velocity;
        rig.message().selector = 3;
        rig->dispatchWhileStopped(rig.message(), ModuleCode::Note);
    }
    void band(int32_t index, float hz, float gainDb, float q) {
        ModuleMessage& m = rig.message();
        m.channelIndex = index;
        m.filterCutoff = hz;
        m.filterGainDb = gainDb;
        m.filterResonance = q;
        m.modAmount1 = m.modAmount2 = m.modAmount3 = 0.0f;
        rig->dispatchWhileStopped(m, ModuleCode::FormantBand);
    }
    void vowel(float position, float vmAmount = 0.0f) {
        ModuleMessage& m = rig.message();
        m.selector = 1;
        m.filterResonanceRaw = position;
        m.modAmount4 = vmAmount;
        rig->dispatchWhileStopped(m, ModuleCode::FormantVowel);
    }
    // One block at a time straight through the render: host input in, the formant's port of voice v out.
    // The first sounding voice slot, -1 when none is.
    int32_t soundingVoice() {
        for (int32_t v = 0; v < kVoiceSlots; ++v)
            if (rig->voiceState[v] == kVoiceSounding) return v;
        return -1;
    }
    std::vector<float> portRun(const std::vector<float>& input, int32_t v) {
        SynthEngine& e = rig.engine();
        std::vector<float> out, left(kBlockSize), right(kBlockSize);
        for (std::size_t at = 0; at + kBlockSize <= input.size(); at += kBlockSize) {
            e.pushExternalInput(input.data() + at, input.data() + at, kBlockSize);
            e.renderBlock(left.data(), right.data());
            const float* p = e.formant.port(FormantModule::kPortOutput, v)->data;
            out.insert(out.end(), p, p + kBlockSize);
        }
        return out;
    }
};

// Gain in dB at `hz` through a rig set up by `setUp`, against the same rig with every band at 0 dB.
template <typename SetUp>
double measuredDb(double rate, double hz, SetUp setUp) {
    const auto frames = static_cast<std::size_t>(0.3 * rate);
    const auto amplitude = [&](bool shaped) {
        FormantRig r(rate);
        if (shaped) setUp(r);
        r.play(60, 100);
        hostRun(r.rig, sine(hz, 0.1, frames, rate), 64);
        return goertzelAmplitude(tail(r.rig.left(), frames / 3), hz, rate);
    };
    return 20.0 * std::log10(amplitude(true) / amplitude(false));
}

TEST(Formant, EachVowelRowPutsItsPeaksAtTheirGains) {
    for (const double rate : {44100.0, 96000.0}) {
        for (int row = 0; row < 5; ++row) {
            const float position = static_cast<float>(row) / 5.0f + 0.1f;
            for (const Band& b : kVowelRows[row]) {
                const double db = measuredDb(rate, b.hz, [&](FormantRig& r) { r.vowel(position); });
                EXPECT_NEAR(db, rowDb(kVowelRows[row], b.hz, rate), 0.3)
                    << rate << " row " << row << " " << b.hz;
            }
        }
    }
}

TEST(Formant, PanelBandsShapeAtTheirGainAndNothingAtZeroDecibels) {
    const double rate = 44100.0;
    EXPECT_NEAR(measuredDb(rate, 1000.0, [](FormantRig& r) { r.band(1, 1000.0f, 9.0f, 4.0f); }), 9.0, 0.2);
    EXPECT_NEAR(measuredDb(rate, 3000.0, [](FormantRig& r) { r.band(3, 3000.0f, -15.0f, 2.0f); }), -15.0,
                0.2);

    // All four bands at 0 dB: the output is the input, sample for sample.
    FormantRig r(rate);
    for (int32_t b = 0; b < 4; ++b) r.band(b, 700.0f * static_cast<float>(b + 1), 0.0f, 3.0f);
    r.play(60, 100);
    std::vector<float> input(kBlockSize * 40);
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = 0.5f * std::sin(0.21f * static_cast<float>(i));
    const auto out = r.portRun(input, 0);
    SynthEngine& e = r.rig.engine();
    const float* ext = e.sources[kSourceExternalLeft].ports[0].data;
    // The last block the render took from the host input is the last one the formant passed on.
    for (int32_t i = 0; i < kBlockSize; ++i)
        ASSERT_EQ(out[out.size() - kBlockSize + static_cast<std::size_t>(i)], ext[i]);
    EXPECT_GT(peak(out), 0.4);
}

TEST(Formant, VowelPositionsPickTheirRowsAndTheBandsReadBack) {
    struct Case {
        float position;
        int row;
    };
    for (const Case c : {Case{0.0f, 0}, Case{0.19999f, 0}, Case{0.2f, 1}, Case{0.5f, 2}, Case{0.79f, 3},
                         Case{0.8f, 4}, Case{1.0f, 4}}) {
        FormantRig r(44100.0);
        r.vowel(0.33f);
        r.vowel(c.position);
        for (int32_t b = 0; b < 4; ++b) {
            float hz = 0, gain = 0, q = 0;
            r.rig->getFormantBand(b, hz, gain, q);
            const Band& want = kVowelRows[c.row][b];
            EXPECT_EQ(hz, want.hz) << c.position << " band " << b;
            EXPECT_EQ(gain, want.gainDb) << c.position << " band " << b;
            EXPECT_EQ(q, want.q) << c.position << " band " << b;
        }
    }
}

// Velocity into the VM input: each voice's position (vowel + amount x VM / 2) picks its own row,
// and the panel's vowel stays what the editor reads.
TEST(Formant, VoicesOnTheVowelInputKeepTheirOwnRows) {
    const double rate = 44100.0;
    FormantRig r(rate);
    r.rig.connect(kOutVelocity, kInFormantVowel);
    r.vowel(0.3f, 1.0f);
    r.play(60, 127);
    r.play(64, 16);
    SynthEngine& e = r.rig.engine();
    r.portRun(std::vector<float>(kBlockSize, 0.0f), 0);
    ASSERT_EQ(e.voiceState[0], kVoiceSounding);
    ASSERT_EQ(e.voiceState[1], kVoiceSounding);
    const auto rowOf = [&](int32_t v) {
        const float p = std::min(1.0f, 1.0f * e.voiceVelocity[v] * 0.5f + 0.3f);
        return std::min(static_cast<int>(p * 5.0f), 4);
    };
    ASSERT_NE(rowOf(0), rowOf(1));
    const auto frames = static_cast<std::size_t>(0.3 * rate);
    for (const double hz : {980.0, 2430.0, 410.0, 1500.0}) {
        FormantRig flat(rate);
        flat.play(60, 100);
        const auto reference = flat.portRun(sine(hz, 0.1, frames, rate), 0);
        const double ref = goertzelAmplitude(tail(reference, frames / 3), hz, rate);
        for (int32_t v = 0; v < 2; ++v) {
            const auto out = r.portRun(sine(hz, 0.1, frames, rate), v);
            const double db = 20.0 * std::log10(goertzelAmplitude(tail(out, frames / 3), hz, rate) / ref);
            EXPECT_NEAR(db, rowDb(kVowelRows[rowOf(v)], hz, rate), 0.3) << "voice " << v << " at " << hz;
        }
    }
    float hz = 0, gain = 0, q = 0;
    e.getFormantBand(0, hz, gain, q);
    EXPECT_EQ(hz, kVowelRows[1][0].hz);
}

// A NaN or an infinity reaching a shaping voice leaves zeros from there to the end of its block, and
// the voice's bands start again from rest: what follows is what a voice that heard only silence
// until then gives, to the bit.
TEST(Formant, ANonFiniteSampleLeavesZerosAndTheBandsStartAgain) {
    constexpr int32_t kBad = 20;
    constexpr std::size_t kBlocks = 30, kBadBlock = 10;
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        std::vector<float> signal(kBlockSize * kBlocks);
        for (std::size_t i = 0; i < signal.size(); ++i)
            signal[i] = 0.5f * std::sin(0.13f * static_cast<float>(i));
        std::vector<float> hit = signal, quiet = signal;
        hit[kBadBlock * kBlockSize + kBad] = bad;
        std::fill_n(quiet.begin(), (kBadBlock + 1) * kBlockSize, 0.0f);
        const auto run = [](const std::vector<float>& input) {
            FormantRig r(44100.0);
            r.vowel(0.3f);
            r.play(60, 100);
            return r.portRun(input, 0);
        };
        const std::vector<float> out = run(hit), reference = run(quiet);
        for (const float x : out) ASSERT_TRUE(std::isfinite(x)) << bad;
        // The block the bad sample went through: its samples before it as they were, zeros after.
        const auto cutAt = [&](std::size_t block) {
            const float* b = &out[block * kBlockSize];
            return b[kBad - 1] != 0.0f &&
                   std::all_of(b + kBad, b + kBlockSize, [](float x) { return x == 0.0f; });
        };
        std::size_t at = 0;
        while (at < kBlocks && !cutAt(at)) ++at;
        ASSERT_LT(at, kBlocks) << bad;
        const std::size_t next = (at + 1) * kBlockSize;
        ASSERT_LT(next, out.size());
        EXPECT_GT(peak(std::vector<float>(out.begin() + next, out.end())), 0.1) << bad;
        EXPECT_EQ(std::memcmp(&out[next], &reference[next], sizeof(float) * (out.size() - next)), 0) << bad;
    }
}

// The plug-in sets its bands at 44.1 kHz before the host names its rate: they must sound right at
// the new rate.
TEST(Formant, BandsAreDesignedAgainWhenTheRateChanges) {
    const double rate = 96000.0;
    const auto frames = static_cast<std::size_t>(0.3 * rate);
    const auto amplitude = [&](bool shaped) {
        FormantRig r(44100.0);
        if (shaped) r.band(0, 2000.0f, 12.0f, 5.0f);
        r.play(60, 100);
        r.portRun(sine(2000.0, 0.1, 4410, 44100.0), 0);
        r.rig->setSampleRate(static_cast<float>(rate));
        r.play(62, 100);
        r.portRun(std::vector<float>(kBlockSize, 0.0f), 0);
        const int32_t v = r.soundingVoice();
        EXPECT_GE(v, 0);
        const auto out = r.portRun(sine(2000.0, 0.1, frames, rate), v < 0 ? 0 : v);
        return goertzelAmplitude(tail(out, frames / 3), 2000.0, rate);
    };
    EXPECT_NEAR(20.0 * std::log10(amplitude(true) / amplitude(false)), 12.0, 0.2);
}

}  // namespace
}  // namespace ostinar::test
