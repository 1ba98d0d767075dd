// A sub-bank's list against its preset folders on disk: adding, removing and
// sorting keep every preset's index naming the folder that holds it, also
// when the disk refuses a step.

#include "library_fixture.h"
#include "presets/file_io.h"
#include "presets/sub_bank.h"

#include <memory>
#include <string>
#include <vector>

namespace ostinar {
namespace {

namespace fs = std::filesystem;
using test::readBytes;

class SubBankTest : public test::LibraryFolderTest {
protected:
    // The sub-bank as the disk holds it under save/P0/B0.
    std::unique_ptr<SubBank> fromDisk(const std::vector<std::string>& presets) {
        putSubBank("P0", 0, "Leads", presets);
        auto subBank = std::make_unique<SubBank>(&settings_);
        subBank->rereadPresets(test::kFixtureBankFolder, 0);
        return subBank;
    }
    static std::vector<std::string> listed(const SubBank& subBank) {
        std::vector<std::string> names;
        for (int p = 0; p < subBank.presetCount(); ++p) names.push_back(subBank.presetAt(p)->name());
        return names;
    }
    // Every listed preset's index names the folder holding its name, and its
    // parameter file is the one it was made with.
    void expectListAgreesWithDisk(const SubBank& subBank) {
        for (int p = 0; p < subBank.presetCount(); ++p) {
            const auto preset = subBank.presetAt(p);
            const std::string folder = "P0/B0/I" + std::to_string(preset->index());
            EXPECT_EQ(readBytes(libraryPath(folder + "/NomInstrument")), preset->name());
            EXPECT_EQ(readBytes(libraryPath(folder + "/Parametres")), "TAG " + preset->name() + "\n");
        }
        EXPECT_EQ(int(presetNamesOnDisk("P0", 0).size()), subBank.presetCount());
    }
};

TEST_F(SubBankTest, SortingOrdersByBytesAndMovesTheFoldersAlong) {
    auto subBank = fromDisk({"b", "B", "a"});
    ASSERT_EQ(listed(*subBank), (std::vector<std::string>{"b", "B", "a"}));
    ASSERT_EQ(subBank->sortPresets(test::kFixtureBankFolder, 0), 0);
    EXPECT_EQ(listed(*subBank), (std::vector<std::string>{"B", "a", "b"}));
    for (int p = 0; p < 3; ++p) EXPECT_EQ(subBank->presetAt(p)->index(), p);
    EXPECT_EQ(presetNamesOnDisk("P0", 0), (std::vector<std::string>{"B", "a", "b"}));
    expectListAgreesWithDisk(*subBank);
    EXPECT_EQ(entriesIn("P0/B0"), (std::vector<std::string>{"I0", "I1", "I2", "NomBanque"}));
}

TEST_F(SubBankTest, TwoPresetsSwapFoldersThroughTheirBareNumbers) {
    auto subBank = fromDisk({"b", "a"});
    const auto a = subBank->presetAt(1);
    ASSERT_EQ(subBank->sortPresets(test::kFixtureBankFolder, 0), 0);
    EXPECT_EQ(subBank->presetAt(0), a) << "the same object, moved";
    EXPECT_EQ(a->index(), 0);
    EXPECT_EQ(readBytes(libraryPath("P0/B0/I0/Parametres")), "TAG a\n");
    expectListAgreesWithDisk(*subBank);
}

TEST_F(SubBankTest, AStaleFolderOfTheBareNumberFailsTheSortWithListAndDiskAgreeing) {
    auto subBank = fromDisk({"b", "a"});
    putLibraryFile("P0/B0/1/keep", "somebody's");
    EXPECT_EQ(subBank->sortPresets(test::kFixtureBankFolder, 0), -21);
    expectListAgreesWithDisk(*subBank);
    EXPECT_EQ(listed(*subBank), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(entriesIn("P0/B0"), (std::vector<std::string>{"1", "I0", "I1", "NomBanque"}))
        << "the first move was undone";
    EXPECT_EQ(readBytes(libraryPath("P0/B0/1/keep")), "somebody's");
}

TEST_F(SubBankTest, AFailureInTheSecondPassIsUndoneAsWell) {
    auto subBank = fromDisk({"b", "x", "a"});
    ASSERT_EQ(subBank->removePreset(test::kFixtureBankFolder, 0, 1), 0);
    // A leftover I1 that is no entry: b can reach its bare number 1, not I1.
    putLibraryFile("P0/B0/I1/leftover", "x");
    EXPECT_EQ(subBank->sortPresets(test::kFixtureBankFolder, 0), -21);
    EXPECT_EQ(listed(*subBank), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(subBank->presetAt(0)->index(), 0);
    EXPECT_EQ(subBank->presetAt(1)->index(), 2);
    EXPECT_EQ(readBytes(libraryPath("P0/B0/I2/Parametres")), "TAG a\n");
    EXPECT_EQ(entriesIn("P0/B0"), (std::vector<std::string>{"I0", "I1", "I2", "NomBanque"}));
}

TEST_F(SubBankTest, AddingWritesTheFolderAndANameThatReadsBackAsStored) {
    auto subBank = fromDisk({"a"});
    auto preset = std::make_shared<Preset>();
    preset->setName("Warm Pad\n2");
    ASSERT_EQ(subBank->addPreset(preset, test::kFixtureBankFolder, 0, true), 0);
    EXPECT_EQ(preset->index(), 1);
    EXPECT_EQ(preset->name(), "Warm_Pad_2");
    EXPECT_EQ(readBytes(libraryPath("P0/B0/I1/NomInstrument")), "Warm_Pad_2");
    EXPECT_EQ(readBytes(libraryPath("P0/B0/I1/Parametres")), "");
    EXPECT_EQ(subBank->addPreset(nullptr, test::kFixtureBankFolder, 0, true), -1);
    EXPECT_EQ(subBank->presetCount(), 2);
}

TEST_F(SubBankTest, APresetWhoseFolderCannotBeWrittenIsNotListed) {
    auto subBank = fromDisk({"a", "b"});
    // A file where the folder should go, then another entry's folder.
    putLibraryFile("P0/B0/I2", "in the way");
    auto blocked = std::make_shared<Preset>();
    EXPECT_EQ(subBank->addPreset(blocked, test::kFixtureBankFolder, 0, true), -21);
    EXPECT_EQ(blocked->index(), -1);
    EXPECT_EQ(subBank->presetCount(), 2);
    EXPECT_EQ(readBytes(libraryPath("P0/B0/I2")), "in the way");

    fs::remove(libraryPath("P0/B0/I2"));
    putLibraryFile("P0/B0/I2/NomInstrument", "other");
    EXPECT_EQ(subBank->addPreset(std::make_shared<Preset>(), test::kFixtureBankFolder, 0, true), -21);
    EXPECT_EQ(readBytes(libraryPath("P0/B0/I2/NomInstrument")), "other") << "never overwritten";
    EXPECT_EQ(subBank->presetCount(), 2);
}

TEST_F(SubBankTest, RemovingDeletesTheFolderAndTheNextSortClosesTheGap) {
    auto subBank = fromDisk({"a", "b", "c"});
    EXPECT_EQ(subBank->removePreset(test::kFixtureBankFolder, 0, 3), -1) << "a position equal to the count";
    EXPECT_EQ(subBank->presetCount(), 3);
    const auto removed = subBank->presetAt(1);
    ASSERT_EQ(subBank->removePreset(test::kFixtureBankFolder, 0, 1), 0);
    EXPECT_EQ(removed->name(), "b") << "still valid for whoever holds it";
    EXPECT_FALSE(fs::exists(libraryPath("P0/B0/I1")));
    EXPECT_EQ(listed(*subBank), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(subBank->presetAt(1)->index(), 2) << "c keeps its folder until the sort";
    ASSERT_EQ(subBank->sortPresets(test::kFixtureBankFolder, 0), 0);
    EXPECT_EQ(presetNamesOnDisk("P0", 0), (std::vector<std::string>{"a", "c"}));
    expectListAgreesWithDisk(*subBank);
}

TEST_F(SubBankTest, ARemovalTheDiskRefusesLeavesThePresetWhole) {
    auto subBank = fromDisk({"a", "b", "c"});
    {
        const ScopedFileFault fault([](FileOperation operation, std::string_view path) {
            return operation == FileOperation::Rename && path == "save\\P0\\B0\\I1";
        });
        EXPECT_EQ(subBank->removePreset(test::kFixtureBankFolder, 0, 1), -21);
    }
    EXPECT_EQ(listed(*subBank), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(presetNamesOnDisk("P0", 0), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(readBytes(libraryPath("P0/B0/I1/Parametres")), "TAG b\n");
}

}  // namespace
}  // namespace ostinar
