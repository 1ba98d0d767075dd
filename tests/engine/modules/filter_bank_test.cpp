// The bus filter bank measured through the real render: host audio through VCA 1 onto bus 1, the
// bank on that bus, the stereo output pulled as the plug-in pulls it. Each band's response is
// checked against its analogue prototype at the pre-warped frequency; the bank at 0 dB passes the
// bus unchanged at the doubled level its switch gives; a new setting glides in; a rate change
// redesigns the bands; hostile commands and low rates stay stable.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/modules/filter_bank.h"
#include "module_rig.h"
#include "support/bank_prototype.h"

namespace ostinar::test {
namespace {

constexpr float kLevel = 0.1f;

struct BankRig : ModuleRig {
    explicit BankRig(double rate) : ModuleRig(rate) { toVca1(kOutExtLeft); }
    // One band's command on bus 1; `on` is the bus's bank switch that comes with it.
    void band(int32_t index, float gainDb, float knob = 0.5f, int32_t on = 1) {
        message().moduleIndex = index;
        message().bandGainDb = gainDb;
        message().bandQ = knob;
        message().busSwitch = on;
        dispatch(ModuleCode::FilterBank1Band);
    }
    // Every band at 0 dB, the bank on.
    void flat() {
        for (int32_t b = 0; b < FilterBankEffect::kBands; ++b) band(b, 0.0f, 0.1f * float(b % 11));
    }
    // Amplitude of a tone played through for 1.5 s, measured over the last second.
    double through(double hz) {
        run(sine(hz, kLevel, static_cast<std::size_t>(rate * 1.5), rate));
        return amplitude(lastSecond(), hz);
    }
};

// The level a band gives a tone: the tone through the bank over the same tone through the bus
// with the bank off, less the doubling the bank's switch adds.
double measuredDb(double rate, double hz, void (*set)(BankRig&)) {
    BankRig off(rate), on(rate);
    set(on);
    return decibels(on.through(hz) / (2.0 * off.through(hz)));
}

TEST(FilterBankEffect, AtZeroDecibelsTheBankPassesTheBusUnchangedAtTwiceItsLevel) {
    std::vector<float> noise(66150);
    uint32_t state = 7;
    for (float& x : noise) {
        state = state * 1664525u + 1013904223u;
        x = kLevel * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    BankRig off(44100.0), on(44100.0);
    on.flat();
    // Band numbers outside the bank are ignored, whatever they carry.
    for (const int32_t stray :
         {-1, 14, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()})
        on.band(stray, 12.0f, 1.0f);
    off.run(noise);
    on.run(noise);
    ASSERT_EQ(on.engine().filterBankOn[0], 1);
    for (int32_t b = 0; b < FilterBankEffect::kBands; ++b)
        EXPECT_FALSE(on.engine().filterBanks[0].bandEnabled(b));
    const auto a = off.lastSecond(), b = on.lastSecond();
    ASSERT_GT(rms(a), 0.01);
    double worst = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, double(std::fabs(b[i] - 2.0f * a[i])));
    EXPECT_EQ(worst, 0.0);
}

// Band 8 (1400 Hz) boosted and cut at its centre and an octave either side; the knob's ends
// narrow and widen it elevenfold; band 12's centre Q is 5600/2400; the shelves lift or lower
// everything beyond their corner.
TEST(FilterBankEffect, EachBandFollowsItsPrototype) {
    struct Case {
        BandSpec band;
        float gainDb, knob;
        double hz;
    };
    const double third = std::pow(2.0, 1.0 / 3.0);
    const Case cases[] = {
        {kBand8, 6.0f, 0.5f, 1400.0},           {kBand8, 6.0f, 0.5f, 700.0},
        {kBand8, 6.0f, 0.5f, 2800.0},           {kBand8, -20.0f, 0.5f, 1400.0},
        {kBand8, -20.0f, 0.5f, 700.0},          {kBand8, -20.0f, 0.5f, 2800.0},
        {kBand8, 12.0f, 0.0f, 1400.0 * third},  {kBand8, 12.0f, 0.5f, 1400.0 * third},
        {kBand8, 12.0f, 1.0f, 1400.0 * third},  {kBand8, 12.0f, 0.0f, 1400.0 / third},
        {kBand8, 12.0f, 1.0f, 1400.0 / third},  {kBand12, 9.0f, 0.5f, 4000.0},
        {kLowShelfBand, 6.0f, 0.5f, 30.0},      {kLowShelfBand, 6.0f, 0.5f, 1000.0},
        {kHighShelfBand, -6.0f, 0.9f, 16000.0}, {kHighShelfBand, -6.0f, 0.9f, 500.0},
    };
    for (const double rate : {44100.0, 96000.0}) {
        for (const Case& c : cases) {
            BankRig off(rate), on(rate);
            on.band(c.band.index, c.gainDb, c.knob);
            const double db = decibels(on.through(c.hz) / (2.0 * off.through(c.hz)));
            EXPECT_NEAR(db, prototypeDb(c.band, c.knob, c.gainDb, c.hz, rate), 0.05)
                << "band " << c.band.index << " " << c.gainDb << " dB knob " << c.knob << " at " << c.hz
                << " Hz, " << rate << " Hz";
        }
    }
    // The headline figures themselves, whatever the prototype says.
    const auto boost = [](BankRig& r) { r.band(8, 6.0f); };
    const auto cut = [](BankRig& r) { r.band(8, -20.0f); };
    EXPECT_NEAR(measuredDb(44100.0, 1400.0, boost), 6.0, 0.05);
    EXPECT_NEAR(measuredDb(44100.0, 1400.0, cut), -20.0, 0.05);
    EXPECT_LT(measuredDb(44100.0, 2800.0, boost), 3.0);
    EXPECT_GT(measuredDb(44100.0, 2800.0, cut), -15.0);
}

// A boost turned into a cut moves with a 1.7 ms time constant: the level of a tone near the band's
// centre, in windows of exactly one of its cycles, takes a few milliseconds to pass from the old
// level to the new one, never overshoots the old one on the way and has settled 20 ms later.
TEST(FilterBankEffect, ANewSettingGlidesInWithinMilliseconds) {
    const double rate = 44100.0;
    constexpr std::size_t kCycle = 32;
    const double hz = rate / double(kCycle);
    BankRig r(rate);
    r.band(8, 6.0f);
    const auto half = static_cast<std::size_t>(rate * 0.5) / kCycle * kCycle;
    r.run(sine(hz, kLevel, half, rate));
    const std::size_t changedAt = r.rig.left().size();
    r.band(8, -6.0f);
    r.run(sine(hz, kLevel, half, rate));
    std::vector<double> levels;
    const std::span<const float> out(r.rig.left());
    for (std::size_t i = changedAt - 100 * kCycle; i + kCycle <= out.size(); i += kCycle)
        levels.push_back(rms(out.subspan(i, kCycle)));
    const double loud = levels.front(), quiet = levels.back();
    EXPECT_NEAR(decibels(loud / quiet), 12.0, 0.1);
    std::size_t leaves = 0, arrives = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_LT(levels[i], loud * 1.01) << i;
        if (!leaves && levels[i] < loud * 0.94) leaves = i;
        if (!arrives && levels[i] < quiet * 1.06) arrives = i;
    }
    const double msPerWindow = 1000.0 * double(kCycle) / rate;
    EXPECT_GT(double(arrives - leaves) * msPerWindow, 2.0) << "the change glides rather than jumps";
    EXPECT_LT(double(arrives - leaves) * msPerWindow, 12.0);
    for (std::size_t i = arrives + static_cast<std::size_t>(20.0 / msPerWindow); i < levels.size(); ++i)
        EXPECT_NEAR(decibels(levels[i] / quiet), 0.0, 0.05) << i;
}

// The first preset reaches the bank at the preparation rate, before the host sets its own: after
// the rate change each band sits at its frequency for the new rate.
TEST(FilterBankEffect, ARateChangeRedesignsEveryBandFromItsSetting) {
    BankRig off(44100.0), on(44100.0);
    on.band(8, 6.0f, 1.0f);
    on.band(13, -6.0f);
    // The rate change frees every voice: the note is struck again, the same way on both.
    for (BankRig* r : {&off, &on}) {
        ASSERT_EQ(r->engine().setSampleRate(96000.0f), 0);
        r->rate = 96000.0;
        note(r->rig, 60, true);
    }
    for (const double hz : {1400.0, 20000.0}) {
        const double db = decibels(on.through(hz) / (2.0 * off.through(hz)));
        const double expected =
            prototypeDb(kBand8, 1.0, 6.0, hz, 96000.0) + prototypeDb(kHighShelfBand, 0.5, -6.0, hz, 96000.0);
        EXPECT_NEAR(db, expected, 0.05) << hz;
    }
}

// At rates low enough that the top bands would pass half the rate, every band still works and
// settles back to silence: the high shelf held at 0.45 of the rate still lifts the top.
TEST(FilterBankEffect, LowRatesKeepEveryBandStable) {
    for (const double rate : {8000.0, 11025.0}) {
        BankRig off(rate), on(rate);
        for (int32_t b = 0; b < FilterBankEffect::kBands; ++b) on.band(b, b == 13 ? 12.0f : -3.0f, 1.0f);
        const double hz = 0.48 * rate;
        const double lifted = decibels(on.through(hz) / (2.0 * off.through(hz)));
        EXPECT_GT(lifted, 6.0) << rate;
        EXPECT_LT(lifted, 13.0) << rate;
        on.rig.clearOutput();
        on.run(std::vector<float>(static_cast<std::size_t>(rate * 0.5), 0.0f));
        EXPECT_TRUE(allFinite(on.rig.left()));
        EXPECT_LT(peak(tail(on.rig.left(), static_cast<std::size_t>(rate * 0.1))), 1e-6) << rate;
    }
}

// Whatever a command holds, at any rate, the output stays finite, and once the input stops every
// band rings down: nothing a command sends can make a band unstable.
TEST(FilterBankEffect, HostileSettingsAtEveryRateKeepTheOutputFiniteAndStable) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float cells[] = {nan, inf, -inf, 1e30f, -1e30f, -5.0f, 2.0f, 0.0f, 24.0f, -60.0f};
    for (const float rate : {44100.0f, 96000.0f, 192000.0f}) {
        FilterBankEffect bank;
        ASSERT_EQ(bank.init(44100), 0);
        bank.setSampleRate(rate);
        std::vector<float> block(kBlockSize);
        for (const float gain : cells) {
            for (const float knob : cells) {
                for (int32_t b = 0; b < FilterBankEffect::kBands; ++b)
                    bank.handleMessage(FilterBankSettings{b, knob, gain}, kFilterBankCodeBand);
                for (int32_t n = 0; n < 10; ++n) {
                    for (std::size_t i = 0; i < block.size(); ++i) block[i] = (i % 7 == 0) ? 1.0f : -0.3f;
                    bank.process(block.data(), kBlockSize);
                    ASSERT_TRUE(allFinite(block)) << rate << " " << gain << " " << knob;
                }
            }
        }
        // Back to an ordinary setting, a moment of signal, then two seconds of silence.
        for (int32_t b = 0; b < FilterBankEffect::kBands; ++b)
            bank.handleMessage(FilterBankSettings{b, 0.5f, 6.0f}, kFilterBankCodeBand);
        double last = 0.0;
        const auto blocks = static_cast<int32_t>(rate * 2.2f / kBlockSize);
        for (int32_t n = 0; n < blocks; ++n) {
            const float level = n * kBlockSize < static_cast<int32_t>(rate * 0.2f) ? 0.5f : 0.0f;
            std::fill(block.begin(), block.end(), level);
            bank.process(block.data(), kBlockSize);
            ASSERT_TRUE(allFinite(block)) << rate;
            last = peak(block);
        }
        EXPECT_LT(last, 1e-6) << rate;
    }
}

}  // namespace
}  // namespace ostinar::test
