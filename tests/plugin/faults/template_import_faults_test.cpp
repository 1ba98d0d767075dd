// The one-time import of the old-style MIDI template at start-up, cut short
// by a kill at each step the start takes on the disk of the data folder. The
// start after it must find the import done: the imported map on disk with
// the template's ties, the preferences saying so, and no temporary in the
// control folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controlmap/control_map.h"
#include "preset_fixture.h"
#include "presets/preferences.h"
#include "support/fault_shim.h"

namespace ostinar {
namespace {

constexpr int kMaxSteps = 600;

class TemplateImportFaults : public test::FixturePresets {
protected:
    void SetUp() override {
        test::FixturePresets::SetUp();
        ASSERT_TRUE(test::FaultShim::loaded()) << "run through ctest: it preloads the shim";
    }
    void putDataFolder() {
        std::filesystem::remove_all(dataFolder());
        writeFixtureLibrary({{1}});
        writeFile(dataFolder() / "save" / "controlMidi", "VOLUME_VCA1 7\nTEMPS_ATTAQUE_VCA1 130\n");
    }
    std::filesystem::path importedFile() const {
        return dataFolder() / "control" / "Imported old-style MIDI template.xml";
    }
    std::string preferences() const {
        std::ifstream in(dataFolder() / kPreferencesFileName, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> controlTemporaries() const {
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dataFolder() / "control", error))
            if (entry.path().filename().string().find(".tmp") != std::string::npos)
                found.push_back(entry.path().filename().string());
        return found;
    }
    // What the start after the one cut short leaves.
    void expectImportDone(const std::string& what) {
        { Instance later = create(); }
        ControlMap imported(-1, {});
        std::string problem;
        ASSERT_TRUE(imported.readControlMapFile(juce::File(juce::String(importedFile().string())), problem))
            << what << ": " << problem;
        EXPECT_EQ(imported.parameters(), (std::vector<int>{0, 6})) << what;
        EXPECT_EQ(imported.controllerOf(0), 130) << what;
        EXPECT_NE(preferences().find("configimported"), std::string::npos) << what;
        EXPECT_TRUE(controlTemporaries().empty()) << what << ": " << controlTemporaries().front();
    }
    // One start in a child ended at the step-th file call of the data
    // folder; 2 when it took fewer steps.
    int startInChild(long step) {
        return test::inChild([&] {
            test::FaultPoint fault(dataFolder(), step, 0);
            { Instance plugin = create(); }
            if (fault.disarmed() < step) ::_exit(2);
            return true;
        });
    }
};

TEST_F(TemplateImportFaults, AKillAtAnyStepOfTheStartLeavesTheImportToTheNextStart) {
    int killAt = 1;
    for (; killAt < kMaxSteps; ++killAt) {
        putDataFolder();
        const int status = startInChild(killAt);
        ASSERT_TRUE(status == test::kKilledStatus || status == 0 || status == 2) << killAt << ": " << status;
        expectImportDone("killed at step " + std::to_string(killAt));
        if (status == 2) break;
    }
    EXPECT_LT(killAt, kMaxSteps);
    RecordProperty("kill_points", killAt - 1);
}

}  // namespace
}  // namespace ostinar
