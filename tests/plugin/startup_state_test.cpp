// Start-up state: a new instance plays the first preset of the library, and
// the old-style MIDI template is imported once per preferences file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plugin/substitutes/no_control_map.h"
#include "preset_fixture.h"
#include "presets/preferences.h"

namespace ostinar {
namespace {

class StartupState : public test::FixturePresets {
protected:
    NoControlMap& maps(COstinar& plugin) { return static_cast<NoControlMap&>(plugin.controlMaps()); }
    std::filesystem::path templatePath() const { return dataFolder() / "save" / "controlMidi"; }
    std::string preferencesText() const {
        std::ifstream in(dataFolder() / kPreferencesFileName);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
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
        const NoControlMap& m = maps(*plugin);
        EXPECT_EQ(m.configurationName(), "Imported old-style MIDI template");
        ASSERT_EQ(m.assignments().size(), 4u);
        const auto& a = m.assignments();
        EXPECT_EQ((std::array<int, 3>{a[0].type, a[0].controllerId, a[0].parameterId}),
                  (std::array<int, 3>{1, 7, 6}));
        EXPECT_EQ((std::array<int, 3>{a[1].type, a[1].controllerId, a[1].parameterId}),
                  (std::array<int, 3>{2, 130, 0}));
        EXPECT_EQ((std::array<int, 3>{a[2].type, a[2].controllerId, a[2].parameterId}),
                  (std::array<int, 3>{1, 3, 696}));
        EXPECT_EQ((std::array<int, 3>{a[3].type, a[3].controllerId, a[3].parameterId}),
                  (std::array<int, 3>{2, 16511, 14}));
        EXPECT_EQ(m.configurationSaves(), 1);
    }
    // The last instance saved the preferences on its way out.
    EXPECT_NE(preferencesText().find("configimported"), std::string::npos);

    writeFile(templatePath(), "VOLUME_VCA1 9\n");
    Instance again = create();
    EXPECT_TRUE(maps(*again).configurationName().empty());
    EXPECT_TRUE(maps(*again).assignments().empty());
    EXPECT_EQ(maps(*again).configurationSaves(), 0);
}

TEST_F(StartupState, FirstStartWithoutATemplateUsesUpTheImportAndCreatesNoConfiguration) {
    {
        Instance plugin = create();
        EXPECT_TRUE(maps(*plugin).configurationName().empty());
        EXPECT_EQ(maps(*plugin).configurationSaves(), 0);
        // A second instance in the same process shares the preferences.
        writeFile(templatePath(), "VOLUME_VCA1 7\n");
        Instance second = create();
        EXPECT_TRUE(maps(*second).assignments().empty());
    }
    Instance later = create();
    EXPECT_TRUE(maps(*later).assignments().empty());
}

}  // namespace
}  // namespace ostinar
