// Saving the current preset and loading it back: the sound survives the
// round trip, new entries are created on disk, and a save through the merged
// bank writes the preset's own file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "preset_fixture.h"

namespace ostinar {
namespace {

class PresetSaveLoad : public test::FixturePresets {
protected:
    void SetUp() override {
        FixturePresets::SetUp();
        writeFixtureLibrary({{2}, {1}});
        plugin = create();
        ASSERT_TRUE(plugin);
    }
    void TearDown() override {
        plugin.reset();
        FixturePresets::TearDown();
    }
    std::string readText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    Instance plugin;
};

TEST_F(PresetSaveLoad, SavedSoundComesBackAfterAnotherPresetWasLoaded) {
    // A scrambled id, plain values, a cable and a choice.
    struct Change {
        ParameterId id;
        float value;
    };
    const Change changes[] = {{0, 0.123456789f}, {23, 0.987654321f}, {6, 0.3333333f}, {342, 0.61f},
                              {573, 5.0f},       {574, 17.0f},       {412, 2.0f}};
    for (const Change& c : changes) plugin->setParameter(c.id, c.value);
    ProgramRecord saved = plugin->programRecord();
    ASSERT_EQ(plugin->saveCurrentPreset(), 0);

    ASSERT_EQ(plugin->selectPresetIndex(1), 0);
    EXPECT_EQ(plugin->getParameter(0), plugin->programRecord().value(0));
    EXPECT_NE(plugin->getParameter(573), 5.0f);
    ASSERT_EQ(plugin->selectPresetIndex(0), 0);

    for (ParameterId id = 0; id < kStoredParameterCount; ++id) {
        if (id >= kBankSelector && id <= kPresetSelector) continue;
        const float want = saved.value(id);
        const float got = plugin->getParameter(id);
        if (isScrambledParameter(id) || parameterGroup(id).group == ParameterGroup::Cable) {
            EXPECT_EQ(got, want) << id;
        } else {
            EXPECT_NEAR(got, want, std::fabs(want) * 1e-6f + 1e-30f) << id;
        }
    }
    EXPECT_EQ(plugin->getInputConnection(ParameterApplier::cableParameterToInputJack(573)), 5);
}

TEST_F(PresetSaveLoad, NewPresetAndNewBankAreCreatedOnDiskWithTheCurrentSound) {
    plugin->setParameter(test::kMarkerId, 0.77f);
    plugin->newPreset();
    // The library keeps its lists in byte order of the names: "Default0"
    // comes before "b0s0p0", and the folders follow the list.
    EXPECT_EQ(plugin->presetCountOf(0, 0), 3);
    EXPECT_EQ(plugin->presetNameOf(0, 0, 0), "Default0");
    EXPECT_EQ(plugin->presetSelection().presetIndex, 0);
    EXPECT_EQ(plugin->currentPresetIndex(), 0);
    EXPECT_EQ(plugin->getParameter(kPresetSelector), 0.0f);
    EXPECT_EQ(readText(dataFolder() / "save" / "P0" / "B0" / "I0" / "NomInstrument"),
              std::string("Default0", 9));
    EXPECT_TRUE(std::filesystem::exists(dataFolder() / "save" / "P0" / "B0" / "I2" / "NomInstrument"));

    plugin->newBank();
    EXPECT_EQ(plugin->bankCountWithAll(), 4);
    EXPECT_EQ(plugin->bankNameOf(2), "Default0");
    EXPECT_EQ(plugin->presetNameOf(2, 0, 0), "Default0");
    EXPECT_EQ(plugin->presetSelection().bankIndex, 2);

    // Both new presets hold the sound they were made from.
    plugin->setParameter(test::kMarkerId, 0.1f);
    ASSERT_EQ(plugin->selectPreset(0, 0, 0), 0);
    EXPECT_FLOAT_EQ(plugin->getParameter(test::kMarkerId), 0.77f);
    plugin->setParameter(test::kMarkerId, 0.1f);
    ASSERT_EQ(plugin->selectPreset(2, 0, 0), 0);
    EXPECT_FLOAT_EQ(plugin->getParameter(test::kMarkerId), 0.77f);

    // A fresh instance reads the new entries back from disk.
    plugin.reset();
    plugin = create();
    EXPECT_EQ(plugin->presetNameOf(0, 0, 0), "Default0");
    EXPECT_EQ(plugin->bankNameOf(2), "Default0");
}

TEST_F(PresetSaveLoad, SavingThroughTheMergedBankWritesTheOriginPresetUnderItsBankName) {
    ASSERT_EQ(plugin->selectPreset(-1, 0, 2), 0);  // "All" / "Sub0" / third = bank 1's preset
    EXPECT_EQ(plugin->getParameter(test::kMarkerId), marker(1, 0, 0));
    plugin->setParameter(test::kMarkerId, 0.55f);
    ASSERT_EQ(plugin->saveCurrentPreset(), 0);
    const std::string text = readText(dataFolder() / "save" / "P1" / "B0" / "I0" / "Parametres");
    EXPECT_EQ(text.rfind("Nom du fichier      : Bank1\n", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("VOLUME_VCA1 5.500000e-001\n"), std::string::npos);
    EXPECT_EQ(plugin->bankNameOf(1), "Bank1");
    EXPECT_EQ(plugin->bankCountWithAll(), 3);
    ASSERT_EQ(plugin->selectPreset(1, 0, 0), 0);
    EXPECT_FLOAT_EQ(plugin->getParameter(test::kMarkerId), 0.55f);
}

TEST_F(PresetSaveLoad, AttributesOfALoadedPresetAreWrittenBackByTheNextSave) {
    // The second preset's file with two attributes after its name lines; the
    // second line's name repeats the first's, and the first of a name wins.
    const auto file = dataFolder() / "save" / "P0" / "B0" / "I1" / "Parametres";
    std::string text = readText(file);
    std::size_t afterNames = 0;
    for (int line = 0; line < 3; ++line) afterNames = text.find('\n', afterNames) + 1;
    text.insert(afterNames, "@ATTR Author=Ann\n@ATTR Style=Pad\n@ATTR Author=Bob\n");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

    ASSERT_EQ(plugin->selectPresetIndex(1), 0);
    EXPECT_EQ(plugin->getParameter(test::kMarkerId), marker(0, 0, 1))
        << "the values after the attributes load";
    plugin->setParameter(test::kMarkerId, 0.25f);
    ASSERT_EQ(plugin->saveCurrentPreset(), 0);

    const std::string saved = readText(file);
    const std::size_t author = saved.find("@ATTR Author=Ann\n");
    ASSERT_NE(author, std::string::npos) << saved.substr(0, 200);
    EXPECT_EQ(saved.find("@ATTR Style=Pad\n"), author + std::string("@ATTR Author=Ann\n").size());
    EXPECT_EQ(saved.find("Bob"), std::string::npos);
    EXPECT_NE(saved.find("VOLUME_VCA1 2.500000e-001\n"), std::string::npos);

    // Another preset has none of them.
    ASSERT_EQ(plugin->selectPresetIndex(0), 0);
    ASSERT_EQ(plugin->saveCurrentPreset(), 0);
    EXPECT_EQ(readText(dataFolder() / "save" / "P0" / "B0" / "I0" / "Parametres").find("@ATTR"),
              std::string::npos);
}

TEST_F(PresetSaveLoad, KeptSoundTakesTheNamesOfTheNewPositionButNotItsValues) {
    plugin->setParameter(test::kMarkerId, 0.66f);
    plugin->setKeepCurrentSound(1);
    ASSERT_EQ(plugin->selectPresetIndex(1), 0);
    plugin->setKeepCurrentSound(0);
    EXPECT_EQ(plugin->getParameter(test::kMarkerId), 0.66f);
    EXPECT_NE(std::string(plugin->programRecord().presetPath).find("b0s0p1"), std::string::npos);
}

}  // namespace
}  // namespace ostinar
