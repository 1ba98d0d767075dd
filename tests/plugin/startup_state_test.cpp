// Start-up state: a new instance plays the first preset of the library, and
// the old-style MIDI template is imported once per preferences file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "controlmap/control_map.h"
#include "preset_fixture.h"
#include "presets/preferences.h"

namespace ostinar {
namespace {

class StartupState : public test::FixturePresets {
protected:
    std::filesystem::path importedFile() const {
        return dataFolder() / "control" / "Imported old-style MIDI template.xml";
    }
    // The imported configuration as the last instance left it on disk.
    ControlMap importedOnDisk() const {
        ControlMap map(-1, {});
        map.loadFromFile(juce::File(juce::String(importedFile().string())));
        return map;
    }
    std::filesystem::path templatePath() const { return dataFolder() / "save" / "controlMidi"; }
    static std::string readFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string preferencesText() const { return readFile(dataFolder() / kPreferencesFileName); }
};

TEST_F(StartupState, NewInstanceStartsWithTheFirstPresetOfTheFirstBank) {
    writeFixtureLibrary({{2, 1}, {1}});
    Instance plugin = create();
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->getParameter(test::kMarkerId), marker(0, 0, 0));
    const PresetSelectionRef s = plugin->presetSelection();
    EXPECT_EQ(s.bankIndex + s.subBankIndex + s.presetIndex, 0);
    EXPECT_EQ(s.bankCount, 3);
    EXPECT_EQ(s.presetCount, 2);
    for (ParameterId id : {kBankSelector, kSubBankSelector, kPresetSelector})
        EXPECT_EQ(plugin->getParameter(id), 0.0f);
    EXPECT_STREQ(plugin->programRecord().presetPath, "Bank0/Sub0/b0s0p0");
}

TEST_F(StartupState, TemplateIsImportedOnceAndASecondStartIgnoresAChangedTemplate) {
    writeFile(templatePath(),
              "VOLUME_VCA1 7\n"
              "TEMPS_ATTAQUE_VCA1   130\r\n"
              "VOLUME_VCA1 -1\n"
              "NO_SUCH_PARAMETER 5\n"
              "VOLUME_VCA2 16512\n"
              "FICHIER_MENU 3\n"
              "VOLUME_VCA2 16511");
    {
        Instance plugin = create();
        // The instance follows the imported configuration, which took the first free id.
        int32_t id = -1;
        EXPECT_TRUE(plugin->controlMaps().currentConfigurationId(id));
        EXPECT_EQ(id, 0);
    }
    // The last instance saved the preferences and the configuration on its way out.
    EXPECT_NE(preferencesText().find("configimported"), std::string::npos);
    const ControlMap imported = importedOnDisk();
    EXPECT_EQ(imported.getName(), "Imported old-style MIDI template");
    EXPECT_EQ(imported.parameters(), (std::vector<int>{0, 6, 14, 696}));
    struct Tie {
        ParameterId param;
        int type, controller;
    };
    for (const Tie& t : {Tie{6, 1, 7}, Tie{0, 2, 130}, Tie{696, 1, 3}, Tie{14, 2, 16511}}) {
        EXPECT_EQ(imported.typeOf(t.param), t.type) << t.param;
        EXPECT_EQ(imported.controllerOf(t.param), t.controller) << t.param;
    }

    const std::string saved = readFile(importedFile());
    writeFile(templatePath(), "VOLUME_VCA1 9\n");
    { Instance again = create(); }
    EXPECT_EQ(readFile(importedFile()), saved);
}

TEST_F(StartupState, ATemplateReplacesTheTiesOfAConfigurationOfItsName) {
    writeFile(importedFile(), R"(<map name="x" id="4"><map name="map"><control type="cc" id="20">)"
                              R"(<entry param="3" min="0" max="1"/></control></map></map>)");
    writeFile(templatePath(), "VOLUME_VCA1 7\n");
    { Instance plugin = create(); }
    const ControlMap imported = importedOnDisk();
    EXPECT_EQ(imported.getId(), 4) << "the configuration is taken again, not made anew";
    EXPECT_EQ(imported.parameters(), (std::vector<int>{6}));
    EXPECT_EQ(imported.controllerOf(6), 7);
}

TEST_F(StartupState, FirstStartWithoutATemplateUsesUpTheImportAndCreatesNoConfiguration) {
    {
        Instance plugin = create();
        // A second instance in the same process shares the preferences.
        writeFile(templatePath(), "VOLUME_VCA1 7\n");
        Instance second = create();
        int32_t id = -1;
        EXPECT_FALSE(second->controlMaps().currentConfigurationId(id));
    }
    { Instance later = create(); }
    EXPECT_FALSE(std::filesystem::exists(importedFile()));
    EXPECT_TRUE(std::filesystem::is_empty(dataFolder() / "control"));
}

}  // namespace
}  // namespace ostinar
