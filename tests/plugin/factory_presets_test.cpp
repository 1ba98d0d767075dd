// The factory library: written by the generator, installed into the data
// folder by the install script as an installer would, and played through the
// instrument's exported entry as a host plays it. Every preset reads back to
// its design and sounds on a note; the first one is what a new instance
// starts with, at the note's pitch; each falls silent after its release.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/params/curves.h"
#include "plugin/params/parameter_names.h"
#include "plugin/params/parameter_table.h"
#include "plugin/params/preset_file.h"
#include "factory_rig.h"
#include "plugin_test_support.h"
#include "presets/file_io.h"
#include "presets/preset_store_settings.h"
#include "tools/factory-presets/factory_library.h"

namespace ostinar {
namespace {

using test::dominantFrequency;
using test::Instrument;
using test::noteHz;
using test::peak;
using test::rms;

// The source tree comes from the build: __FILE__ may be relative to the build
// folder when a compiler cache rewrites paths.
const std::filesystem::path kInstallScript =
    std::filesystem::path(OSTINAR_SOURCE_DIR) / "tools" / "install-factory-presets.sh";

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class FactoryPresets : public test::PrivateDataFolder {
protected:
    void SetUp() override {
        test::PrivateDataFolder::SetUp();
        generated = root / "generated";
        std::string error;
        ASSERT_TRUE(factory::writeFactoryLibrary(generated, error)) << error;
    }

    // Runs the install script against the private data folder; its exit status.
    int install() const {
        const std::string command =
            "bash '" + kInstallScript.string() + "' '" + generated.string() + "' >/dev/null";
        return std::system(command.c_str());
    }

    std::filesystem::path presetFolder(std::size_t index) const {
        return dataFolder() / "save" / "P0" / "B0" / ("I" + std::to_string(index));
    }

    std::filesystem::path generated;
};

TEST_F(FactoryPresets, InstallFillsAnEmptyDataFolderWithTheWholeLibrary) {
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(readAll(dataFolder() / "save" / "P0" / "NomPreset"), "Factory FACTORY");
    EXPECT_EQ(readAll(dataFolder() / "save" / "P0" / "B0" / "NomBanque"), "Basics");
    const auto presets = factory::factoryPresets();
    for (std::size_t p = 0; p < presets.size(); ++p) {
        EXPECT_EQ(readAll(presetFolder(p) / "NomInstrument"), presets[p].name);
        EXPECT_EQ(readAll(presetFolder(p) / "Parametres"),
                  readAll(generated / "save" / "P0" / "B0" / ("I" + std::to_string(p)) / "Parametres"));
    }
    EXPECT_FALSE(std::filesystem::exists(presetFolder(presets.size())));
    // Nothing half-copied is left beside the library.
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder() / "save"))
        EXPECT_EQ(entry.path().filename(), "P0");
}

TEST_F(FactoryPresets, InstallNeverTouchesALibraryThatIsAlreadyThere) {
    writeLibrary({{"Mine", {{"Keep", {"Own_Sound"}}}}}, "user parameters");
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(readAll(dataFolder() / "save" / "P0" / "NomPreset"), "Mine");
    EXPECT_EQ(readAll(presetFolder(0) / "NomInstrument"), "Own_Sound");
    EXPECT_EQ(readAll(presetFolder(0) / "Parametres"), "user parameters");
    EXPECT_FALSE(std::filesystem::exists(presetFolder(1)));

    // Run again over its own install: still nothing replaced.
    std::filesystem::remove_all(dataFolder());
    ASSERT_EQ(install(), 0);
    writeFile(presetFolder(0) / "Parametres", "edited by the user");
    ASSERT_EQ(install(), 0);
    EXPECT_EQ(readAll(presetFolder(0) / "Parametres"), "edited by the user");
}

TEST_F(FactoryPresets, InstallRefusesAFolderThatHoldsNoLibrary) {
    const std::string command = "bash '" + kInstallScript.string() + "' '" + root.string() + "' 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "save"));
}

TEST_F(FactoryPresets, GeneratingTwiceGivesTheSameFiles) {
    const std::filesystem::path again = root / "again";
    std::string error;
    ASSERT_TRUE(factory::writeFactoryLibrary(again, error)) << error;
    for (std::size_t p = 0; p < factory::factoryPresets().size(); ++p) {
        const auto relative =
            std::filesystem::path("save") / "P0" / "B0" / ("I" + std::to_string(p)) / "Parametres";
        EXPECT_EQ(readAll(generated / relative), readAll(again / relative)) << p;
    }
}

// The designs name real parameters and jacks, and the written file reads back
// into exactly the designed record.
TEST_F(FactoryPresets, EveryPresetFileReadsBackToItsDesign) {
    ASSERT_EQ(install(), 0);
    const PresetStoreSettings settings("Ostinar", "");
    const auto presets = factory::factoryPresets();
    ASSERT_GE(presets.size(), 3u);
    for (std::size_t p = 0; p < presets.size(); ++p) {
        SCOPED_TRACE(std::string(presets[p].name));
        ProgramRecord designed{}, loaded{};
        std::string error;
        ASSERT_TRUE(factory::buildPresetRecord(presets[p], designed, error)) << error;
        auto file = createFileIO(&settings);
        const std::string path = "save\\P0\\B0\\I" + std::to_string(p) + "\\Parametres";
        ASSERT_EQ(loadPresetParameterFile(*file, path.c_str(), loaded), 0);
        int cables = 0;
        for (ParameterId id = 0; id < kStoredParameterCount; ++id) {
            if (kParameterTable[static_cast<std::size_t>(id)].kind == ParameterKind::Command) continue;
            EXPECT_NEAR(loaded.value(id), designed.value(id),
                        1e-6f * std::max(1.0f, std::fabs(designed.value(id))))
                << "id " << id;
            if (isCableParameter(id) && designed.value(id) >= 0.0f) ++cables;
        }
        // A preset sounds only through cables: at least a gate and an audio path.
        EXPECT_GE(cables, 2);
    }
}

TEST_F(FactoryPresets, NewInstanceStartsWithInitSawAtTheNotesPitch) {
    ASSERT_EQ(install(), 0);
    ASSERT_EQ(factory::factoryPresets()[0].name, "Init_Saw");
    Instrument synth;
    for (int note : {45, 57, 69, 76}) {
        SCOPED_TRACE(note);
        const double start = synth.now();
        synth.noteOn(note);
        synth.render(1.0);
        synth.noteOff(note);
        synth.render(1.5);
        EXPECT_GT(rms(synth.left, start + 0.2, start + 1.0), 0.02);
        EXPECT_NEAR(dominantFrequency(synth.left, start + 0.25, start + 1.0, 50.0, 1000.0), noteHz(note),
                    noteHz(note) * 0.002);
        EXPECT_LT(peak(synth.left, start + 2.0, start + 2.5), 1e-4);
        EXPECT_LT(peak(synth.right, start + 2.0, start + 2.5), 1e-4);
    }
}

// With a bus's delay on, the repeats outlast the release. One pass round the
// lines takes at most the longer delay time (3 s at most, the lines' length,
// whatever the tempo) and keeps at most the larger of feedback plus cross
// feedback of either side, so 80 dB take log(1e-4) / log(that gain) passes.
double echoTailS(const ProgramRecord& record) {
    const auto on = [&](ParameterId id) { return record.value(id) < 0.5f; };
    if (!on(param::DELAI_VCA1) && !on(param::DELAI_VCA2)) return 0.0;
    const auto gain = [&](ParameterId id) { return std::pow(10.0, curveLevelDb(record.value(id)) / 20.0); };
    const double pass = std::min(0.99, std::max(gain(param::DELAI_LEVEL0) + gain(param::DELAI_CROSS0),
                                                gain(param::DELAI_LEVEL1) + gain(param::DELAI_CROSS1)));
    const double longestS = on(param::DELAI_SYNC_TEMPO)
                                ? 3.0
                                : std::min(3.0, std::max(curveLongTime(record.value(param::DELAI_FREQ0)),
                                                         curveLongTime(record.value(param::DELAI_FREQ1))) /
                                                    1000.0);
    return std::log(1e-4) / std::log(pass) * longestS;
}

// Each preset as a host restores it (the record read from its file, handed
// over as the state chunk): a three-note chord is heard on both sides while
// held, and the output falls silent once every release and then every echo
// of the delay has run out.
TEST_F(FactoryPresets, EveryPresetSoundsOnAChordAndFallsSilentAfterItsReleaseAndEchoes) {
    ASSERT_EQ(install(), 0);
    const PresetStoreSettings settings("Ostinar", "");
    const auto presets = factory::factoryPresets();
    for (std::size_t p = 0; p < presets.size(); ++p) {
        SCOPED_TRACE(std::string(presets[p].name));
        ProgramRecord record{};
        auto file = createFileIO(&settings);
        const std::string path = "save\\P0\\B0\\I" + std::to_string(p) + "\\Parametres";
        ASSERT_EQ(loadPresetParameterFile(*file, path.c_str(), record), 0);
        // The slowest release of the preset's VCAs sets how long the tail may be:
        // the envelope ends 80 dB down, about 9.2 time constants.
        const double releaseS = std::max(curveReleaseTime(record.value(param::TEMPS_RELEASE_VCA1)),
                                         curveReleaseTime(record.value(param::TEMPS_RELEASE_VCA2))) /
                                1000.0;
        const double tailS = 9.2 * releaseS + echoTailS(record) + 0.5;

        Instrument synth;
        synth.setState(record);
        synth.render(0.1);
        for (int note : {60, 64, 67}) synth.noteOn(note);
        synth.render(2.5);
        for (int note : {60, 64, 67}) synth.noteOff(note);
        synth.render(tailS + 0.5);
        const double heldFrom = 2.0, heldTo = 2.6, end = synth.now();
        EXPECT_GT(rms(synth.left, heldFrom, heldTo), 0.01);
        EXPECT_GT(rms(synth.right, heldFrom, heldTo), 0.01);
        EXPECT_LT(peak(synth.left, end - 0.5, end), 1e-4);
        EXPECT_LT(peak(synth.right, end - 0.5, end), 1e-4);
    }
}

}  // namespace
}  // namespace ostinar
