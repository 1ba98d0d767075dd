// Every change of the control folder, cut short at each step it takes on the
// disk: by a kill of the process (a forked child ends at step N of the file
// calls under the folder) or by the disk refusing that one step with ENOSPC,
// EACCES or EIO. The folder is then read back whole, after a later process
// has set it: it must be exactly as before the change or exactly as after,
// with no temporary left, and a refusal must be logged when, and only when,
// the folder is left as before.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "controlmap/configurations_file.h"
#include "controlmap/control_map_repository.h"
#include "controlmap/refcounted_singleton.h"
#include "support/fault_shim.h"
#include "support/temp_folder.h"
#include "tests/presets/capturing_logger.h"

namespace ostinar {
namespace {

using Repository = RefCountedSingleton<ControlMapRepository>;
// Each file of the folder with its bytes, but "configurations.props" as what
// a later start reads in it: the configuration it selects and the other
// key. A removal of the default configuration deletes its file before the
// default moves on, and a default naming no file already reads as the next
// one. The id counter is left out: it only ever moves on, and a count moved
// on by a change cut short costs an unused id, never a duplicate.
using Folder = std::map<std::string, std::string>;

constexpr int kMaxSteps = 300;

juce::File juceFile(const std::filesystem::path& path) { return juce::File(juce::String(path.string())); }

struct FolderChange {
    const char* name;
    std::function<void(ControlMapRepository&)> run;
    const char* defaultMap = "M1";  // of the three, M1 to M3, before the change
};

const FolderChange kChanges[] = {
    {"SaveAnEditedMap",
     [](ControlMapRepository& r) {
         ControlMap edited(*r.get("M1"));
         edited.assign(kControllerTypeCc, 21, 9);
         r.save("M1", edited);
     }},
    {"AddAMap",
     [](ControlMapRepository& r) {
         ControlMap added(r.nextFreeId(), "M4");
         added.assign(kControllerTypeNrpn, 300, 12);
         r.add("M4", added);
     }},
    {"RemoveAMap", [](ControlMapRepository& r) { r.remove("M2"); }},
    // The default moves on to the next by name, or round to the first:
    // "configurations.props" is saved as well.
    {"RemoveTheFirstMapAsDefault", [](ControlMapRepository& r) { r.remove("M1"); }},
    {"RemoveTheMiddleMapAsDefault", [](ControlMapRepository& r) { r.remove("M2"); }, "M2"},
    {"RemoveTheLastMapAsDefault", [](ControlMapRepository& r) { r.remove("M3"); }, "M3"},
};

void PrintTo(const FolderChange& change, std::ostream* out) { *out << change.name; }

class ControlFolderTest : public test::TempFolderTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::FaultShim::loaded()) << "run through ctest: it preloads the shim";
    }

    void putFolder(const std::string& defaultMap) {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        test::writeBytes(folder_ / "M1.xml",
                         "<map name=\"M1\" id=\"0\"><map name=\"map\"><control type=\"cc\" id=\"7\">"
                         "<entry param=\"6\" min=\"0\" max=\"1\"/></control></map></map>");
        test::writeBytes(folder_ / "M2.xml", "<map name=\"M2\" id=\"1\"><map name=\"map\"/></map>");
        test::writeBytes(folder_ / "M3.xml", "<map name=\"M3\" id=\"2\"><map name=\"map\"/></map>");
        test::writeBytes(folder_ / "configurations.props",
                         "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"theme\" val=\"dark\"/>"
                         "<VALUE name=\"default\" val=\"" +
                             defaultMap + "\"/></PROPERTIES>");
        test::writeBytes(folder_ / ".configuration-ids", "3\n");
    }
    // The folder as a later process finds it, once the child that made the
    // change is gone.
    Folder afterALaterStart() {
        std::string selected = "<none>";
        {
            Repository::Reference repository = open();
            if (const ControlMap* current = repository->current())
                selected = current->getName().toStdString();
        }
        Folder files;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (name != ".configuration-ids") files[name] = test::readBytes(entry.path());
        }
        const juce::File props = juceFile(folder_ / "configurations.props");
        files["configurations.props"] =
            "selects " + selected + ", theme " + readConfigurationsProperty(props, "theme").toStdString();
        return files;
    }
    static std::vector<std::string> temporaries(const Folder& folder) {
        std::vector<std::string> found;
        for (const auto& [name, bytes] : folder)
            if (name.find(".tmp") != std::string::npos) found.push_back(name);
        return found;
    }
    Repository::Reference open() {
        Repository::Reference repository = Repository::getInstance();
        repository->setFolder(juceFile(folder_));
        return repository;
    }
    test::ScopedEnv xdg_{"XDG_DATA_HOME", temp_.c_str()};
    std::filesystem::path folder_ = temp_ / "Corvane" / "Ostinar" / "control";
};

class ControlFolderFaults : public ControlFolderTest, public ::testing::WithParamInterface<FolderChange> {
protected:
    void putFolder() { ControlFolderTest::putFolder(GetParam().defaultMap); }
    // The change run whole, undisturbed.
    Folder after() {
        putFolder();
        EXPECT_EQ(test::inChild([&] {
                      Repository::Reference repository = open();
                      GetParam().run(*repository);
                      return true;
                  }),
                  0);
        return afterALaterStart();
    }
};

TEST_P(ControlFolderFaults, AKillAtAnyStepLeavesTheFolderAsBeforeOrAsAfterWithNoTemporary) {
    const Folder expectedAfter = after();
    putFolder();
    const Folder before = afterALaterStart();
    ASSERT_NE(before, expectedAfter);
    int killAt = 1;
    for (; killAt < kMaxSteps; ++killAt) {
        putFolder();
        const int status = test::inChild([&] {
            Repository::Reference repository = open();
            test::FaultPoint kill(folder_, killAt, 0);
            GetParam().run(*repository);
            repository.reset();
            return true;
        });
        ASSERT_TRUE(status == test::kKilledStatus || status == 0) << "step " << killAt << ": " << status;
        const Folder left = afterALaterStart();
        EXPECT_TRUE(left == before || left == expectedAfter) << "killed at step " << killAt << ":\n"
                                                             << ::testing::PrintToString(left);
        EXPECT_THAT(temporaries(left), ::testing::IsEmpty()) << "killed at step " << killAt;
        if (status == 0) break;
    }
    EXPECT_LT(killAt, kMaxSteps) << "the change never ended";
    RecordProperty("kill_points", killAt - 1);
}

TEST_P(ControlFolderFaults, AStepTheDiskRefusesLeavesTheFolderAsBeforeAndIsLoggedElseAsAfter) {
    const Folder expectedAfter = after();
    putFolder();
    const Folder before = afterALaterStart();
    for (const int error : {ENOSPC, EACCES, EIO}) {
        int refusedAt = 1;
        for (; refusedAt < kMaxSteps; ++refusedAt) {
            SCOPED_TRACE(std::string(std::strerror(error)) + ", step " + std::to_string(refusedAt));
            putFolder();
            // In a child, so that the start after it is another process's:
            // it ends with 0 (no failure reported) or 1 (reported), 2 or 3
            // alike when the change took fewer steps than the one refused.
            const int status = test::inChild([&] {
                test::CapturingLogger log;
                bool refusedToMake = false;
                Repository::Reference repository = open();
                test::FaultPoint refusal(folder_, refusedAt, error);
                try {
                    GetParam().run(*repository);
                } catch (const ControlMapNoFreeId&) {
                    refusedToMake = true;  // refused with its message: nothing is made
                }
                repository.reset();
                const bool reported = refusedToMake || log.countContaining("Cannot save") > 0;
                if (refusal.disarmed() < refusedAt) ::_exit(reported ? 3 : 2);
                return !reported;
            });
            ASSERT_TRUE(status >= 0 && status <= 3) << status;
            const bool reported = status == 1 || status == 3;
            const Folder left = afterALaterStart();
            if (reported)
                EXPECT_EQ(left, before) << ::testing::PrintToString(left);
            else
                EXPECT_EQ(left, expectedAfter) << ::testing::PrintToString(left);
            EXPECT_THAT(temporaries(left), ::testing::IsEmpty());
            if (status >= 2) break;
        }
        EXPECT_LT(refusedAt, kMaxSteps) << "the change never ended";
    }
}

// A map made here follows the removed default by name, so the default passes
// on to it; the close is cut short or refused at each of its steps. The
// default on disk never names the new map unless its file is there.
TEST_F(ControlFolderTest, ANewMapWhoseWriteFailsIsNeverNamedTheDefault) {
    const juce::File props = juceFile(folder_ / "configurations.props");
    for (const int error : {0, ENOSPC, EIO}) {
        int step = 1;
        for (; step < kMaxSteps; ++step) {
            SCOPED_TRACE((error == 0 ? std::string("killed") : std::strerror(error)) + " at step " +
                         std::to_string(step));
            putFolder("M2");
            const int status = test::inChild([&] {
                Repository::Reference repository = open();
                repository->add("M2a", ControlMap(repository->nextFreeId(), "M2a"));
                repository->remove("M2");
                test::FaultPoint fault(folder_, step, error);
                repository.reset();
                return fault.disarmed() >= step;
            });
            ASSERT_TRUE(status == 0 || status == 1 || status == test::kKilledStatus) << status;
            if (readConfigurationsProperty(props, "default") == "M2a") {
                EXPECT_TRUE(std::filesystem::exists(folder_ / "M2a.xml"));
            }
            const Folder left = afterALaterStart();
            EXPECT_THAT(temporaries(left), ::testing::IsEmpty());
            if (status == 1) break;
        }
        EXPECT_LT(step, kMaxSteps) << "the close never ended";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryChange, ControlFolderFaults, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostinar
