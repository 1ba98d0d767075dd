// Bank files in the data folder's "autoload" folder are imported when an
// instance is constructed, once per bank name, and play like any preset.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "preset_fixture.h"
#include "tests/support/process_test_support.h"
#include "tests/support/warning_dialogs.h"

namespace ostinar {
namespace {

using test::bankRecord;

std::string bankFile(std::string_view bankName) { return test::oneSoundBankFile(bankName); }

class BankAutoload : public test::FixturePresets {
protected:
    void SetUp() override {
        FixturePresets::SetUp();
        writeFixtureLibrary({{1}});
    }
    void putAutoload(const std::string& name, const std::string& bytes) {
        writeFile(dataFolder() / "autoload" / name, bytes);
    }
    std::vector<std::string> bankNames() {
        Instance plugin = create();
        EXPECT_TRUE(plugin);
        std::vector<std::string> names;
        for (int b = 0; plugin && b < plugin->bankCountWithAll() - 1; ++b)
            names.push_back(plugin->bankNameOf(b));
        return names;
    }
};

TEST_F(BankAutoload, AFileIsImportedOnceAndItsPresetPlays) {
    putAutoload("Pads.kvb", bankFile("Pads"));
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Bank0", "Pads"}));
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Bank0", "Pads"})) << "a bank of the file's name exists";

    Instance plugin = create();
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin->selectPreset(1, 0, 0), 0);
    EXPECT_FLOAT_EQ(plugin->getParameter(test::kMarkerId), 0.77f);
}

TEST_F(BankAutoload, ABankNamedOtherThanItsFileIsImportedOnceUnderANewName) {
    putAutoload("Strings.kvb", bankFile("Bank0"));
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Bank0", "Bank00"}));
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Bank0", "Bank00"})) << "the file was imported before";
    // A file of that name with other bytes is another file.
    putAutoload("Strings.kvb", bankFile("Other"));
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Bank0", "Bank00", "Other"}));
}

TEST_F(BankAutoload, ACorruptedOrForeignFileImportsNothing) {
    putAutoload("Broken.kvb", bankRecord("ZORM", "0000") + bankRecord("XXXX", "Broken"));
    putAutoload("Cut.kvb", bankFile("Cut").substr(0, 40));
    putAutoload("Other.txt", bankFile("Other"));
    EXPECT_EQ(bankNames(), std::vector<std::string>{"Bank0"});
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "save" / "P1"));
}

// Each case: the files placed, then the banks after a first and a second
// construction.
TEST_F(BankAutoload, FilesAreImportedByTheirNameWhateverTheCaseOfTheExtension) {
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<std::string> first;
        std::vector<std::string> second;
    };
    const Case cases[] = {
        {"bank named as its file", {{"Pads.kvb", "Pads"}}, {"Bank0", "Pads"}, {"Bank0", "Pads"}},
        {"bank named otherwise", {{"Pads.kvb", "Strings"}}, {"Bank0", "Strings"}, {"Bank0", "Strings"}},
        {"extension in capitals", {{"Pads.KVB", "Pads"}}, {"Bank0", "Pads"}, {"Bank0", "Pads"}},
        {"two files, one name",
         {{"Pads.kvb", "Pads"}, {"Pads.Kvb", "Pads"}},
         {"Bank0", "Pads"},
         {"Bank0", "Pads"}},
        {"no autoload folder", {}, {"Bank0"}, {"Bank0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(dataFolder());
        writeFixtureLibrary({{1}});
        for (const auto& [file, bank] : c.files) putAutoload(file, bankFile(bank));
        EXPECT_EQ(bankNames(), c.first);
        EXPECT_EQ(bankNames(), c.second);
        if (c.files.empty()) {
            EXPECT_FALSE(std::filesystem::exists(dataFolder() / "autoload"));
        }
    }
}

TEST_F(BankAutoload, ADamagedFileOpensNoWindowAndTheInstanceStillPlays) {
    test::WarningDialogs dialogs;
    setFileDialogHost(&dialogs);
    putAutoload("Broken.kvb", bankRecord("ZORM", "0000") + bankRecord("XXXX", "Broken"));
    {
        Instance plugin = create();
        ASSERT_TRUE(plugin);
        EXPECT_EQ(plugin->bankCountWithAll(), 2);
        EXPECT_EQ(plugin->getParameter(test::kMarkerId), marker(0, 0, 0));
    }
    setFileDialogHost(nullptr);
    EXPECT_TRUE(dialogs.warnings.empty());
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "save" / "P1"));
}

TEST_F(BankAutoload, InstancesBuiltAtOnceImportAFileOnce) {
    putAutoload("Pads.kvb", bankFile("Pads"));
    std::vector<Instance> instances(4);
    std::vector<std::thread> threads;
    for (Instance& instance : instances) threads.emplace_back([&] { instance = create(); });
    for (std::thread& t : threads) t.join();
    for (const Instance& instance : instances) {
        ASSERT_TRUE(instance);
        EXPECT_EQ(instance->bankCountWithAll(), 3);
    }
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "save" / "P2"));
}

// Hosts that run plug-ins in processes of their own start them together.
TEST_F(BankAutoload, ProcessesStartedAtOnceImportEachFileOnceAndWhole) {
    putAutoload("Alpha.kvb", bankFile("Alpha"));
    putAutoload("Beta.kvb", bankFile("Beta"));
    const int failed = test::runAtOnce(4, [this] {
        Instance plugin = create();
        return plugin && plugin->bankCountWithAll() >= 2;
    });
    EXPECT_EQ(failed, 0);
    Instance plugin = create();
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin->bankCountWithAll(), 4);
    EXPECT_EQ(plugin->bankNameOf(0), "Alpha");
    EXPECT_EQ(plugin->bankNameOf(1), "Bank0");
    EXPECT_EQ(plugin->bankNameOf(2), "Beta");
    for (int b : {0, 2}) {
        EXPECT_EQ(plugin->subBankNameOf(b, 0), "Imported");
        EXPECT_EQ(plugin->presetCountOf(b, 0), 1);
        EXPECT_EQ(plugin->presetNameOf(b, 0, 0), "Loud");
    }
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder() / "save"))
        EXPECT_NE(entry.path().filename().string().rfind(".import-", 0), 0u) << entry.path();
}

TEST_F(BankAutoload, TenStartsOneAfterAnotherImportAFileOnce) {
    putAutoload("New.kvb", bankFile("Newbank"));
    for (int start = 0; start < 10; ++start) {
        SCOPED_TRACE(start);
        test::ActorProcess host({[this] { return static_cast<bool>(create()); }});
        EXPECT_TRUE(host.step());
        EXPECT_EQ(host.finish(), 0);
    }
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Bank0", "Newbank"}));
}

}  // namespace
}  // namespace ostinar
