// The repair pass over "save", as one table of damaged roots and the shape
// each one is brought into.

#include "presets/bank.h"
#include "store_fixture.h"

#include <gmock/gmock.h>

namespace ostinar {
namespace {

namespace fs = std::filesystem;
using test::readBytes;

// A row need not cover the whole tree: a path named in neither after nor gone is not checked.
struct RepairCase {
    const char* what;
    // Files to place (relative to "save"); "" content for an empty file;
    // a path ending in '/' is an empty folder.
    std::vector<std::pair<std::string, std::string>> before;
    // Files expected afterwards with their content.
    std::vector<std::pair<std::string, std::string>> after;
    // Paths expected gone afterwards.
    std::vector<std::string> gone;
};

class LibraryRepairTest : public test::StoreTest, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(LibraryRepairTest, BringsTheRootIntoShape) {
    const RepairCase& c = GetParam();
    for (const auto& [path, content] : c.before) {
        if (!path.empty() && path.back() == '/')
            fs::create_directories(libraryPath(path));
        else
            putLibraryFile(path, content);
    }
    // The load may renumber entries by itself before the repair starts, so a row describes the
    // result of both steps. The store stays open during the checks, which therefore see the disk
    // as the repair left it.
    auto store = makeStore();
    store->scanAndRepairRoot();
    for (const auto& [path, content] : c.after) {
        // Stops at the first path that is missing or still a folder, since the next check needs a
        // file to read.
        ASSERT_TRUE(fs::is_regular_file(libraryPath(path))) << path;
        EXPECT_EQ(readBytes(libraryPath(path)), content) << path;
    }
    // symlink_status looks at the link itself; plain exists follows it and would report a dangling
    // link as gone.
    for (const std::string& path : c.gone)
        EXPECT_FALSE(fs::exists(fs::symlink_status(libraryPath(path)))) << path;
}

// An empty root gets a default bank, but a root that becomes empty only as its strangers leave
// does not get one in the same pass. A bare number counts as an entry when it holds its name file,
// so 1 with NomPreset becomes P1 while 7 with only a stray file is removed. Entries are ordered by
// number and then counted from 0: P-1, P0 and P1 become P0, P1 and P2. In the last row P- comes
// before P0 and takes its place, A moves to P1, and the number too large for int is deleted.
const RepairCase kRepairCases[] = {
    {"a gap closes up",
     {{"P0/NomPreset", "A"}, {"P2/NomPreset", "C"}},
     {{"P0/NomPreset", "A"}, {"P1/NomPreset", "C"}, {"P1/B0/NomBanque", "Default_SubBank"}},
     {"P2"}},
    {"strangers leave, the template stays",
     {{"readme.txt", "x"}, {"controlMidi", "keep"}, {"Backup/file", "x"}, {"P0/NomPreset", "A"}},
     {{"controlMidi", "keep"}, {"P0/NomPreset", "A"}},
     {"readme.txt", "Backup"}},
    {"an empty root gets a whole default entry",
     {},
     {{"controlMidi", ""},
      {"P0/NomPreset", "Default_Bank"},
      {"P0/B0/NomBanque", "Default_SubBank"},
      {"P0/B0/I0/NomInstrument", "Default_Preset"},
      {"P0/B0/I0/Parametres", ""}},
     {}},
    {"a root of strangers alone is left without a bank",
     {{"Backup/file", "x"}},
     {{"controlMidi", ""}},
     {"Backup", "P0"}},
    {"a bank of strangers alone is left without a sub-bank",
     {{"P0/NomPreset", "A"}, {"P0/Stray/NomBanque", "x"}, {"P0/B/NomBanque", "y"}},
     {{"P0/NomPreset", "A"}},
     {"P0/Stray", "P0/B", "P0/B0"}},
    {"a bank whose only other file cannot be named still gets its name file",
     {{"P0/Icon\r", "i"}, {"P0/B0/NomBanque", "S"}},
     {{"P0/NomPreset", "Default_Bank"}, {"P0/Icon\r", "i"}, {"P0/B0/NomBanque", "S"}},
     {}},
    {"a folder whose name holds a backslash is left where it is, and so is the library",
     {{"\\/x", "x"}, {"P0/NomPreset", "A"}, {"P0/B0/NomBanque", "S"}, {"P0/a\\b/y", "y"}},
     {{"\\/x", "x"}, {"P0/NomPreset", "A"}, {"P0/B0/NomBanque", "S"}, {"P0/a\\b/y", "y"}},
     {}},
    {"a folder in the name file's place makes way for the name file",
     {{"P0/NomPreset/x", "x"}, {"P0/B0/NomBanque/y", "y"}},
     {{"P0/NomPreset", "Default_Bank"}, {"P0/B0/NomBanque", "Default_SubBank"}},
     {}},
    {"negative numbers come first",
     {{"P-1/NomPreset", "m"}, {"P0/NomPreset", "z"}, {"P1/NomPreset", "o"}},
     {{"P0/NomPreset", "m"}, {"P1/NomPreset", "z"}, {"P2/NomPreset", "o"}},
     {"P-1"}},
    {"preset folders keep their files and patches",
     {{"P0/NomPreset", "A"},
      {"P0/B0/NomBanque", "S"},
      {"P0/B0/I0/Parametres", "X 1"},
      {"P0/B0/I1/NomInstrument", "b"},
      {"P0/B0/I1/Parametres", "Y 2"},
      {"P0/B0/I1/patch1", "p"},
      {"P0/B0/I1/junk", "j"},
      {"P0/B0/I1/sub/deep", "d"},
      {"P0/B0/I2/Parametres", "Z 3"},
      {"P0/B0/I2/PATCH9", "q"}},
     {{"P0/B0/I0/Parametres", "X 1"},
      {"P0/B0/I0/NomInstrument", "Default_Preset"},
      {"P0/B0/I1/NomInstrument", "b"},
      {"P0/B0/I1/Parametres", "Y 2"},
      {"P0/B0/I1/patch1", "p"},
      {"P0/B0/I2/NomInstrument", "Default_Preset"},
      {"P0/B0/I2/PATCH9", "q"}},
     {"P0/B0/I1/junk", "P0/B0/I1/sub"}},
    // The load before the repair closes up the proper numbers first: "P1" becomes "P0".
    {"leading zeros are renamed by their real names",
     {{"P01/NomPreset", "first"}, {"P1/NomPreset", "second"}, {"P1/B00/NomBanque", "s"}},
     {{"P0/NomPreset", "second"}, {"P0/B0/NomBanque", "s"}, {"P1/NomPreset", "first"}},
     {"P01", "P0/B00"}},
    {"a bank left mid-renumber is finished, not deleted",
     {{"P0/NomPreset", "A"}, {"1/NomPreset", "B"}, {"7/stray", "x"}},
     {{"P0/NomPreset", "A"}, {"P1/NomPreset", "B"}},
     {"1", "7"}},
    {"a number beyond int is no number",
     {{"P0/NomPreset", "A"}, {"P99999999999999999999/NomPreset", "huge"}, {"P-/NomPreset", "dash"}},
     {{"P0/NomPreset", "dash"}, {"P1/NomPreset", "A"}},
     {"P99999999999999999999", "P2"}},
};

// GoogleTest allows only letters, digits and underscores in these names, so the row's index is
// used instead of its text. Case3 is the fourth row, a root of strangers alone; a row inserted
// earlier shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(Roots, LibraryRepairTest, ::testing::ValuesIn(kRepairCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

class LibraryRepairFolderTest : public test::StoreTest {};

// A link in an entry's place is that entry, kept as it stands: the repair
// deletes nothing beneath it. A link in a stranger's place goes as a link.
TEST_F(LibraryRepairFolderTest, RepairDeletesNothingThroughALink) {
    putLibraryFile("P0/NomPreset", "A");
    const fs::path outside = root_ / "outside";
    test::writeBytes(outside / "precious", "keep");
    // A real bank loses a folder called Stray, as a row above shows, so this one surviving means
    // the repair did not go in through a link.
    test::writeBytes(outside / "Stray" / "file", "keep too");
    // All four links lead to the same folder, so a deletion through whichever one shows up in the
    // checks below. P1 and P0/B0 stand where entries belong, Backup and P0/B0x where strangers do,
    // one of each beside the banks and one inside a bank.
    fs::create_directory_symlink(outside, libraryPath("P1"));
    fs::create_directory_symlink(outside, libraryPath("P0/B0"));
    fs::create_directory_symlink(outside, libraryPath("Backup"));
    fs::create_directory_symlink(outside, libraryPath("P0/B0x"));
    makeStore()->scanAndRepairRoot();
    EXPECT_EQ(readBytes(outside / "precious"), "keep");
    EXPECT_EQ(readBytes(outside / "Stray" / "file"), "keep too");
    // is_symlink does not follow the link, so a real folder put in its place would fail here.
    EXPECT_TRUE(fs::is_symlink(libraryPath("P1")));
    EXPECT_TRUE(fs::is_symlink(libraryPath("P0/B0")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(libraryPath("Backup"))));
    EXPECT_FALSE(fs::exists(fs::symlink_status(libraryPath("P0/B0x"))));
}

TEST_F(LibraryRepairFolderTest, AGapInTheNumbersHidesNoBank) {
    // Banks at 0 and 2 leave 1 empty; a listing that stopped at the first missing number would
    // show A alone.
    putBank(0, "A");
    putBank(2, "C");
    // The load itself closes the numbers up, before the repair runs.
    EXPECT_EQ(bankNames(*makeStore()), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(readBytes(libraryPath("P1/NomPreset")), "C");
    makeStore()->scanAndRepairRoot();
    // Counted by a fresh store, so the result does not rest on what the repairing store still held
    // in memory.
    EXPECT_EQ(makeStore()->bankCount(), 2);
}

}  // namespace
}  // namespace ostinar
