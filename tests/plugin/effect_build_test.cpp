// The effect build as a host runs it: ostinar-host feeds a WAV to Ostinar Efx.so's inputs, the
// patch (given as parameters) takes the left input through VCA 1 onto bus 1, and the bus's filter
// bank is set through its panel parameters. The written WAV is measured tone by tone against the
// same input rendered with the bank off.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/platform_test_support.h"
#include "plugin/apply/parameter_applier.h"
#include "plugin/params/curves.h"
#include "plugin/params/parameter_names.h"
#include "plugin_test_support.h"
#include "support/bank_prototype.h"
#include "support/engine_fixture.h"

namespace ostinar {
namespace {

constexpr int kRate = 44100;
constexpr double kToneLevel = 0.04;
constexpr float kBankVolume = 0.5f;
constexpr float kUnityLevel = 0.75f;                  // 0 dB on the level curve
constexpr float kUnityGain = 0.5f;                    // 0 dB on the gain curve
constexpr float kSwitchOn = 0.0f, kSwitchOff = 1.0f;  // the bus switches are on below one half

// Whole numbers of cycles in the measured second, so the tones do not leak into each other.
const std::vector<double> kTones = {100.0, 700.0, 1400.0, 1764.0, 2800.0, 6000.0};

using Settings = std::map<ParameterId, float>;

class EffectBuild : public test::PrivateDataFolder {
protected:
    void SetUp() override {
        test::PrivateDataFolder::SetUp();
        dir = (root / "run").string();
        std::filesystem::create_directories(dir);
        std::vector<float> left(static_cast<std::size_t>(kRate * 1.5)), right(left.size(), 0.0f);
        for (std::size_t i = 0; i < left.size(); ++i)
            for (double hz : kTones)
                left[i] += static_cast<float>(kToneLevel * std::sin(2.0 * M_PI * hz * double(i) / kRate));
        test::writeStereoWav(dir + "/in.wav", left, right, kRate);
    }

    // The input through the effect with the patch and `settings`; the amplitude of each tone in the
    // last second of the left output.
    std::map<double, double> render(const Settings& settings) {
        Settings all = {
            {param::IN_TRIGG_ADSR_VCA1, float(ParameterApplier::outputJackFromName("OUT_TRIGG_CLAVIER"))},
            {param::INPUT_VCA1, float(ParameterApplier::outputJackFromName("OUT_EXTERNE_LEFT"))},
            {param::TEMPS_ATTAQUE_VCA1, 0.0f},
            {param::NIVEAU_SUSTAIN_VCA1, 1.0f},
            {param::VOLUME_VCA1, kUnityLevel},
            {param::VOLUME_GENERAL, kUnityGain},
            {param::DELAI_VCA1, kSwitchOff},
            {param::CHORUS_VCA1, kSwitchOff},
            {param::RES_VOLUME, kBankVolume},
        };
        for (const auto& [id, value] : settings) all[id] = value;
        std::vector<std::string> args = {OSTINAR_HOST_EXE, OSTINAR_EFX_SO, "--input", "in.wav",
                                         "--note",         "60:100:0:1.5", "-o",      "out.wav"};
        for (const auto& [id, value] : all) {
            args.push_back("--param");
            args.push_back(std::to_string(id) + "=" + std::to_string(value));
        }
        const test::ProcessResult run = test::runProcess(args, dir);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const test::Wav wav = test::readWav(dir + "/out.wav");
        EXPECT_EQ(wav.rate, kRate);
        std::map<double, double> levels;
        if (wav.left.size() < static_cast<std::size_t>(kRate * 1.5)) return levels;
        const std::span<const float> lastSecond(wav.left.data() + kRate / 2, kRate);
        for (double hz : kTones) levels[hz] = test::goertzelAmplitude(lastSecond, hz, kRate);
        return levels;
    }

    std::string dir;
};

// Band 9 on the panel is band 8 of the bank, at 1400 Hz.
Settings band9(float gainDb, float knob) {
    return {{param::RES_VCA1, kSwitchOn},
            {param::RES_GAIN_BANDE(9), curveGainDbInverse(gainDb)},
            {param::RES_QUAL_BANDE(9), knob}};
}

TEST_F(EffectBuild, FilterBankSetFromThePanelShapesTheInput) {
    const std::map<double, double> off = render({{param::RES_VCA1, kSwitchOff}});
    ASSERT_EQ(off.size(), kTones.size());
    // Every tone comes through (at the voice's share of the bus and the pan's share of the side).
    for (const auto& [hz, level] : off) ASSERT_GT(level, kToneLevel * 0.1) << hz;
    // The bank's switch doubles the bus, and its volume joins the VCA's level.
    const double doubling = 2.0 * std::pow(10.0, curveLevelDb(kBankVolume) / 20.0);

    struct Case {
        float gainDb, knob;
    };
    for (const Case c : {Case{0.0f, 0.5f}, Case{6.0f, 0.5f}, Case{-20.0f, 0.5f}, Case{12.0f, 0.0f},
                         Case{12.0f, 0.5f}, Case{12.0f, 1.0f}}) {
        const std::map<double, double> on = render(band9(c.gainDb, c.knob));
        ASSERT_EQ(on.size(), kTones.size());
        for (double hz : kTones) {
            const double db = 20.0 * std::log10(on.at(hz) / (doubling * off.at(hz)));
            const double expected = test::prototypeDb(test::kBand8, c.knob, c.gainDb, hz, kRate);
            EXPECT_NEAR(db, expected, 0.05) << c.gainDb << " dB, knob " << c.knob << ", " << hz << " Hz";
        }
    }
}

}  // namespace
}  // namespace ostinar
