// Which libraries Plugshell hosts: only the maker's own plug-in with the
// instrument's id (or none); anything else leaves an instance with the
// master bypass alone, reported in the log and never opened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/vst2/host/plugin_loader.h"
#include "tests/plugshell/plugshell_test_support.h"

namespace ostinar::test {
namespace {

using ::testing::ElementsAreArray;

class IdentityTest : public TempFolderTest {};

// The parameter names a VST 2.4 host reads from the library itself.
std::vector<std::string> namesAsTheLibraryAnswers(const std::string& path) {
    Vst2HostCallback callback;
    Vst2Plugin plugin(path, callback);
    plugin.open();
    std::vector<std::string> names;
    for (VstInt32 i = 0; i < plugin.numParams(); ++i) names.push_back(plugin.parameterName(i));
    return names;
}

TEST_F(IdentityTest, OnlyTheMakersOwnPluginWithTheInstrumentsIdIsHosted) {
    struct Case {
        const char* what;
        const char* library;  // linked in as x64/Ostinar.so; null: nothing there
        int parameters;       // published, the master bypass included
        const char* reason;   // the refusal logged, when refused
    };
    const Case cases[] = {
        {"the instrument", OSTINAR_SO, 345, nullptr},
        {"the effect build", OSTINAR_EFX_SO, 1,
         "WARNING !!! AAX Plugins product ID different of VST unique id \n[LOG] ## VSTUniqueID = 4928600\n"
         "[LOG] ## cWrapper_ProductID = 4928585"},
        {"another maker's plug-in", FOREIGN_FIXTURE_SO, 1,
         "WARNING !!! Plugins not enabled, coming from elsewhere"},
        {"a library without entry", NO_ENTRY_FIXTURE_SO, 1, "WARNING !!! Plugins not enabled, coming from "},
        {"a library whose entry gives no effect", BAD_MAGIC_FIXTURE_SO, 1,
         "WARNING !!! Plugins not enabled, coming from "},
        {"no library at all", nullptr, 1, "WARNING !!! Plugins not enabled, coming from "},
        {"the maker in capitals, id 0, entry main only", OWN_FIXTURE_SO, 1 + kFixtureParams, nullptr},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallTree tree(temp_ / ("case" + std::to_string(index++)));
        tree.writeLogConf("fakehost debug\nbundle info\nprocess notice\n");
        if (c.library) tree.placeOstinar(c.library);

        FakeAaxInstance& instance = tree.newInstance();
        EXPECT_EQ(instance.initResult(), AAX_SUCCESS);
        const std::vector<HostParameter> parameters = instance.parameters();
        ASSERT_EQ(int(parameters.size()), c.parameters);
        EXPECT_EQ(parameters[0].id, "MasterBypassID");
        if (c.library != nullptr && std::string(c.library) == OSTINAR_SO) {
            std::vector<std::string> names;
            for (std::size_t i = 1; i < parameters.size(); ++i) {
                EXPECT_EQ(parameters[i].id, std::to_string(i - 1));
                names.push_back(parameters[i].name);
            }
            EXPECT_THAT(names, ElementsAreArray(namesAsTheLibraryAnswers(OSTINAR_SO)));
        }
        const std::vector<LogLine> log = tree.finishLog();
        if (c.reason) {
            EXPECT_EQ(countMessage(log, c.reason), 1);
        } else {
            EXPECT_EQ(countMessage(log, "Audio Effect ok"), 1);
        }
    }
}

TEST_F(IdentityTest, ALoadFailureIsReportedWithItsPath) {
    struct Case {
        const char* what;
        const char* library;
        std::string (*expected)(const std::string& path);
    };
    const Case cases[] = {
        {"no library", nullptr,
         [](const std::string&) { return std::string("Library not found - Path = "); }},
        {"no entry", NO_ENTRY_FIXTURE_SO,
         [](const std::string& path) { return "VST Plugin main entry not found (" + path + ")"; }},
        {"no effect", BAD_MAGIC_FIXTURE_SO,
         [](const std::string& path) { return "Failed to create effect instance (" + path + ")"; }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallTree tree(temp_ / ("case" + std::to_string(index++)));
        tree.writeLogConf("bundle info\nprocess notice\n");
        if (c.library) tree.placeOstinar(c.library);
        tree.newInstance();
        const std::vector<LogLine> log = tree.finishLog();
        const std::string path = c.library ? (tree.bin() / "x64" / "Ostinar.so").string() : "";
        EXPECT_EQ(countMessage(log, c.expected(path)), 1);
    }
}

// A refused plug-in is never opened, but it is released before its library
// goes: it may have set things up (threads, timers) when it was created.
TEST_F(IdentityTest, ARefusedPluginIsNeverOpenedAndEveryCreatedOneIsClosedOnce) {
    struct Case {
        const char* library;
        int opens;
    };
    for (const Case& c : {Case{FOREIGN_FIXTURE_SO, 0}, Case{OWN_FIXTURE_SO, 1}}) {
        SCOPED_TRACE(c.library);
        FixtureHandle fixture(c.library);
        const FixtureProbe before = fixture.probe();
        {
            InstallTree tree(temp_ / std::filesystem::path(c.library).stem());
            tree.placeOstinar(c.library);
            tree.newInstance();
            EXPECT_EQ(fixture.probe().opens - before.opens, c.opens);
            EXPECT_EQ(fixture.probe().closes - before.closes, 1 - c.opens);
        }
        EXPECT_EQ(fixture.probe().closes - before.closes, 1);
    }
}

}  // namespace
}  // namespace ostinar::test
