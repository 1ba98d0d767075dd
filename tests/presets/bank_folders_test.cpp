// A bank's list of sub-banks against its folders, and the counting helpers
// that the bank files and the tree cache use.

#include "library_fixture.h"
#include "presets/bank.h"
#include "presets/file_io.h"

#include <memory>
#include <string>
#include <vector>

namespace ostinar {
namespace {

namespace fs = std::filesystem;
using test::readBytes;

class BankFoldersTest : public test::LibraryFolderTest {
protected:
    std::unique_ptr<Bank> fromDisk() {
        auto bank = std::make_unique<Bank>(&settings_);
        bank->rereadSubBanks(test::kFixtureBankFolder);
        return bank;
    }
    static std::vector<std::string> listed(const Bank& bank) {
        std::vector<std::string> names;
        for (int s = 0; s < bank.subBankCount(); ++s) names.push_back(bank.subBankAt(s)->name());
        return names;
    }
};

TEST_F(BankFoldersTest, CountingStopsAtTheFirstGap) {
    for (const char* bank : {"P0", "P1", "P3"}) putLibraryFile(std::string(bank) + "/NomPreset", bank);
    putSubBank("P0", 0, "a", {"x", "y", "z"});
    putSubBank("P0", 1, "b", {});
    putSubBank("P0", 3, "d", {});
    EXPECT_EQ(Bank::firstFreeBankFolder(&settings_), 2);
    EXPECT_EQ(Bank::countSubBankFolders(&settings_, test::kFixtureBankFolder), 2);
    EXPECT_EQ(Bank::countPresetFolders(&settings_, test::kFixtureBankFolder, 0), 3);
    EXPECT_EQ(Bank::countPresetFolders(&settings_, test::kFixtureBankFolder, 1), 0);
    EXPECT_EQ(Bank::countSubBankFolders(&settings_, "save\\P9"), 0);
}

TEST_F(BankFoldersTest, SortingSubBanksMovesTheirPresetsAlong) {
    putLibraryFile("P0/NomPreset", "Pads");
    putSubBank("P0", 0, "warm", {"w1"});
    putSubBank("P0", 1, "Cold", {"c1", "c2"});
    auto bank = fromDisk();
    ASSERT_EQ(listed(*bank), (std::vector<std::string>{"warm", "Cold"}));
    ASSERT_EQ(bank->sortSubBanks(test::kFixtureBankFolder), 0);
    EXPECT_EQ(listed(*bank), (std::vector<std::string>{"Cold", "warm"}));
    EXPECT_EQ(readBytes(libraryPath("P0/B0/NomBanque")), "Cold");
    EXPECT_EQ(presetNamesOnDisk("P0", 0), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(presetNamesOnDisk("P0", 1), (std::vector<std::string>{"w1"}));
    EXPECT_EQ(bank->subBankAt(0)->index(), 0);
    EXPECT_EQ(bank->subBankAt(0)->presetCount(), 2);
}

TEST_F(BankFoldersTest, AStaleFolderFailsTheSubBankSortWithListAndDiskAgreeing) {
    putSubBank("P0", 0, "warm", {"w1"});
    putSubBank("P0", 1, "Cold", {"c1"});
    putLibraryFile("P0/1/keep", "x");
    auto bank = fromDisk();
    EXPECT_EQ(bank->sortSubBanks(test::kFixtureBankFolder), -21);
    EXPECT_EQ(listed(*bank), (std::vector<std::string>{"warm", "Cold"}));
    EXPECT_EQ(readBytes(libraryPath("P0/B0/NomBanque")), "warm");
    EXPECT_EQ(readBytes(libraryPath("P0/B1/I0/NomInstrument")), "c1");
    EXPECT_EQ(bank->subBankAt(1)->index(), 1);
}

TEST_F(BankFoldersTest, AddingAndRemovingSubBanksKeepsFoldersAndListTogether) {
    putSubBank("P0", 0, "a", {"x", "y"});
    auto bank = fromDisk();
    auto added = std::make_shared<SubBank>(&settings_);
    added->setName("new one");
    ASSERT_EQ(bank->addSubBank(added, test::kFixtureBankFolder, true), 0);
    EXPECT_EQ(added->index(), 1);
    EXPECT_EQ(added->name(), "new_one");
    EXPECT_EQ(readBytes(libraryPath("P0/B1/NomBanque")), "new_one");

    putLibraryFile("P0/B2", "in the way");
    EXPECT_EQ(bank->addSubBank(std::make_shared<SubBank>(&settings_), test::kFixtureBankFolder, true), -21);
    EXPECT_EQ(bank->subBankCount(), 2);

    EXPECT_EQ(bank->removeSubBank(test::kFixtureBankFolder, 2), -1);
    ASSERT_EQ(bank->removeSubBank(test::kFixtureBankFolder, 0), 0);
    EXPECT_FALSE(fs::exists(libraryPath("P0/B0")));
    EXPECT_EQ(listed(*bank), (std::vector<std::string>{"new_one"}));
    ASSERT_EQ(bank->sortSubBanks(test::kFixtureBankFolder), 0);
    EXPECT_EQ(readBytes(libraryPath("P0/B0/NomBanque")), "new_one");
    EXPECT_FALSE(fs::exists(libraryPath("P0/B1")));
}

TEST_F(BankFoldersTest, ARefusedSubBankRemovalLeavesItWhole) {
    putSubBank("P0", 0, "a", {"x", "y"});
    putSubBank("P0", 1, "b", {"z"});
    auto bank = fromDisk();
    {
        // The sub-bank's folder cannot be taken out of the library.
        const ScopedFileFault fault([](FileOperation operation, std::string_view path) {
            return operation == FileOperation::Rename && path == "save\\P0\\B0";
        });
        EXPECT_EQ(bank->removeSubBank(test::kFixtureBankFolder, 0), -21);
    }
    ASSERT_EQ(listed(*bank), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(bank->subBankAt(0)->presetCount(), 2);
    EXPECT_EQ(presetNamesOnDisk("P0", 0), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(readBytes(libraryPath("P0/B0/I1/Parametres")), "TAG y\n");
}

TEST_F(BankFoldersTest, ClearingTheListTouchesNoFolder) {
    putSubBank("P0", 0, "a", {"x"});
    auto bank = fromDisk();
    const auto subBank = bank->subBankAt(0);
    EXPECT_EQ(bank->clearSubBanks(), 0);
    EXPECT_EQ(bank->subBankCount(), 0);
    EXPECT_EQ(subBank->presetCount(), 1);
    EXPECT_TRUE(fs::exists(libraryPath("P0/B0/I0/NomInstrument")));
}

}  // namespace
}  // namespace ostinar
