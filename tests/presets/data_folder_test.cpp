// Where the data folder is: the XDG data home when set, else the home
// folder's .local/share, each followed by Corvane/Ostinar.

#include "presets/data_folder.h"
#include "presets/file_io.h"
#include "presets/preset_store_settings.h"
#include "presets_test_support.h"

namespace ostinar {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

using DataFolderRuleTest = test::TempFolderTest;

TEST_F(DataFolderRuleTest, XdgDataHomeHoldsTheMakerAndProductFolders) {
    // The `xdg` folder is only named, not created, so the existence check further down can show
    // that a lookup leaves the disk alone.
    ScopedEnv xdg("XDG_DATA_HOME", (temp_ / "xdg").c_str());
    ScopedEnv home("HOME", (temp_ / "home").c_str());
    EXPECT_EQ(commonAppDataFolder(), temp_ / "xdg");
    EXPECT_EQ(dataFolder(), temp_ / "xdg" / "Corvane" / "Ostinar");
    EXPECT_FALSE(fs::exists(temp_ / "xdg")) << "looking the folder up creates nothing";

    // The same folder has to come out of the file object's own route, which starts from the
    // settings rather than from dataFolder().
    PresetStoreSettings settings("Ostinar", "ZORM");
    std::string path;
    ASSERT_EQ(createFileIO(&settings)->dataFolderPath(path), kFileOk);
    EXPECT_EQ(fs::path(path), temp_ / "xdg" / "Corvane" / "Ostinar");
}

TEST_F(DataFolderRuleTest, WithoutXdgDataHomeTheHomeFolderDecides) {
    // Unset, empty and relative values all fall back to HOME. The cast gives the null entry the
    // same type as the literals, without which the braced list has no common element type.
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/share"}) {
        ScopedEnv xdg("XDG_DATA_HOME", xdgValue);
        ScopedEnv home("HOME", (temp_ / "home").c_str());
        EXPECT_EQ(dataFolder(), temp_ / "home" / ".local" / "share" / "Corvane" / "Ostinar")
            << (xdgValue ? xdgValue : "(unset)");
    }
}

TEST_F(DataFolderRuleTest, WithoutAnyEnvironmentTheAccountsHomeFolderIsUsed) {
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    // The account's home differs from machine to machine, so only the absolute form and the last
    // two steps can be checked.
    fs::path folder = dataFolder();
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_EQ(folder.filename(), "Ostinar");
    EXPECT_EQ(folder.parent_path().filename(), "Corvane");
}

TEST_F(DataFolderRuleTest, FindDataFolderCreatesTheMissingFolders) {
    // Neither `fresh` nor `share` exists yet, so four levels have to be made in one call.
    ScopedEnv xdg("XDG_DATA_HOME", (temp_ / "fresh" / "share").c_str());
    fs::path folder = findDataFolder("Ostinar", kPluginRegistryKey);
    EXPECT_EQ(folder, temp_ / "fresh" / "share" / "Corvane" / "Ostinar");
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(findDataFolder("Ostinar", kPluginRegistryKey), folder) << "a second look finds the same folder";
}

}  // namespace
}  // namespace ostinar
