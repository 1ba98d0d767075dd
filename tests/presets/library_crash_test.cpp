// Every change of the library, cut short at each step it takes on the disk:
// by a kill of the process (a forked child ends at step N) or by the disk
// refusing that one step. A fresh store then lists the library, and every
// entry with its parameter file's bytes is checked against the library as it
// was before the change and as the whole change leaves it: one of the two,
// nothing lost, nothing half made, no name twice, no temporary in sight.

#include "presets/bank.h"
#include "presets/file_io.h"
#include "presets/preset_store.h"
#include "store_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace ostinar {
namespace {

using test::readBytes;

// "bank/" for a bank, "bank/sub/" for a sub-bank, "bank/sub/preset" for a
// preset with its parameter file's bytes.
using Listing = std::map<std::string, std::string>;

constexpr int kKilledStatus = 77;

std::string parameterBytes(const PresetStore& store, int b, int s, int p) {
    std::unique_ptr<CCPFileIO> file = store.openPresetFileForRead(b, s, p);
    if (!file) return "<unreadable>";
    std::string bytes;
    char c = 0;
    while (file->read(&c, 1, 1) == 1) bytes.push_back(c);
    file->close();
    return bytes;
}

// The store's tree with the bytes it opens for each preset; names that stand
// twice at one level are added to twice.
Listing listingOf(const PresetStore& store, std::vector<std::string>& twice) {
    Listing listing;
    const auto add = [&](const std::string& key, const std::string& bytes) {
        if (!listing.emplace(key, bytes).second) twice.push_back(key);
    };
    for (int b = 0; b < store.bankCount(); ++b) {
        const std::string bank = store.bankName(b) + "/";
        add(bank, "");
        for (int s = 0; s < store.subBankCount(b); ++s) {
            const std::string subBank = bank + store.subBankName(b, s) + "/";
            add(subBank, "");
            for (int p = 0; p < store.presetCount(b, s); ++p)
                add(subBank + store.presetName(b, s, p), parameterBytes(store, b, s, p));
        }
    }
    return listing;
}

Listing without(Listing listing, const std::string& prefix) {
    for (auto it = listing.begin(); it != listing.end();)
        it = it->first.rfind(prefix, 0) == 0 ? listing.erase(it) : std::next(it);
    return listing;
}

Listing renamed(const Listing& listing, const std::string& from, const std::string& to) {
    Listing result = without(listing, from);
    for (const auto& [key, bytes] : listing)
        if (key.rfind(from, 0) == 0) result[to + key.substr(from.size())] = bytes;
    return result;
}

Listing with(Listing listing, const Listing& added) {
    for (const auto& [key, bytes] : added) listing[key] = bytes;
    return listing;
}

std::unique_ptr<Bank> bankToImport(const PresetStoreSettings* settings) {
    auto bank = std::make_unique<Bank>(settings);
    bank->setName("Imported");
    auto subBank = std::make_shared<SubBank>(settings);
    subBank->setName("Set");
    auto preset = std::make_shared<Preset>();
    preset->setName("one");
    PresetParameter volume;
    volume.setName("VOL");
    volume.setValue("5");
    preset->addParameter(volume);
    subBank->addPreset(std::move(preset), std::string(), 0, false);
    bank->addSubBank(std::move(subBank), std::string(), false);
    return bank;
}

int writeText(CCPFileIO& file, const std::string& text) { return file.write(text.data(), 1, text.size()); }

struct LibraryChange {
    const char* name;
    // Runs the change on the store; 0 or the failure it reports.
    std::function<int(PresetStore&)> run;
    // The library once the change is done, from the library before.
    std::function<Listing(const Listing&)> after;
};

const LibraryChange kChanges[] = {
    {"AddBankSortingLast",
     [](PresetStore& store) {
         std::string bank = "Delta", subBank = "S", preset = "p";
         return store.addBank(bank, subBank, preset);
     },
     [](const Listing& before) {
         return with(before, {{"Delta/", ""}, {"Delta/S/", ""}, {"Delta/S/p", ""}});
     }},
    {"AddBankSortingFirst",
     [](PresetStore& store) {
         std::string bank = "Aaa", subBank = "S", preset = "p";
         return store.addBank(bank, subBank, preset);
     },
     [](const Listing& before) {
         return with(before, {{"Aaa/", ""}, {"Aaa/S/", ""}, {"Aaa/S/p", ""}});
     }},
    {"AddSubBankSortingFirst",
     [](PresetStore& store) {
         std::string subBank = "Extra", preset = "p";
         return store.addSubBank(subBank, preset, 0);
     },
     [](const Listing& before) {
         return with(before, {{"Alpha/Extra/", ""}, {"Alpha/Extra/p", ""}});
     }},
    {"AddPresetBetweenOthers",
     [](PresetStore& store) {
         std::string preset = "aa";
         return store.addPreset(preset, 0, 0);
     },
     [](const Listing& before) {
         return with(before, {{"Alpha/Main/aa", ""}});
     }},
    {"AddPresetWithItsParameters",
     [](PresetStore& store) {
         std::string preset = "new";
         return store.addPreset(preset, 1, 0, [](CCPFileIO& file) { return writeText(file, "TAG new\n"); });
     },
     [](const Listing& before) {
         return with(before, {{"Beta/Main/new", "TAG new\n"}});
     }},
    {"RenamePresetSoItSortsLast", [](PresetStore& store) { return store.renamePreset("z", 0, 0, 0); },
     [](const Listing& before) { return renamed(before, "Alpha/Main/a", "Alpha/Main/z"); }},
    {"RenameSubBankSoItSortsLast", [](PresetStore& store) { return store.renameSubBank("Zed", 0, 0); },
     [](const Listing& before) { return renamed(before, "Alpha/Main/", "Alpha/Zed/"); }},
    {"RenameLastBankSoItSortsFirst", [](PresetStore& store) { return store.renameBank("Aaa", 2); },
     [](const Listing& before) { return renamed(before, "Gamma/", "Aaa/"); }},
    {"RemoveFirstBank", [](PresetStore& store) { return store.removeBank(0); },
     [](const Listing& before) { return without(before, "Alpha/"); }},
    {"RemoveFirstSubBank", [](PresetStore& store) { return store.removeSubBank(0, 0); },
     [](const Listing& before) { return without(before, "Alpha/Main/"); }},
    {"RemoveFirstOfThreePresets", [](PresetStore& store) { return store.removePreset(0, 0, 0); },
     [](const Listing& before) { return without(before, "Alpha/Main/a"); }},
    {"SaveOverAPreset",
     [](PresetStore& store) {
         std::unique_ptr<CCPFileIO> file = store.openPresetFileForWrite(1, 0, 0);
         if (!file) return int(kFileCannotOpen);
         const int written = writeText(*file, "TAG saved\n");
         const int closed = file->close();
         return written != kFileOk ? written : closed;
     },
     [](const Listing& before) {
         return with(before, {{"Beta/Main/e", "TAG saved\n"}});
     }},
    {"ImportABank",
     [](PresetStore& store) { return store.adoptImportedBank(bankToImport(&store.settings())); },
     [](const Listing& before) {
         return with(before, {{"Imported/", ""}, {"Imported/Set/", ""}, {"Imported/Set/one", "VOL 5\n"}});
     }},
    {"Repair", [](PresetStore& store) { return store.scanAndRepairRoot(); },
     [](const Listing& before) { return before; }},
};

void PrintTo(const LibraryChange& change, std::ostream* out) { *out << change.name; }

class LibraryCrashTest : public test::StoreTest, public ::testing::WithParamInterface<LibraryChange> {
protected:
    // Three banks; the first with two sub-banks, the first of those with
    // three presets, so every delete and re-sort moves later folders.
    void putLibrary() {
        std::filesystem::remove_all(dataPath());
        std::filesystem::create_directories(dataPath() / "save");
        putBank(0, "Alpha", {"a", "b", "c"});
        putSubBank("P0", 1, "Second", {"d"});
        putBank(1, "Beta", {"e", "f"});
        putBank(2, "Gamma", {"g"});
        // What the repair takes away; nothing the listing shows.
        putLibraryFile("P1/B0/I1/stray.txt", "x");
    }

    Listing freshListing() {
        std::vector<std::string> twice;
        const Listing listing = listingOf(*makeStore(), twice);
        EXPECT_THAT(twice, ::testing::IsEmpty()) << "names listed twice";
        return listing;
    }

    // Hidden work left in the data folder: temporaries and staging folders.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataPath())) {
            const std::string name = entry.path().filename().string();
            if (name.front() == '.' &&
                (name.find(".tmp") != std::string::npos || name.rfind(".import-", 0) == 0))
                found.push_back(std::filesystem::relative(entry.path(), dataPath()).string());
        }
        return found;
    }

    // Runs `work` in a child; returns the child's status: kKilledStatus when
    // a kill ended it, or 0 when it ran to its end.
    static int inChild(const std::function<void()>& work) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(60);
            work();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // While it lives, the killAt-th file step ends the process.
    static ScopedFileFault killAtStep(int killAt) {
        return ScopedFileFault([killAt, steps = 0](FileOperation, std::string_view) mutable {
            if (++steps == killAt) ::_exit(kKilledStatus);
            return false;
        });
    }

    // The change, in a child that opened its store before the steps count.
    int runInChild(int killAt) {
        return inChild([&] {
            auto store = makeStore();
            const ScopedFileFault kill = killAtStep(killAt);
            GetParam().run(*store);
        });
    }

    // The whole data folder, to lay the same disk down again.
    std::filesystem::path keepDisk(const std::string& name) const {
        const std::filesystem::path kept = dataPath().parent_path() / name;
        std::filesystem::remove_all(kept);
        std::filesystem::copy(dataPath(), kept, std::filesystem::copy_options::recursive);
        return kept;
    }
    void putDisk(const std::filesystem::path& kept) const {
        std::filesystem::remove_all(dataPath());
        std::filesystem::copy(kept, dataPath(), std::filesystem::copy_options::recursive);
    }
};

TEST_P(LibraryCrashTest, AKillAtAnyStepLeavesTheLibraryBeforeOrAfterTheChange) {
    putLibrary();
    const Listing before = freshListing();
    const Listing after = GetParam().after(before);
    int killAt = 1;
    for (; killAt < 500; ++killAt) {
        putLibrary();
        const int status = runInChild(killAt);
        ASSERT_TRUE(status == kKilledStatus || status == 0) << "step " << killAt << ": status " << status;
        const Listing listed = freshListing();
        EXPECT_TRUE(listed == before || listed == after) << "killed at step " << killAt << ", listed:\n"
                                                         << ::testing::PrintToString(listed);
        EXPECT_THAT(leftovers(), ::testing::IsEmpty()) << "killed at step " << killAt;
        // What a fresh process reads is what the next one reads too.
        EXPECT_EQ(freshListing(), listed) << "killed at step " << killAt;
        if (status == 0) {
            EXPECT_EQ(listed, after) << "the change run whole";
            break;
        }
    }
    EXPECT_LT(killAt, 500) << "the change never ended";
    RecordProperty("crash_points", killAt - 1);
}

// The next process to open the library puts right what the killed change
// left; killed in turn at any step of that, it leaves work the one after
// finishes, never a library that is neither before nor after the change.
TEST_P(LibraryCrashTest, AKillWhileAKilledChangeIsPutRightLeavesTheLibraryBeforeOrAfterIt) {
    putLibrary();
    const Listing before = freshListing();
    const Listing after = GetParam().after(before);
    int recoverySteps = 0;
    for (int killAt = 1; killAt < 500; ++killAt) {
        putLibrary();
        if (runInChild(killAt) == 0) break;
        const std::filesystem::path killed = keepDisk("killed-change");
        for (int recoveryKill = 1; recoveryKill < 500; ++recoveryKill) {
            putDisk(killed);
            const int status = inChild([&] {
                const ScopedFileFault kill = killAtStep(recoveryKill);
                makeStore();
            });
            ASSERT_TRUE(status == kKilledStatus || status == 0)
                << "change killed at step " << killAt << ", its recovery at " << recoveryKill;
            const Listing listed = freshListing();
            EXPECT_TRUE(listed == before || listed == after)
                << "change killed at step " << killAt << ", its recovery at step " << recoveryKill
                << ", listed:\n"
                << ::testing::PrintToString(listed);
            EXPECT_THAT(leftovers(), ::testing::IsEmpty())
                << "change killed at step " << killAt << ", its recovery at step " << recoveryKill;
            if (status == 0) break;
            ++recoverySteps;
        }
    }
    RecordProperty("recovery_kill_points", recoverySteps);
}

TEST_P(LibraryCrashTest, AStepTheDiskRefusesLeavesTheLibraryAsItWasAndIsReported) {
    putLibrary();
    const Listing before = freshListing();
    const Listing after = GetParam().after(before);
    int refusedAt = 1;
    for (; refusedAt < 500; ++refusedAt) {
        putLibrary();
        auto store = makeStore();
        int steps = 0;
        int result = 0;
        {
            const ScopedFileFault fault(
                [&](FileOperation, std::string_view) { return ++steps == refusedAt; });
            result = GetParam().run(*store);
        }
        std::vector<std::string> twice;
        const Listing live = listingOf(*store, twice);
        EXPECT_THAT(twice, ::testing::IsEmpty());
        store.reset();
        const Listing listed = freshListing();
        // A step that fails once the change is done (a withdrawn folder that
        // is not deleted yet) need not undo it; every other one is reported
        // and undone.
        if (result == 0)
            EXPECT_EQ(listed, after) << "step " << refusedAt << " refused, no failure reported";
        else
            EXPECT_EQ(listed, before) << "step " << refusedAt << " refused, failure " << result;
        EXPECT_EQ(live, listed) << "the store that met the failure lists what the disk holds, step "
                                << refusedAt;
        EXPECT_THAT(leftovers(), ::testing::IsEmpty()) << "step " << refusedAt << " refused";
        if (steps < refusedAt) break;
    }
    EXPECT_LT(refusedAt, 500) << "the change never ended";
}

INSTANTIATE_TEST_SUITE_P(EveryChange, LibraryCrashTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostinar
