// Start-up state: a new instance plays the first preset of the library, and
// the old-style MIDI template is imported once per preferences file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "controlmap/control_map.h"
#include "controlmap/control_map_state.h"
#include "preset_fixture.h"
#include "presets/preferences.h"
#include "tests/support/process_test_support.h"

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

// A start that ended before its preferences were kept, or another host
// starting at the same time, imported it already: the ties learned into it
// since stay, and the import counts as done.
TEST_F(StartupState, AConfigurationOfTheImportedNameIsNeverEmptiedByAnotherImport) {
    const std::string learned = R"(<map name="Imported old-style MIDI template" id="4"><map name="map">)"
                                R"(<control type="cc" id="20"><entry param="3" min="0" max="1"/></control>)"
                                R"(</map></map>)";
    writeFile(importedFile(), learned);
    writeFile(templatePath(), "VOLUME_VCA1 7\n");
    { Instance plugin = create(); }
    const ControlMap imported = importedOnDisk();
    EXPECT_EQ(imported.getId(), 4);
    EXPECT_EQ(imported.parameters(), (std::vector<int>{3}));
    EXPECT_EQ(imported.controllerOf(3), 20);
    EXPECT_NE(preferencesText().find("configimported"), std::string::npos);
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

// Hosts that scan plug-ins in processes of their own start two at once on a
// data folder that holds only the template, round after round. The import
// is done once and stays done: the flag is kept whoever saved last, each
// process's own preferences are kept too, and the next start neither imports
// again nor empties the ties learned into the imported map since.
TEST_F(StartupState, TwoFirstStartsAtOnceImportTheTemplateOnceAndKeepEveryPreference) {
    constexpr int kRounds = 8;
    const juce::String name("Imported old-style MIDI template");
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::filesystem::remove_all(dataFolder());
        writeFile(templatePath(), "VOLUME_VCA1 7\n");
        const int failed = test::runAtOnce(2, [this] {
            Instance plugin = create();
            jucePreferencesManagerImplementation* preferences = getPreferences();
            if (!plugin || preferences == nullptr) return false;
            preferences->setValue("process" + juce::String(::getpid()), 1);
            return true;
        });
        ASSERT_EQ(failed, 0);
        const std::string saved = preferencesText();
        EXPECT_NE(saved.find("configimported:1"), std::string::npos) << saved;
        std::size_t own = 0;
        for (std::size_t at = saved.find("process"); at != std::string::npos;
             at = saved.find("process", at + 1))
            ++own;
        EXPECT_EQ(own, 2u) << saved;
        {
            Instance plugin = create();
            ControlMapState& maps = plugin->controlMaps().state();
            maps.selectConfiguration(name);
            maps.assign(kControllerTypeCc, 20, 3);
        }
        writeFile(templatePath(), "VOLUME_VCA1 9\n");
        { Instance again = create(); }
        const ControlMap imported = importedOnDisk();
        EXPECT_EQ(imported.controllerOf(6), 7);
        EXPECT_EQ(imported.controllerOf(3), 20) << "the tie learned since is kept";
    }
}

}  // namespace
}  // namespace ostinar
