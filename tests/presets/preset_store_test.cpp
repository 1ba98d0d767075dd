// The shared store's tree against the folders it keeps in step.

#include "presets/file_io.h"
#include "presets/unique_name.h"
#include "store_fixture.h"

#include <gmock/gmock.h>

namespace ostinar {
namespace {

using test::readBytes;
using ::testing::ElementsAre;

class PresetStoreTest : public test::StoreTest {};

TEST_F(PresetStoreTest, NewEntriesGetFreeNamesWrittenBackToTheCaller) {
    putBank(0, "Pad");
    auto store = makeStore();
    struct Case {
        const char* requested;
        const char* given;
    };
    for (const Case& c : {Case{"Pad", "Pad0"}, Case{"Pad", "Pad1"}, Case{"Soft Pad", "Soft_Pad"}}) {
        std::string bank = c.requested, subBank = "S", preset = "";
        ASSERT_EQ(store->addBank(bank, subBank, preset), 0) << c.requested;
        EXPECT_EQ(bank, c.given);
        EXPECT_EQ(preset, "Default0");
        const int b = store->indexOfBank(bank);
        ASSERT_GE(b, 0);
        EXPECT_EQ(readBytes(libraryPath("P" + std::to_string(b) + "/NomPreset")), c.given);
    }
    const int b = store->indexOfBank("Pad");
    for (const char* expected : {"Default0", "Default1"}) {
        std::string preset;
        ASSERT_EQ(store->addPreset(preset, b, 0), 0);
        EXPECT_EQ(preset, expected);
    }
    EXPECT_EQ(presetNamesOnDisk("P" + std::to_string(b), 0),
              (std::vector<std::string>{"Default0", "Default1", "p"}));
}

TEST_F(PresetStoreTest, LongNamesAreCutSoTheirNumberStillFits) {
    const std::string longName(300, 'x');
    std::vector<std::string> taken;
    auto isTaken = [&](std::string_view name) {
        return std::find(taken.begin(), taken.end(), name) != taken.end();
    };
    for (int i = 0; i < 12; ++i) {
        const std::string name = uniqueName(longName, isTaken);
        ASSERT_LE(name.size(), kMaxUniqueNameBytes);
        ASSERT_FALSE(isTaken(name));
        taken.push_back(name);
    }
    EXPECT_EQ(taken[11], std::string(125, 'x') + "10");
}

TEST_F(PresetStoreTest, BanksSortFactoryFirstThenByBytesInMatchingFolders) {
    putBank(0, "b");
    putBank(1, "A");
    putBank(2, "Z FACTORY");
    auto store = makeStore();
    ASSERT_EQ(store->sortBanks(), 0);
    EXPECT_THAT(bankNames(*store), ElementsAre("Z", "A", "b"));
    EXPECT_EQ(readBytes(libraryPath("P0/NomPreset")), "Z FACTORY");
    EXPECT_EQ(readBytes(libraryPath("P1/NomPreset")), "A");
    EXPECT_EQ(readBytes(libraryPath("P2/NomPreset")), "b");
    for (int b = 0; b < 3; ++b) EXPECT_EQ(store->bankAt(b)->index(), b);
    EXPECT_FALSE(store->isBankUser(0));
    EXPECT_TRUE(store->isBankUser(1));
}

TEST_F(PresetStoreTest, RemovingABankMovesTheLaterOnesDown) {
    putBank(0, "A", {"a"});
    putBank(1, "B", {"b"});
    putBank(2, "C", {"c"});
    auto store = makeStore();
    test::RecordingListener listener;
    store->addListener(&listener);
    ASSERT_EQ(store->removeBank(0), 0);
    EXPECT_THAT(bankNames(*store), ElementsAre("B", "C"));
    EXPECT_EQ(store->bankAt(0)->index(), 0);
    EXPECT_EQ(store->bankAt(1)->index(), 1);
    EXPECT_EQ(readBytes(libraryPath("P0/NomPreset")), "B");
    EXPECT_EQ(readBytes(libraryPath("P1/B0/I0/NomInstrument")), "c");
    EXPECT_FALSE(std::filesystem::exists(libraryPath("P2")));
    EXPECT_THAT(listener.calls, ElementsAre("banks"));
    store->removeListener(&listener);
}

TEST_F(PresetStoreTest, NumbersThatNameNoRealEntryAreRefused) {
    putBank(0, "A", {"a"});
    auto store = makeStore();
    const int all = store->bankCount();
    std::string name = "x", other = "y";
    for (int b : {-1, all, all + 1}) {
        EXPECT_EQ(store->removeBank(b), -1) << b;
        EXPECT_EQ(store->removeSubBank(b, 0), -1) << b;
        EXPECT_EQ(store->removePreset(b, 0, 0), -1) << b;
        EXPECT_EQ(store->renameBank("x", b), -1) << b;
        EXPECT_EQ(store->renameSubBank("x", b, 0), -1) << b;
        EXPECT_EQ(store->renamePreset("x", b, 0, 0), -1) << b;
        EXPECT_EQ(store->addSubBank(name, other, b), -1) << b;
        EXPECT_EQ(store->addPreset(name, b, 0), -1) << b;
    }
    EXPECT_EQ(store->removeSubBank(0, 1), -1);
    EXPECT_EQ(store->removePreset(0, 0, 1), -1);
    EXPECT_EQ(store->renamePreset("x", 0, -1, 0), -1);
    EXPECT_THAT(bankNames(*store), ElementsAre("A"));
    EXPECT_EQ(store->presetName(0, 0, 0), "a");
    EXPECT_EQ(store->presetName(all, 0, 0), "a");
    EXPECT_EQ(store->bankAt(all)->subBankAt(0)->presetAt(0)->index(), 0);
}

TEST_F(PresetStoreTest, ReadingAnswersForTheMergedBankAndOutOfRange) {
    putBank(0, "A", {"a"});
    auto store = makeStore();
    const int all = store->bankCount();
    EXPECT_EQ(store->bankCountWithAll(), all + 1);
    EXPECT_EQ(store->bankName(all), "All");
    EXPECT_EQ(store->bankName(all + 1), "Error");
    EXPECT_EQ(store->bankName(-1), "Error");
    EXPECT_FALSE(store->isBankUser(all));
    EXPECT_EQ(store->presetCount(all, 99), 0);
    EXPECT_EQ(store->presetCount(all + 1, 0), -1);
    EXPECT_EQ(store->presetCount(0, 1), -1);
    EXPECT_EQ(store->subBankCount(all + 1), 0);
    EXPECT_EQ(store->subBankName(0, 5), "Error");
    EXPECT_EQ(store->bankAt(all + 1), nullptr);
    EXPECT_EQ(store->indexOfBank("All"), -1);
    EXPECT_EQ(store->bankFolderPath(3), "save\\P3");
}

TEST_F(PresetStoreTest, SameNamedSubBanksMergeInBankOrderWithTheirOrigins) {
    putLibraryFile("P0/NomPreset", "A");
    putSubBank("P0", 0, "Bass", {"b1"});
    putSubBank("P0", 1, "Leads", {"a1", "a2"});
    putLibraryFile("P1/NomPreset", "B");
    putSubBank("P1", 0, "Leads", {"c1"});
    auto store = makeStore();
    const int all = store->bankCount();
    ASSERT_EQ(store->subBankCount(all), 2);
    EXPECT_EQ(store->subBankName(all, 0), "Bass");
    EXPECT_EQ(store->subBankName(all, 1), "Leads");
    ASSERT_EQ(store->presetCount(all, 1), 3);
    std::vector<std::string> merged;
    for (int p = 0; p < 3; ++p) merged.push_back(store->presetName(all, 1, p));
    EXPECT_THAT(merged, ElementsAre("a1", "a2", "c1"));
    const auto c1 = store->bankAt(all)->subBankAt(1)->presetAt(2);
    EXPECT_EQ(c1->originBank(), 1);
    EXPECT_EQ(c1->originSubBank(), 0);
    EXPECT_EQ(c1->originPreset(), 0);
}

TEST_F(PresetStoreTest, RenamesWriteTerminatedNameFilesAndResort) {
    putBank(0, "Old FACTORY", {"x", "y"});
    putBank(1, "Keys", {"k"});
    auto store = makeStore();
    ASSERT_EQ(store->renameBank("Brass", 0), 0);
    EXPECT_EQ(readBytes(libraryPath("P0/NomPreset")), std::string("Brass FACTORY\0", 14));
    ASSERT_EQ(store->renamePreset("zz", 0, 0, 0), 0);
    EXPECT_EQ(store->presetName(0, 0, 0), "y");
    EXPECT_EQ(store->presetName(0, 0, 1), "zz");
    EXPECT_EQ(readBytes(libraryPath("P0/B0/I1/NomInstrument")), std::string("zz\0", 3));
    ASSERT_EQ(store->renameSubBank("Lead Two", 1, 0), 0);
    EXPECT_EQ(store->subBankName(1, 0), "Lead_Two");
    EXPECT_EQ(readBytes(libraryPath("P1/B0/NomBanque")), std::string("Lead_Two\0", 9));
    EXPECT_EQ(store->subBankName(store->bankCount(), 1), "Lead_Two");
}

TEST_F(PresetStoreTest, AFailedDeleteKeepsTheSubBankWhole) {
    putBank(0, "A", {"a", "b"});
    auto store = makeStore();
    {
        // The sub-bank's folder cannot be taken out of the library.
        const ScopedFileFault fault([](FileOperation operation, std::string_view path) {
            return operation == FileOperation::Rename && path == "save\\P0\\B0";
        });
        EXPECT_LT(store->removeSubBank(0, 0), 0);
    }
    EXPECT_EQ(store->subBankCount(0), 1);
    EXPECT_EQ(store->presetCount(0, 0), 2);
    EXPECT_EQ(store->presetName(0, 0, 1), "b");
    EXPECT_TRUE(std::filesystem::exists(libraryPath("P0/B0/I1/NomInstrument")));
}

TEST_F(PresetStoreTest, ListenersHearEachChangeAfterTheLockIsReleased) {
    auto store = makeStore();
    struct ReadingListener : test::RecordingListener {
        PresetStore* store = nullptr;
        void banksChanged() override { calls.push_back("banks:" + std::to_string(store->bankCount())); }
    } listener;
    listener.store = store.get();
    store->addListener(&listener);
    std::string bank = "K", subBank = "S", preset = "P";
    ASSERT_EQ(store->addBank(bank, subBank, preset), 0);
    EXPECT_THAT(listener.calls, ElementsAre("presets", "subBanks", "banks:1"));
    store->removeListener(&listener);
    store->removeListener(&listener);
    ASSERT_EQ(store->removeBank(0), 0);
    EXPECT_EQ(listener.calls.size(), 3u);
}

TEST_F(PresetStoreTest, PresetFilesOpenByNumber) {
    putBank(0, "A", {"a"});
    auto store = makeStore();
    auto out = store->openPresetFileForWrite(0, 0, 0);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->write("X 1", 1, 3), 0);
    ASSERT_EQ(out->close(), 0);
    auto in = store->openPresetFileForRead(0, 0, 0);
    ASSERT_NE(in, nullptr);
    std::string word;
    in->readWordText(word);
    EXPECT_EQ(word, "X");
    in->close();
    EXPECT_EQ(store->openPresetFileForRead(0, 0, 5), nullptr);
}

}  // namespace
}  // namespace ostinar
