// Entries kept behind symbolic links (a bank on another disk, a sub-bank or
// a preset linked in from elsewhere): listed like any entry at every start,
// never overtaken by a neighbour that closes up, never deleted through.

#include "presets/file_io.h"
#include "store_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>

namespace ostinar {
namespace {

namespace fs = std::filesystem;
using test::readBytes;

// "bank/sub/preset=<parameter bytes>" for every preset the store lists.
std::vector<std::string> treeOf(const PresetStore& store) {
    std::vector<std::string> tree;
    for (int b = 0; b < store.bankCount(); ++b) {
        for (int s = 0; s < store.subBankCount(b); ++s) {
            for (int p = 0; p < store.presetCount(b, s); ++p) {
                std::string bytes;
                if (std::unique_ptr<CCPFileIO> file = store.openPresetFileForRead(b, s, p)) {
                    char c = 0;
                    while (file->read(&c, 1, 1) == 1) bytes.push_back(c);
                    file->close();
                }
                tree.push_back(store.bankName(b) + "/" + store.subBankName(b, s) + "/" +
                               store.presetName(b, s, p) + "=" + bytes);
            }
        }
    }
    return tree;
}

bool isBareNumber(const std::string& name) {
    const std::size_t digits = name.rfind('-', 0) == 0 ? 1 : 0;
    return name.size() > digits && std::all_of(name.begin() + long(digits), name.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) != 0;
           });
}

// Folders at a bare number under each of the roots, links not followed.
std::vector<std::string> bareNumbersUnder(const std::vector<fs::path>& roots) {
    std::vector<std::string> found;
    for (const fs::path& root : roots)
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (isBareNumber(entry.path().filename().string())) found.push_back(entry.path().string());
    return found;
}

struct LinkedCase {
    const char* what;
    // The entry (relative to "save") moved elsewhere and linked in its place.
    std::string linked;
    // Folders (relative to "save") taken away after that, leaving gaps.
    std::vector<std::string> removed;
};

void PrintTo(const LinkedCase& c, std::ostream* out) { *out << c.what; }

class LinkedEntriesTest : public test::StoreTest, public ::testing::WithParamInterface<LinkedCase> {
protected:
    // Banks A (sub-banks S0 with presets a b c, S1 with d), B and C.
    void putLibrary() {
        putBank(0, "A", {"a", "b", "c"});
        putSubBank("P0", 1, "S1", {"d"});
        putLibraryFile("P0/B0/NomBanque", "S0");
        putBank(1, "B", {"e"});
        putBank(2, "C", {"f", "g"});
        putBank(3, "D", {"h"});
    }
    // Moves save/<relative> out of the library and links it back in.
    fs::path linkElsewhere(const std::string& relative) {
        const fs::path target = root_ / "elsewhere" / std::to_string(links_++);
        fs::create_directories(target.parent_path());
        fs::rename(libraryPath(relative), target);
        fs::create_directory_symlink(target, libraryPath(relative));
        return target;
    }
    // What a start does: the store's load, then the repair of the first instance.
    void start() { makeStore()->scanAndRepairRoot(); }

    int links_ = 0;
};

TEST_P(LinkedEntriesTest, ALinkedEntryIsListedAndHidesNoNeighbourAtAnyStart) {
    const LinkedCase& c = GetParam();
    putLibrary();
    for (const std::string& gone : c.removed) fs::remove_all(libraryPath(gone));
    // Closed up the ordinary way first: what the library holds without links.
    start();
    const std::vector<std::string> expected = treeOf(*makeStore());
    fs::remove_all(dataPath() / "save");
    putLibrary();
    const fs::path target = linkElsewhere(c.linked);
    const std::vector<std::string> targetFiles = [&] {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(target)) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        return files;
    }();
    for (const std::string& gone : c.removed) fs::remove_all(libraryPath(gone));
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("start " + std::to_string(round));
        start();
        EXPECT_EQ(treeOf(*makeStore()), expected);
        EXPECT_THAT(bareNumbersUnder({dataPath() / "save", target}), ::testing::IsEmpty());
    }
    // The link is still a link, and what it leads to is all there.
    bool linkFound = false;
    for (const auto& entry : fs::recursive_directory_iterator(dataPath() / "save"))
        if (entry.is_symlink() && fs::equivalent(entry.path(), target)) linkFound = true;
    EXPECT_TRUE(linkFound);
    std::vector<std::string> filesNow;
    for (const auto& entry : fs::recursive_directory_iterator(target)) filesNow.push_back(entry.path());
    std::sort(filesNow.begin(), filesNow.end());
    EXPECT_EQ(filesNow, targetFiles);
}

const LinkedCase kLinkedCases[] = {
    {"a bank between two banks", "P1", {}},
    {"the first bank, a gap behind it", "P0", {"P1"}},
    {"the last bank, a gap before it", "P3", {"P2"}},
    {"a sub-bank before another", "P0/B0", {}},
    {"a preset before others", "P0/B0/I0", {}},
    {"a preset between others, a gap behind it", "P0/B0/I1", {"P0/B0/I2"}},
};

INSTANTIATE_TEST_SUITE_P(Levels, LinkedEntriesTest, ::testing::ValuesIn(kLinkedCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// A bank kept on a disk that is not mounted at a start: its link stays in
// its place, so the banks behind it wait there rather than take its number,
// and once the disk is back every bank is listed again.
TEST_F(LinkedEntriesTest, ABankOnADiskNotMountedKeepsItsPlace) {
    putLibrary();
    const std::vector<std::string> expected = treeOf(*makeStore());
    const fs::path target = linkElsewhere("P1");
    const fs::path unmounted = root_ / "unmounted";
    fs::rename(target, unmounted);
    for (int round = 1; round <= 2; ++round) {
        start();
        EXPECT_EQ(bankNames(*makeStore()), std::vector<std::string>{"A"});
    }
    EXPECT_TRUE(fs::is_symlink(libraryPath("P1")));
    EXPECT_THAT(bareNumbersUnder({dataPath() / "save"}), ::testing::IsEmpty());
    fs::rename(unmounted, target);
    start();
    EXPECT_EQ(treeOf(*makeStore()), expected);
}

// Deleting a linked entry takes the link out of the library; what it leads
// to, on the other disk, stays.
TEST_F(LinkedEntriesTest, DeletingALinkedEntryLeavesWhatItLeadsTo) {
    putLibrary();
    const fs::path bank = linkElsewhere("P1");
    const fs::path preset = linkElsewhere("P0/B0/I1");
    auto store = makeStore();
    ASSERT_EQ(store->removePreset(0, 0, 1), kFileOk);
    ASSERT_EQ(store->removeBank(1), kFileOk);
    EXPECT_EQ(bankNames(*makeStore()), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(readBytes(bank / "NomPreset"), "B");
    EXPECT_EQ(readBytes(bank / "B0" / "I0" / "Parametres"), "TAG e\n");
    EXPECT_EQ(readBytes(preset / "NomInstrument"), "b");
    EXPECT_EQ(presetNamesOnDisk("P0", 0), (std::vector<std::string>{"a", "c"}));
}

}  // namespace
}  // namespace ostinar
