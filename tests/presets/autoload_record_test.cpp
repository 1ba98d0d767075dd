// The record of the autoload folder's imports and the imports themselves:
// what is written reads back the same, a file is known again only as it was,
// and an import is never met half written.

#include "presets/autoload_record.h"
#include "presets/bank.h"
#include "presets/file_io.h"
#include "presets/preset_store.h"
#include "store_fixture.h"
#include "tests/support/process_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ostinar {
namespace {

using test::readBytes;
using test::writeBytes;
using ::testing::ElementsAre;

TEST(AutoloadRecordText, OnlyWellFormedLinesAreKeptAndTheyWriteBackTheSame) {
    const std::string text =
        "1234 0123456789abcdef Alpha.kvb\n"
        "12x 0123456789abcdef NotASize.kvb\n"
        "5 0123 ShortDigest.kvb\n"
        "7 0123456789ABCDEF Capitals.kvb\n"
        "8 0123456789abcdef \n"
        "18446744073709551616 0123456789abcdef TooBig.kvb\n"
        "99 fedcba9876543210 Beta bank.kvb";
    const std::vector<AutoloadEntry> entries = parseAutoloadRecord(text);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (AutoloadEntry{1234, "0123456789abcdef", "Alpha.kvb"}));
    EXPECT_EQ(entries[1], (AutoloadEntry{99, "fedcba9876543210", "Beta bank.kvb"}));
    EXPECT_EQ(parseAutoloadRecord(formatAutoloadRecord(entries)), entries);
    // A name that would break its line is never written.
    EXPECT_EQ(formatAutoloadRecord({{1, "0123456789abcdef", "two\nlines.kvb"}}), "");
}

class AutoloadRecordTest : public test::StoreTest {};

TEST_F(AutoloadRecordTest, AFileIsKnownAgainOnlyWithItsNameSizeAndBytes) {
    const auto file = root_ / "Pads.kvb";
    writeBytes(file, "bank bytes");
    const AutoloadEntry first = describeAutoloadFile(file);
    EXPECT_EQ(first.fileName, "Pads.kvb");
    EXPECT_EQ(first.size, 10u);
    AutoloadRecord record(&settings_);
    record.add(first);
    ASSERT_EQ(record.write(), kFileOk);

    AutoloadRecord again(&settings_);
    again.read();
    EXPECT_TRUE(again.contains(describeAutoloadFile(file)));
    writeBytes(file, "bank bytez");
    EXPECT_FALSE(again.contains(describeAutoloadFile(file))) << "same size, other bytes";
    writeBytes(root_ / "Other.kvb", "bank bytes");
    EXPECT_FALSE(again.contains(describeAutoloadFile(root_ / "Other.kvb"))) << "same bytes, other name";
    EXPECT_FALSE(again.contains(describeAutoloadFile(root_ / "Missing.kvb")));
}

class StagedImportTest : public test::StoreTest {
protected:
    std::unique_ptr<Bank> importedBank(const std::string& name) {
        auto bank = std::make_unique<Bank>(&settings_);
        bank->setName(name.c_str());
        auto subBank = std::make_shared<SubBank>(&settings_);
        subBank->setName("Imported");
        for (const char* presetName : {"One", "Two"}) {
            auto preset = std::make_shared<Preset>();
            preset->setName(presetName);
            subBank->addPreset(std::move(preset), std::string(), 0, false);
        }
        bank->addSubBank(std::move(subBank), std::string(), false);
        return bank;
    }
    std::vector<std::string> hiddenFoldersOfSave() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dataPath() / "save"))
            if (entry.path().filename().string().front() == '.') names.push_back(entry.path().filename());
        return names;
    }
};

TEST_F(StagedImportTest, AProcessThatDiesImportingLeavesNoHalfBank) {
    putBank(0, "Keys");
    test::ActorProcess importer({[this] {
        auto store = makeStore();
        // The process ends as the second preset's folder is to be made.
        const ScopedFileFault death([](FileOperation operation, std::string_view path) {
            if (operation == FileOperation::CreateFolder && path.find("I1") != std::string_view::npos)
                ::_exit(9);
            return false;
        });
        store->adoptImportedBank(importedBank("Pads"));
        return true;
    }});
    importer.start();
    EXPECT_FALSE(importer.done());
    EXPECT_EQ(importer.finish(), 9);
    auto store = makeStore();
    EXPECT_EQ(bankNames(*store), std::vector<std::string>{"Keys"});
    EXPECT_FALSE(std::filesystem::exists(libraryPath("P1")));
    // The next import clears what the dead one left and lands whole.
    ASSERT_EQ(store->adoptImportedBank(importedBank("Pads")), kFileOk);
    EXPECT_THAT(hiddenFoldersOfSave(), ElementsAre());
    EXPECT_EQ(makeStore()->presetCount(1, 0), 2);
}

TEST_F(StagedImportTest, AnImportTheDiskRefusesHalfWayLeavesNothingBehind) {
    putBank(0, "Keys");
    auto store = makeStore();
    {
        // The second preset's folder cannot be made.
        const ScopedFileFault fault([](FileOperation operation, std::string_view path) {
            return operation == FileOperation::CreateFolder && path.find("I1") != std::string_view::npos;
        });
        EXPECT_NE(store->adoptImportedBank(importedBank("Pads")), kFileOk);
    }
    EXPECT_EQ(bankNames(*store), std::vector<std::string>{"Keys"});
    EXPECT_FALSE(std::filesystem::exists(libraryPath("P1")));
    EXPECT_THAT(hiddenFoldersOfSave(), ElementsAre());
}

TEST_F(StagedImportTest, TheRepairLeavesAnImportFolderAloneAndTheNextImportClearsADeadOne) {
    putBank(0, "Keys");
    // What a process that died importing leaves: a bank that is no entry.
    putLibraryFile(".import-99-0/NomPreset", "Half");
    putLibraryFile(".import-99-0/B0/NomBanque", "Imported");
    auto store = makeStore();
    EXPECT_EQ(bankNames(*store), std::vector<std::string>{"Keys"});
    store->scanAndRepairRoot();
    EXPECT_THAT(hiddenFoldersOfSave(), ElementsAre(".import-99-0"));
    EXPECT_TRUE(std::filesystem::exists(libraryPath("P0/NomPreset")));

    ASSERT_EQ(store->adoptImportedBank(importedBank("Pads")), kFileOk);
    EXPECT_THAT(hiddenFoldersOfSave(), ElementsAre());
    EXPECT_EQ(bankNames(*store), (std::vector<std::string>{"Keys", "Pads"}));
    auto fresh = makeStore();
    EXPECT_EQ(bankNames(*fresh), (std::vector<std::string>{"Keys", "Pads"}));
    EXPECT_EQ(fresh->presetCount(1, 0), 2);
    EXPECT_EQ(fresh->presetName(1, 0, 1), "Two");
}

}  // namespace
}  // namespace ostinar
