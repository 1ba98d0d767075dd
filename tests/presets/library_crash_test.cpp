// Every change of the library, cut short at each step it takes on the disk:
// by a kill of the process (a forked child ends at step N) or by the disk
// refusing that one step. A fresh store then lists the library, and every
// entry with its parameter file's bytes is checked against the library as it
// was before the change and as the whole change leaves it: one of the two,
// nothing lost, nothing half made, no name twice, no temporary in sight.

#include "presets/bank.h"
#include "presets/file_io.h"
#include "presets/preset_store.h"
#include "presets/preset_store_scope.h"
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

std::unique_ptr<Bank> bankToImport(const PresetStoreSettings* settings, const char* name = "Imported") {
    auto bank = std::make_unique<Bank>(settings);
    bank->setName(name);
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

// The sound a new entry's first preset is made with, as the plug-in hands it over.
PresetFileWriter soundOf(const std::string& text) {
    return [text](CCPFileIO& file) { return writeText(file, text); };
}

const LibraryChange kChanges[] = {
    {"AddBankSortingLast",
     [](PresetStore& store) {
         std::string bank = "Delta", subBank = "S", preset = "p";
         return store.addBank(bank, subBank, preset, soundOf("TAG delta\n"));
     },
     [](const Listing& before) {
         return with(before, {{"Delta/", ""}, {"Delta/S/", ""}, {"Delta/S/p", "TAG delta\n"}});
     }},
    {"AddBankSortingFirst",
     [](PresetStore& store) {
         std::string bank = "Aaa", subBank = "S", preset = "p";
         return store.addBank(bank, subBank, preset, soundOf("TAG aaa\n"));
     },
     [](const Listing& before) {
         return with(before, {{"Aaa/", ""}, {"Aaa/S/", ""}, {"Aaa/S/p", "TAG aaa\n"}});
     }},
    {"AddBankWithoutASound",
     [](PresetStore& store) {
         std::string bank = "Aab", subBank = "S", preset = "p";
         return store.addBank(bank, subBank, preset);
     },
     [](const Listing& before) {
         return with(before, {{"Aab/", ""}, {"Aab/S/", ""}, {"Aab/S/p", ""}});
     }},
    {"AddSubBankSortingFirst",
     [](PresetStore& store) {
         std::string subBank = "Extra", preset = "p";
         return store.addSubBank(subBank, preset, 0, soundOf("TAG extra\n"));
     },
     [](const Listing& before) {
         return with(before, {{"Alpha/Extra/", ""}, {"Alpha/Extra/p", "TAG extra\n"}});
     }},
    {"AddSubBankSortingLast",
     [](PresetStore& store) {
         std::string subBank = "Zed", preset = "p";
         return store.addSubBank(subBank, preset, 0, soundOf("TAG zed\n"));
     },
     [](const Listing& before) {
         return with(before, {{"Alpha/Zed/", ""}, {"Alpha/Zed/p", "TAG zed\n"}});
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
    // The file's bank name is taken: the bank stands only under its own.
    {"ImportABankWhoseNameIsTaken",
     [](PresetStore& store) { return store.adoptImportedBank(bankToImport(&store.settings(), "Beta")); },
     [](const Listing& before) {
         return with(before, {{"Beta0/", ""}, {"Beta0/Set/", ""}, {"Beta0/Set/one", "VOL 5\n"}});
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
    int leftBefore = 0;
    int leftAfter = 0;
    for (; killAt < 500; ++killAt) {
        putLibrary();
        const int status = runInChild(killAt);
        ASSERT_TRUE(status == kKilledStatus || status == 0) << "step " << killAt << ": status " << status;
        const Listing listed = freshListing();
        if (status == kKilledStatus) {
            if (listed == before)
                ++leftBefore;
            else if (listed == after)
                ++leftAfter;
        }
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
    RecordProperty("crash_points_left_before", leftBefore);
    RecordProperty("crash_points_left_after", leftAfter);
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

// How the disk refuses: that one step, or from that step on every step of
// the kinds named (none named: every kind). A full disk refuses what takes
// room, a rename that needs a new directory block included, and the fsync of
// a file being saved (its ReplaceFile step: the sync and the rename over the
// old file); a disk gone bad or read-only refuses the deletes too.
struct Refusal {
    const char* name;
    bool lasting;
    std::vector<FileOperation> kinds;

    bool refuses(FileOperation operation) const {
        return kinds.empty() || std::find(kinds.begin(), kinds.end(), operation) != kinds.end();
    }
};

const Refusal kRefusals[] = {
    {"OneStep", false, {}},
    {"FullDisk",
     true,
     {FileOperation::CreateFolder, FileOperation::Rename, FileOperation::WriteFile,
      FileOperation::ReplaceFile}},
    {"EveryRename", true, {FileOperation::Rename, FileOperation::ReplaceFile}},
    {"EveryFsync", true, {FileOperation::ReplaceFile}},
    {"EveryStep", true, {}},
};

TEST_P(LibraryCrashTest, AStepTheDiskRefusesLeavesTheLibraryAsItWasAndIsReported) {
    putLibrary();
    const Listing before = freshListing();
    const Listing after = GetParam().after(before);
    for (const Refusal& refusal : kRefusals) {
        SCOPED_TRACE(refusal.name);
        int refusedAt = 1;
        int reportedBefore = 0;
        int doneAfter = 0;
        for (; refusedAt < 500; ++refusedAt) {
            putLibrary();
            auto store = makeStore();
            // Steps of the kinds refused, counted from the change's first.
            int steps = 0;
            int result = 0;
            {
                const ScopedFileFault fault([&](FileOperation operation, std::string_view) {
                    if (!refusal.refuses(operation)) return false;
                    ++steps;
                    return refusal.lasting ? steps >= refusedAt : steps == refusedAt;
                });
                result = GetParam().run(*store);
            }
            // A disk that keeps refusing may refuse undoing a renumbering too;
            // the store lists the library whole from its next hold on.
            if (refusal.lasting) {
                const PresetStore::LibraryHold hold(*store);
            }
            std::vector<std::string> twice;
            const Listing live = listingOf(*store, twice);
            EXPECT_THAT(twice, ::testing::IsEmpty());
            store.reset();
            const Listing listed = freshListing();
            // A failure reported leaves the library as it was; a change that
            // reports none is done whole.
            const bool refused = steps >= refusedAt;
            if (result == 0) {
                EXPECT_EQ(listed, after) << "step " << refusedAt << " refused, no failure reported";
                doneAfter += refused ? 1 : 0;
            } else {
                EXPECT_EQ(listed, before) << "step " << refusedAt << " refused, failure " << result;
                reportedBefore += refused ? 1 : 0;
            }
            EXPECT_EQ(live, listed) << "the store that met the failure lists what the disk holds, step "
                                    << refusedAt;
            // A disk that refuses deletes too keeps a bank import's hidden
            // folder, which goes once its process has ended (this one lives on).
            std::vector<std::string> left = leftovers();
            if (refusal.kinds.empty() && refusal.lasting)
                std::erase_if(left, [](const std::string& path) {
                    return path.rfind("save/.import-" + std::to_string(::getpid()) + "-", 0) == 0;
                });
            EXPECT_THAT(left, ::testing::IsEmpty()) << "step " << refusedAt << " refused";
            if (!refused) break;
        }
        EXPECT_LT(refusedAt, 500) << "the change never ended";
        const std::string key = std::string("refused_") + refusal.name;
        RecordProperty(key + "_points", refusedAt - 1);
        RecordProperty(key + "_reported_as_before", reportedBefore);
        RecordProperty(key + "_done_as_after", doneAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryChange, LibraryCrashTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostinar
