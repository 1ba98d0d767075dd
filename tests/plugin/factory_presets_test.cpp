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

#include "platform/vst2/host/host_callback.h"
#include "platform/vst2/host/plugin_loader.h"
#include "plugin/params/curves.h"
#include "plugin/params/parameter_table.h"
#include "plugin/params/preset_file.h"
#include "plugin_test_support.h"
#include "presets/file_io.h"
#include "presets/preset_store_settings.h"
#include "tools/factory-presets/factory_library.h"

namespace ostinar {
namespace {

constexpr double kRate = 44100.0;
constexpr VstInt32 kBlock = 512;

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

double rms(const std::vector<float>& x, double fromS, double toS) {
    const auto a = static_cast<std::size_t>(fromS * kRate), b = static_cast<std::size_t>(toS * kRate);
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(b - a));
}

double peak(const std::vector<float>& x, double fromS, double toS) {
    double p = 0.0;
    for (auto i = static_cast<std::size_t>(fromS * kRate); i < static_cast<std::size_t>(toS * kRate); ++i)
        p = std::max(p, double(std::fabs(x[i])));
    return p;
}

// The strongest frequency between lo and hi Hz in a Hann-windowed stretch:
// a 0.25 Hz scan of the spectrum, refined by a parabola through the peak.
double dominantFrequency(const std::vector<float>& x, double fromS, double toS, double lo, double hi) {
    const auto a = static_cast<std::size_t>(fromS * kRate),
               n = static_cast<std::size_t>((toS - fromS) * kRate);
    std::vector<double> w(n);
    for (std::size_t i = 0; i < n; ++i)
        w[i] = x[a + i] * (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n - 1)));
    auto power = [&](double f) {
        const double c = 2.0 * std::cos(2.0 * std::numbers::pi * f / kRate);
        double s1 = 0.0, s2 = 0.0;
        for (double v : w) {
            const double s0 = v + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        return s1 * s1 + s2 * s2 - c * s1 * s2;
    };
    constexpr double kStep = 0.25;
    double best = lo, bestPower = -1.0;
    for (double f = lo; f <= hi; f += kStep) {
        const double p = power(f);
        if (p > bestPower) bestPower = p, best = f;
    }
    const double l = power(best - kStep), r = power(best + kStep);
    const double denominator = l - 2.0 * bestPower + r;
    return denominator < 0.0 ? best + 0.5 * kStep * (l - r) / denominator : best;
}

double noteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// One instance of the instrument, loaded through its exported entry and
// played with MIDI notes at block starts.
class Instrument {
public:
    Instrument() : plugin(OSTINAR_SO, host) {
        plugin.open();
        plugin.setSampleRate(static_cast<float>(kRate));
        plugin.setBlockSize(kBlock);
        plugin.resume();
    }

    void setState(const ProgramRecord& record) {
        std::vector<std::uint8_t> chunk(sizeof record);
        std::memcpy(chunk.data(), &record, sizeof record);
        plugin.setChunk(chunk, true);
    }

    void midi(unsigned char status, unsigned char data1, unsigned char data2) {
        VstMidiEvent event{};
        event.type = kVstMidiType;
        event.byteSize = sizeof event;
        event.midiData[0] = static_cast<char>(status);
        event.midiData[1] = static_cast<char>(data1);
        event.midiData[2] = static_cast<char>(data2);
        VstEvents list{};
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&event);
        plugin.processEvents(&list);
    }
    void noteOn(int note) { midi(0x90, static_cast<unsigned char>(note), 100); }
    void noteOff(int note) { midi(0x80, static_cast<unsigned char>(note), 0); }

    // Renders whole blocks for about `seconds` and appends both channels.
    void render(double seconds) {
        const auto blocks = static_cast<int>(std::ceil(seconds * kRate / kBlock));
        std::vector<float> l(kBlock), r(kBlock), in(kBlock, 0.0f);
        float* outs[] = {l.data(), r.data()};
        float* ins[] = {in.data(), in.data()};
        for (int b = 0; b < blocks; ++b) {
            plugin.processReplacing(ins, outs, kBlock);
            left.insert(left.end(), l.begin(), l.end());
            right.insert(right.end(), r.begin(), r.end());
        }
    }
    double now() const { return double(left.size()) / kRate; }

    std::vector<float> left, right;

private:
    Vst2HostCallback host;
    Vst2Plugin plugin;
};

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

// Each preset as a host restores it (the record read from its file, handed
// over as the state chunk): a three-note chord is heard on both sides while
// held, and the output falls silent once every release has run out.
TEST_F(FactoryPresets, EveryPresetSoundsOnAChordAndFallsSilentAfterItsRelease) {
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
        const double releaseS =
            std::max(curveReleaseTime(record.value(3)), curveReleaseTime(record.value(11))) / 1000.0;
        const double tailS = 9.2 * releaseS + 0.5;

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
