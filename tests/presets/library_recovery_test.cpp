// What a process that died changing the library leaves, laid out by hand,
// and what the next load makes of it: every entry listed across gaps and
// half-done renumberings, the dead process's hidden work gone, a live
// process's kept.

#include "presets/temporary_names.h"
#include "store_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

namespace ostinar {
namespace {

using test::readBytes;
using ::testing::ElementsAreArray;

// No process runs under this number; process 1 always runs.
const std::string kDead = "999999999";

struct TemporaryNameCase {
    const char* name;
    std::optional<long> owner;
};

class TemporaryNameTest : public ::testing::TestWithParam<TemporaryNameCase> {};

TEST_P(TemporaryNameTest, NamesItsProcess) { EXPECT_EQ(temporaryOwner(GetParam().name), GetParam().owner); }

// The accepted form is a leading dot, a stem, .tmp, the process number, a dash and a second number
// with nothing after it. In .a.tmp.b.tmp5-6 the stem itself holds .tmp, and the owner still has to
// come out as 5. The refused rows each break the form in one place: no leading dot, no process
// number, no second number, a trailing letter, no stem, and last the import folder form, which
// importFolderOwner reads.
INSTANTIATE_TEST_SUITE_P(Names, TemporaryNameTest,
                         ::testing::Values(TemporaryNameCase{".Parametres.tmp123-4", 123},
                                           TemporaryNameCase{".P3.tmp7-0", 7},
                                           TemporaryNameCase{".a.tmp.b.tmp5-6", 5},
                                           TemporaryNameCase{"Parametres.tmp1-2", std::nullopt},
                                           TemporaryNameCase{".x.tmp-1", std::nullopt},
                                           TemporaryNameCase{".x.tmp12", std::nullopt},
                                           TemporaryNameCase{".x.tmp1-2a", std::nullopt},
                                           TemporaryNameCase{".tmp1-2", std::nullopt},
                                           TemporaryNameCase{".import-5-1", std::nullopt}));

TEST(TemporaryNames, TwoNamesOfOneStemDifferAndNameThisProcess) {
    const std::string first = temporaryName("NomPreset");
    // The same stem twice must give two names, or two pieces of unfinished work in one process
    // would share a path.
    EXPECT_NE(first, temporaryName("NomPreset"));
    EXPECT_EQ(temporaryOwner(first), long(::getpid()));
    EXPECT_EQ(importFolderOwner(".import-42-3"), 42);
    EXPECT_FALSE(processIsGone(long(::getpid())));
    // Process 1 usually belongs to another user, so a check by signal would be refused there; a
    // refusal has to count as running, not as gone.
    EXPECT_FALSE(processIsGone(1));
    EXPECT_TRUE(processIsGone(std::stol(kDead)));
}

// The two lists of names are compared in order and in full, while gone and kept name only the
// paths worth checking.
struct LeftState {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // under "save"
    std::vector<std::string> banks;                          // listed afterwards
    std::vector<std::string> presetsOfFirst;                 // of the first bank's first sub-bank
    std::vector<std::string> gone;                           // under "save"
    std::vector<std::string> kept;                           // under "save"
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case
// instead of the struct's raw bytes.
void PrintTo(const LeftState& state, std::ostream* out) { *out << state.name; }

// The strings are joined with kDead during start-up, so kDead has to stay defined above this table
// in the same file. In the second state B sits at the bare 0 and must be listed before A at P1, so
// a bare number counts as that entry's place. In the third, presets at I1, 2 and I4 close up to
// I0, I1 and I2, so I2 is expected and I3, I4 and 2 are not.
const LeftState kLeftStates[] = {
    {"a deleted bank's folder gone, the later ones not yet moved down",
     {{"P1/NomPreset", "B"},
      {"P1/B0/NomBanque", "S"},
      {"P1/B0/I0/NomInstrument", "x"},
      {"P2/NomPreset", "C"},
      {"P2/B0/NomBanque", "S"},
      {"P2/B0/I0/NomInstrument", "y"}},
     {"B", "C"},
     {"x"},
     {"P2"},
     {"P0/NomPreset", "P1/NomPreset"}},
    {"a renumbering caught between its two passes",
     {{"0/NomPreset", "B"},
      {"0/B0/NomBanque", "S"},
      {"0/B0/I0/NomInstrument", "x"},
      {"P1/NomPreset", "A"},
      {"P1/B0/NomBanque", "S"},
      {"P1/B0/I0/NomInstrument", "a"},
      {"P2/NomPreset", "C"},
      {"P2/B0/NomBanque", "S"},
      {"P2/B0/I0/NomInstrument", "c"}},
     {"B", "A", "C"},
     {"x"},
     {"0"},
     {"P2/NomPreset"}},
    {"presets behind a gap and one at its bare number",
     {{"P0/NomPreset", "A"},
      {"P0/B0/NomBanque", "S"},
      {"P0/B0/I1/NomInstrument", "b"},
      {"P0/B0/2/NomInstrument", "c"},
      {"P0/B0/I4/NomInstrument", "e"}},
     {"A"},
     {"b", "c", "e"},
     {"P0/B0/I3", "P0/B0/I4", "P0/B0/2"},
     {"P0/B0/I2/NomInstrument"}},
    {"a numbered folder without its name file no longer hides the next",
     {{"P0/NomPreset", "A"},
      {"P0/B0/NomBanque", "S"},
      {"P0/B0/I0/Parametres", "kept"},
      {"P0/B0/I1/NomInstrument", "b"}},
     {"A"},
     {"Default_Preset", "b"},
     {},
     {"P0/B0/I0/Parametres"}},
    {"a folder at a bare number whose name file is a folder is a stranger's, not an entry",
     {{"2/NomPreset/x", "stranger"},
      {"P2/NomPreset", "A"},
      {"P2/B0/NomBanque", "S"},
      {"P2/B0/I0/NomInstrument", "a"}},
     {"A"},
     {"a"},
     {"P2"},
     {"2/NomPreset/x", "P0/NomPreset"}},
    {"hidden work of a dead process goes, a live one's temporary file stays",
     {{"P0/NomPreset", "A"},
      {"P0/B0/NomBanque", "S"},
      {"P0/B0/I0/NomInstrument", "a"},
      {".P1.tmp" + kDead + "-0/NomPreset", "Half"},
      {"P0/B0/.I1.tmp" + kDead + "-3/NomInstrument", "half"},
      {"P0/B0/I0/.Parametres.tmp" + kDead + "-1", "part"},
      {".import-" + kDead + "-2/NomPreset", "Imp"},
      {"P0/B0/I0/.Parametres.tmp1-5", "live"}},
     {"A"},
     {"a"},
     {".P1.tmp" + kDead + "-0", "P0/B0/.I1.tmp" + kDead + "-3", "P0/B0/I0/.Parametres.tmp" + kDead + "-1",
      ".import-" + kDead + "-2"},
     {"P0/B0/I0/.Parametres.tmp1-5"}},
};

// StoreTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LibraryRecoveryTest : public test::StoreTest, public ::testing::WithParamInterface<LeftState> {};

TEST_P(LibraryRecoveryTest, TheNextLoadListsEveryEntry) {
    for (const auto& [path, bytes] : GetParam().files) putLibraryFile(path, bytes);
    auto store = makeStore();
    EXPECT_THAT(bankNames(*store), ElementsAreArray(GetParam().banks));
    std::vector<std::string> presets;
    for (int p = 0; p < store->presetCount(0, 0); ++p) presets.push_back(store->presetName(0, 0, p));
    EXPECT_THAT(presets, ElementsAreArray(GetParam().presetsOfFirst));
    // Checked while the store is still open, so the clearing up must have been done by the load
    // and not by the release.
    for (const std::string& path : GetParam().gone)
        EXPECT_FALSE(std::filesystem::exists(libraryPath(path))) << path;
    for (const std::string& path : GetParam().kept)
        EXPECT_TRUE(std::filesystem::exists(libraryPath(path))) << path;
    // The tree read from the cache the release wrote is the same.
    putFile("session.dat", "");
    // The release has to come before the next makeStore, since it writes the cache that store is
    // to read. Only the bank names are compared the second time.
    store.reset();
    EXPECT_THAT(bankNames(*makeStore()), ElementsAreArray(GetParam().banks));
}

INSTANTIATE_TEST_SUITE_P(LeftStates, LibraryRecoveryTest, ::testing::ValuesIn(kLeftStates));

}  // namespace
}  // namespace ostinar
