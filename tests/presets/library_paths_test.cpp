// Library paths and numbered folder names.

#include "presets/library_paths.h"
#include "presets/preset_store_settings.h"

#include <gtest/gtest.h>

namespace ostinar {
namespace {

// Folder numbers are turned into library paths and names, and read back from names. A prefix of 0
// stands for a bare number without a letter.
TEST(LibraryPathsTest, PathsJoinNumberedFoldersWithTheSettingsSeparator) {
    const PresetStoreSettings settings{"Ostinar", "ZORM"};
    EXPECT_EQ(bankFolderPath(settings, 3), "save\\P3");
    EXPECT_EQ(subBankFolderPath(settings, "save\\P3", 0), "save\\P3\\B0");
    EXPECT_EQ(presetFolderPath(settings, "save\\P3", 0, 12), "save\\P3\\B0\\I12");
    EXPECT_EQ(numberedFolderName(0, 7), "7");
}

TEST(LibraryPathsTest, OnlyNamesThatANumberIsWrittenAsHaveANumber) {
    struct Case {
        const char* name;
        char prefix;
        std::optional<int> number;
    };
    // A name counts when writing its number gives the same name again: "I01" fails because 1 is
    // written "I1". 2147483647 is the largest 32-bit int, so one more must yield no number rather
    // than wrap.
    const Case cases[] = {
        {"I0", 'I', 0},           {"I12", 'I', 12},
        {"B7", 'B', 7},           {"7", 0, 7},
        {"I01", 'I', {}},         {"I", 'I', {}},
        {"Ix", 'I', {}},          {"I-1", 'I', {}},
        {"B0", 'I', {}},          {"I2147483647", 'I', 2147483647},
        {"I2147483648", 'I', {}}, {"", 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(numberOfFolderName(c.name, c.prefix), c.number) << c.name;
}

}  // namespace
}  // namespace ostinar
