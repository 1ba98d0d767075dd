// The module path of the running code and the known folders, as the log
// engine's users receive them.

#include "log/path_helpers.h"
#include "log_test_support.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace ostinar {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::writeBytes;

// Checks which file the running code reports as its own and where the known folders are found. The
// first test loads a small library and asks it for its module path, then asks the same of the test
// program. The folder tests share a fixture that points the home and XDG variables into a
// temporary folder, so each test decides which folders and settings exist before it calls
// GetKnownFolderPath().
TEST(ModulePath, NamesTheLibraryThatHoldsTheCodeNotTheProgram) {
    void* library = dlopen(LOG_PATH_FIXTURE_SO, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto modulePath = reinterpret_cast<const char* (*)()>(dlsym(library, "LogFixtureModulePath"));
    ASSERT_NE(modulePath, nullptr);
    EXPECT_TRUE(fs::equivalent(modulePath(), LOG_PATH_FIXTURE_SO)) << modulePath();
    EXPECT_TRUE(fs::path(modulePath()).is_absolute());
    // The function behind modulePath lives in the library, so it must not be called after this.
    dlclose(library);

    EXPECT_TRUE(fs::equivalent(GetDyLibFullPath(), "/proc/self/exe"))
        << "linked into the program, it names the program";
}

class KnownFolderTest : public test::TempFolderTest {
protected:
    // The base class is built first, so temp_ is ready when these values are formed. The two
    // folder variables get no value, which leaves the settings file or the home folder to decide
    // unless a test sets them.
    KnownFolderTest()
        : home_("HOME", (temp_ / "home").c_str()),
          data_("XDG_DATA_HOME", (temp_ / "data").c_str()),
          config_("XDG_CONFIG_HOME", (temp_ / "config").c_str()),
          desktopVariable_("XDG_DESKTOP_DIR", nullptr),
          downloadVariable_("XDG_DOWNLOAD_DIR", nullptr) {}

    // A folder has to exist to be reported, so tests create what they expect to find.
    void makeFolders(std::initializer_list<fs::path> folders) {
        for (const fs::path& folder : folders) fs::create_directories(folder);
    }

    // The path starts empty for each case, so a result cannot be left over from the one before.
    static void expectFolders(const std::vector<std::pair<KnownFolderId, fs::path>>& cases) {
        for (const auto& [id, expected] : cases) {
            std::string path;
            EXPECT_TRUE(GetKnownFolderPath(id, path)) << id;
            EXPECT_EQ(fs::path(path), expected) << id;
        }
    }

    ScopedEnv home_, data_, config_, desktopVariable_, downloadVariable_;
};

TEST_F(KnownFolderTest, FoldersComeFromTheXdgSettings) {
    // The Desktop entry is written relative to $HOME and must come back expanded to the fixture's
    // home; the download entry is absolute and is taken as written.
    writeBytes(temp_ / "config" / "user-dirs.dirs",
               "# written by the user-dirs tool\n"
               "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
               "XDG_DOWNLOAD_DIR=\"" +
                   (temp_ / "dl").string() + "\"\n");
    makeFolders({temp_ / "home" / "Schreibtisch", temp_ / "dl", temp_ / "data"});
    const std::vector<std::pair<KnownFolderId, fs::path>> cases = {
        {FOLDERID_Desktop, temp_ / "home" / "Schreibtisch"},
        {FOLDERID_Downloads, temp_ / "dl"},
        {FOLDERID_ProgramData, temp_ / "data"},
        {FOLDERID_Profile, temp_ / "home"},
    };
    expectFolders(cases);
}

TEST_F(KnownFolderTest, WithoutSettingsTheHomeFolderDecides) {
    makeFolders({temp_ / "home" / "Desktop"});
    // No Downloads folder is created here, so the home folder itself is the answer for it.
    const std::vector<std::pair<KnownFolderId, fs::path>> cases = {
        {FOLDERID_Desktop, temp_ / "home" / "Desktop"},
        {FOLDERID_Downloads, temp_ / "home"},
    };
    expectFolders(cases);
}

TEST_F(KnownFolderTest, TheEnvironmentStandsInForAMissingSettingsFile) {
    makeFolders({temp_ / "elsewhere"});
    // Declared inside the test, so it is set after the fixture's empty value and destroyed before
    // the fixture's own variables.
    ScopedEnv desktop("XDG_DESKTOP_DIR", (temp_ / "elsewhere").c_str());
    std::string path;
    ASSERT_TRUE(GetKnownFolderPath(FOLDERID_Desktop, path));
    EXPECT_EQ(fs::path(path), temp_ / "elsewhere");
}

TEST_F(KnownFolderTest, AMissingFolderLeavesThePathAsItWas) {
    // Nothing under the temporary folder exists: no Desktop, no data home.
    for (KnownFolderId id : {FOLDERID_Desktop, FOLDERID_ProgramData}) {
        // The marker text shows that a failed lookup leaves the caller's string untouched instead
        // of clearing it.
        std::string path = "unchanged";
        EXPECT_FALSE(GetKnownFolderPath(id, path)) << id;
        EXPECT_EQ(path, "unchanged");
    }
}

TEST_F(KnownFolderTest, ProgramFilesIsTheInstallPrefix) {
    // The prefix is fixed when the tests are built and need not exist where they run. Both program
    // folder ids must name this same prefix.
    if (!fs::is_directory(OSTINAR_INSTALL_PREFIX)) GTEST_SKIP() << "no install prefix on this machine";
    for (KnownFolderId id : {FOLDERID_ProgramFilesX64, FOLDERID_ProgramFilesX86}) {
        std::string path;
        ASSERT_TRUE(GetKnownFolderPath(id, path));
        EXPECT_EQ(path, OSTINAR_INSTALL_PREFIX);
    }
}

TEST_F(KnownFolderTest, PathsLongerThanOldFixedBuffersComeWhole) {
    // Two names of 200 characters each stay below the usual limit of 255 for a single name, while
    // the whole path passes 400.
    fs::path deep = temp_ / "home" / std::string(200, 'd') / std::string(200, 'e');
    makeFolders({deep});
    ScopedEnv desktop("XDG_DESKTOP_DIR", deep.c_str());
    std::string path;
    ASSERT_TRUE(GetKnownFolderPath(FOLDERID_Desktop, path));
    EXPECT_EQ(fs::path(path), deep);
    EXPECT_GT(path.size(), 400u);
}

}  // namespace
}  // namespace ostinar
