// Bank files in the data folder's "autoload" folder are imported when an
// instance is constructed, once per bank name, and play like any preset.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

#include "preset_fixture.h"
#include "presets/file_io.h"
#include "presets/library_paths.h"
#include "tests/presets/capturing_logger.h"
#include "tests/support/process_test_support.h"
#include "tests/support/warning_dialogs.h"

namespace ostinar {
namespace {

using test::bankRecord;

// Places bank files in the autoload folder, constructs instances and checks which banks the
// library then lists, from one thread, from several threads or processes at once, and with the
// disk refusing writes or the process ending midway. Constructing an instance is what triggers the
// import, so each bankNames() call counts as one start, and a second call shows whether a file
// comes in twice. All that carries over between starts lies in the data folder, so a test that
// runs several cases has to clear that folder first.
std::string bankFile(std::string_view bankName) { return test::oneSoundBankFile(bankName); }

class BankAutoload : public test::FixturePresets {
protected:
    void SetUp() override {
        FixturePresets::SetUp();
        // This library supplies the one bank that the lists below show as "Bank0".
        writeFixtureLibrary({{1}});
    }
    void putAutoload(const std::string& name, const std::string& bytes) {
        writeFile(dataFolder() / "autoload" / name, bytes);
    }
    std::vector<std::string> bankNames() {
        Instance plugin = create();
        EXPECT_TRUE(plugin);
        std::vector<std::string> names;
        // The count holds one entry more than the real banks, and the loop leaves it out.
        // EXPECT_TRUE does not return, so a failed construction has to be caught here as well; it
        // yields an empty list.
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
    // Banks are listed by name, so "Pads" follows "Bank0" at index 1.
    ASSERT_EQ(plugin->selectPreset(1, 0, 0), 0);
    EXPECT_FLOAT_EQ(plugin->getParameter(test::kMarkerId), 0.77f);
}

TEST_F(BankAutoload, ABankNamedOtherThanItsFileIsImportedOnceUnderANewName) {
    // The bank inside clashes with the fixture's own, hence "Bank00". No bank is ever called
    // "Strings", so the second start cannot tell from the bank names that the file was imported.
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
    // A complete bank file; only its extension keeps it out.
    putAutoload("Other.txt", bankFile("Other"));
    EXPECT_EQ(bankNames(), std::vector<std::string>{"Bank0"});
    // A list of names could miss a folder left by a failed import, so the disk is checked too.
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "save" / "P1"));
}

// Each case: the files placed, then the banks after a first and a second
// construction.
TEST_F(BankAutoload, FilesAreImportedByTheirNameWhateverTheCaseOfTheExtension) {
    struct Case {
        const char* label;
        // Each pair is the file's name, then the name of the bank inside it.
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
        // Banks and import records of the previous case would change the result of this one. SetUp
        // runs once per test, not per case, so the library is written again too.
        std::filesystem::remove_all(dataFolder());
        writeFixtureLibrary({{1}});
        for (const auto& [file, bank] : c.files) putAutoload(file, bankFile(bank));
        EXPECT_EQ(bankNames(), c.first);
        EXPECT_EQ(bankNames(), c.second);
        // Looking for bank files must not create the folder.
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
        // "Bank0" and the extra entry that the count includes.
        EXPECT_EQ(plugin->bankCountWithAll(), 2);
        EXPECT_EQ(plugin->getParameter(test::kMarkerId), marker(0, 0, 0));
    }
    // Done once the instance is gone and while dialogs still exists, so the host pointer never
    // outlives its object.
    setFileDialogHost(nullptr);
    EXPECT_TRUE(dialogs.warnings.empty());
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "save" / "P1"));
}

TEST_F(BankAutoload, InstancesBuiltAtOnceImportAFileOnce) {
    putAutoload("Pads.kvb", bankFile("Pads"));
    std::vector<Instance> instances(4);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the vector already has its full size, so no
    // element moves.
    for (Instance& instance : instances) threads.emplace_back([&] { instance = create(); });
    for (std::thread& t : threads) t.join();
    for (const Instance& instance : instances) {
        ASSERT_TRUE(instance);
        // "Bank0", "Pads" and the extra entry: an instance that did not do the import itself must
        // still see the bank.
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
        // Asks only for the fixture's bank and the extra entry, since another process may still be
        // importing; the exact result is checked afterwards on a fresh instance.
        return plugin && plugin->bankCountWithAll() >= 2;
    });
    EXPECT_EQ(failed, 0);
    Instance plugin = create();
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin->bankCountWithAll(), 4);
    EXPECT_EQ(plugin->bankNameOf(0), "Alpha");
    EXPECT_EQ(plugin->bankNameOf(1), "Bank0");
    EXPECT_EQ(plugin->bankNameOf(2), "Beta");
    // In name order the imported banks stand on either side of "Bank0". Their contents are checked
    // because a bank could be listed before it is whole.
    for (int b : {0, 2}) {
        EXPECT_EQ(plugin->subBankNameOf(b, 0), "Imported");
        EXPECT_EQ(plugin->presetCountOf(b, 0), 1);
        EXPECT_EQ(plugin->presetNameOf(b, 0, 0), "Loud");
    }
    // No entry starting with ".import-" may stay behind; rfind from position 0 looks only at the
    // start of the name.
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder() / "save"))
        EXPECT_NE(entry.path().filename().string().rfind(".import-", 0), 0u) << entry.path();
}

TEST_F(BankAutoload, TenStartsOneAfterAnotherImportAFileOnce) {
    putAutoload("New.kvb", bankFile("Newbank"));
    for (int start = 0; start < 10; ++start) {
        SCOPED_TRACE(start);
        // Each start has a process of its own, so only what is on disk can tell it that the file
        // came in before.
        test::ActorProcess host({[this] { return static_cast<bool>(create()); }});
        EXPECT_TRUE(host.step());
        EXPECT_EQ(host.finish(), 0);
    }
    EXPECT_EQ(bankNames(), (std::vector<std::string>{"Bank0", "Newbank"}));
}

// "imp.kvb" holds the bank "Imp": no bank ever bears the file's name, so only
// the record tells a later start that the file was imported.
class AutoloadRecordKept : public BankAutoload {
protected:
    void putImp() {
        std::filesystem::remove_all(dataFolder());
        writeFixtureLibrary({{1}});
        putAutoload("imp.kvb", bankFile("Imp"));
    }
    // The banks whose names come of "Imp" (Imp, Imp0, Imp1, ...).
    static int impBanks(const std::vector<std::string>& names) {
        return int(std::count_if(names.begin(), names.end(),
                                 [](const std::string& name) { return name.rfind("Imp", 0) == 0; }));
    }
    // Covers both steps of keeping the record, writing the file and putting it in place. Returning
    // true makes the fault refuse the operation.
    static bool writesRecord(FileOperation operation, std::string_view path) {
        return (operation == FileOperation::WriteFile || operation == FileOperation::ReplaceFile) &&
               path == kAutoloadRecordFileName;
    }
};

TEST_F(AutoloadRecordKept, ARecordTheDiskRefusesNeverImportsTheFileTwice) {
    struct Case {
        const char* label;
        FileFault refuse;
        int refusedStarts;  // the first starts that meet the refusal
    };
    const Case cases[] = {
        {"the record cannot be made at the first start",
         [](FileOperation operation, std::string_view path) {
             return operation == FileOperation::WriteFile && path == kAutoloadRecordFileName;
         },
         1},
        {"the record cannot be put in place at the first start",
         [](FileOperation operation, std::string_view path) {
             return operation == FileOperation::ReplaceFile && path == kAutoloadRecordFileName;
         },
         1},
        {"the record is refused at four starts", writesRecord, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        putImp();
        // With one refused start, starts 1 to 3 run freely and the file may come in there; with
        // four, it first comes in after this loop.
        for (int start = 0; start < 4; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            // A new logger for each start, so the count of messages below belongs to that start
            // alone.
            test::CapturingLogger log;
            std::vector<std::string> names;
            {
                // The fault exists only for a refused start and is lifted when this scope ends,
                // before the checks.
                std::optional<ScopedFileFault> fault;
                if (start < c.refusedStarts) fault.emplace(c.refuse);
                names = bankNames();
            }
            EXPECT_LE(impBanks(names), 1) << ::testing::PrintToString(names);
            // A start that cannot keep the record says so and imports nothing.
            if (start < c.refusedStarts) {
                EXPECT_EQ(impBanks(names), 0);
                EXPECT_EQ(log.countContaining("imp.kvb"), 1);
            }
        }
        // Once the record can be kept, the file comes in, once.
        EXPECT_EQ(bankNames(), (std::vector<std::string>{"Bank0", "Imp"}));
        EXPECT_EQ(bankNames(), (std::vector<std::string>{"Bank0", "Imp"}));
    }
}

// The first start is ended at each step it takes on the disk in turn (the
// record and the bank's publishing among them); three starts follow.
TEST_F(AutoloadRecordKept, AKillAtAnyStepOfAStartNeverImportsTheFileTwice) {
    int killAt = 1;
    // Ends at the first killAt that the start never reaches. If a start took 30 steps, killAt 31
    // would let it finish with status 0 and 30 kill points would be recorded.
    for (; killAt < 500; ++killAt) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt));
        putImp();
        test::ActorProcess first({[this, killAt] {
            // Installed inside the child, so the steps are counted from zero for each start and
            // the later starts in this process are not disturbed.
            const ScopedFileFault kill([killAt, steps = 0](FileOperation, std::string_view) mutable {
                // _exit skips destructors and buffered output, much as a kill would, and 77 tells
                // this end from a crash. The hook runs before the operation, so step killAt itself
                // is not carried out.
                if (++steps == killAt) ::_exit(77);
                return false;
            });
            return static_cast<bool>(create());
        }});
        first.step();
        const int status = first.finish();
        ASSERT_TRUE(status == 77 || status == 0) << status;
        for (int start = 0; start < 3; ++start) {
            const std::vector<std::string> names = bankNames();
            // After a kill the bank may be absent, but there may never be two; only the
            // undisturbed start below has to deliver it.
            EXPECT_LE(impBanks(names), 1) << ::testing::PrintToString(names);
        }
        if (status == 0) {
            EXPECT_EQ(bankNames(), (std::vector<std::string>{"Bank0", "Imp"}));
            break;
        }
    }
    EXPECT_LT(killAt, 500) << "the start never ended";
    RecordProperty("kill_points", killAt - 1);
}

}  // namespace
}  // namespace ostinar
