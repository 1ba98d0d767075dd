// The one-time import of the old-style MIDI template at start-up, cut short
// by a kill, or refused by the disk, at each step the start takes on the disk
// of the data folder. The start after it must find the import done: the
// imported map on disk with the template's ties, the preferences saying so,
// no temporary in the control folder, and the template as the user left it.

#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controlmap/control_map.h"
#include "preset_fixture.h"
#include "presets/preferences.h"
#include "support/fault_shim.h"
#include "tests/presets/capturing_logger.h"

namespace ostinar {
namespace {

constexpr int kMaxSteps = 600;
constexpr const char* kTemplate = "VOLUME_VCA1 7\nTEMPS_ATTAQUE_VCA1 130\n";

class TemplateImportFaults : public test::FixturePresets {
protected:
    void SetUp() override {
        test::FixturePresets::SetUp();
        ASSERT_TRUE(test::FaultShim::loaded()) << "run through ctest: it preloads the shim";
    }
    void putDataFolder() {
        std::filesystem::remove_all(dataFolder());
        writeFixtureLibrary({{1}});
        writeFile(templatePath(), kTemplate);
    }
    std::filesystem::path importedFile() const {
        return dataFolder() / "control" / "Imported old-style MIDI template.xml";
    }
    std::filesystem::path templatePath() const { return dataFolder() / "save" / "controlMidi"; }
    static std::string bytesOf(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::string preferences() const { return bytesOf(dataFolder() / kPreferencesFileName); }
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
        EXPECT_EQ(bytesOf(templatePath()), kTemplate) << what;
    }
    bool importMarked() const { return preferences().find("configimported") != std::string::npos; }
    // One start in a child, its step-th file call of the data folder ending
    // it (error 0) or refused with error. It ends with 0 (nothing logged) or
    // 1 (a failure logged), 2 or 3 alike when it took fewer steps.
    int startInChild(long step, int error = 0) {
        return test::inChild([&] {
            test::CapturingLogger log;
            test::FaultPoint fault(dataFolder(), step, error);
            { Instance plugin = create(); }
            const bool logged = log.countContaining("Cannot") > 0;
            if (fault.disarmed() < step) ::_exit(logged ? 3 : 2);
            return !logged;
        });
    }
};

TEST_F(TemplateImportFaults, AKillAtAnyStepOfTheStartLeavesTheImportToTheNextStart) {
    int killAt = 1;
    for (; killAt < kMaxSteps; ++killAt) {
        putDataFolder();
        const int status = startInChild(killAt);
        ASSERT_TRUE(status == test::kKilledStatus || (status >= 0 && status <= 3))
            << killAt << ": " << status;
        expectImportDone("killed at step " + std::to_string(killAt));
        if (status >= 2 && status != test::kKilledStatus) break;
    }
    EXPECT_LT(killAt, kMaxSteps);
    RecordProperty("kill_points", killAt - 1);
}

// A refused step may leave the import undone, and logged, never done without
// its map: the next start imports then.
TEST_F(TemplateImportFaults, AStepTheDiskRefusesLeavesTheImportDoneOrToTheNextStart) {
    struct Refusal {
        int error;
        const char* name;
    };
    for (const auto& [error, name] :
         {Refusal{ENOSPC, "ENOSPC"}, Refusal{EACCES, "EACCES"}, Refusal{EIO, "EIO"}}) {
        int refusedAt = 1;
        int leftUndone = 0;
        for (; refusedAt < kMaxSteps; ++refusedAt) {
            const std::string what = std::string(name) + " at step " + std::to_string(refusedAt);
            putDataFolder();
            const int status = startInChild(refusedAt, error);
            ASSERT_TRUE(status >= 0 && status <= 3) << what << ": " << status;
            if (!importMarked()) {
                ++leftUndone;
                EXPECT_TRUE(status == 1 || status == 3) << what << ": the import was left undone unlogged";
            }
            expectImportDone(what);
            if (status >= 2) break;
        }
        EXPECT_LT(refusedAt, kMaxSteps) << name;
        RecordProperty(std::string("refusal_points_") + name, refusedAt - 1);
        RecordProperty(std::string("left_to_the_next_start_") + name, leftUndone);
    }
}

}  // namespace
}  // namespace ostinar
