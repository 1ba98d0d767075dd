// Two processes with stores of their own on one library. Each knows only the
// tree it read at its start; the other changes the folders under it. Every
// interleaving must end with each preset where it was saved and every bank
// listed, for a fresh store as for the two.

#include "presets/file_io.h"
#include "presets/library_lock.h"
#include "presets/library_paths.h"
#include "presets/preset_store_scope.h"
#include "store_fixture.h"
#include "tests/support/process_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostinar {
namespace {

using ::testing::UnorderedElementsAreArray;

// What one process does, with the numbers its own tree shows it.
struct Action {
    // The kind decides which fields count: Save uses all three numbers and the text, AddBank the
    // text alone, RemoveBank the bank number alone. Fields a kind does not use keep 0 or an empty
    // text.
    enum class Kind { Save, AddBank, AddPreset, RenameBank, RenamePreset, RemoveBank, RemovePreset } kind;
    int bank = 0;
    int subBank = 0;
    int preset = 0;
    std::string text;  // the saved bytes, or the new name
};

// The numbers are those the actor's own tree shows when the step runs, which may be out of date on
// the disk by then.
Action save(int b, int s, int p, std::string bytes) {
    return {Action::Kind::Save, b, s, p, std::move(bytes)};
}
Action addBank(std::string name) { return {Action::Kind::AddBank, 0, 0, 0, std::move(name)}; }
Action addPreset(int b, int s, std::string name) {
    return {Action::Kind::AddPreset, b, s, 0, std::move(name)};
}
Action renameBank(int b, std::string name) { return {Action::Kind::RenameBank, b, 0, 0, std::move(name)}; }
Action renamePreset(int b, int s, int p, std::string name) {
    return {Action::Kind::RenamePreset, b, s, p, std::move(name)};
}
Action removeBank(int b) { return {Action::Kind::RemoveBank, b, 0, 0, {}}; }
Action removePreset(int b, int s, int p) { return {Action::Kind::RemovePreset, b, s, p, {}}; }

// A save as the plug-in makes it: the entry the process shows, held by its
// names, found again with the library held, then its file written.
bool savePreset(PresetStore& store, const Action& action) {
    // The names are copied before the library is held, while the numbers still mean what this
    // process shows. In the first row bank 0 is "Keys" here, though on the disk "Aaa" has already
    // pushed it to 1.
    const std::string bank = store.bankName(action.bank);
    const std::string subBank = store.subBankName(action.bank, action.subBank);
    const std::string preset = store.presetName(action.bank, action.subBank, action.preset);
    // Held until the function returns, so no other process can renumber folders between the lookup
    // and the write. The file is declared later and is therefore destroyed before the hold is let
    // go.
    const PresetStore::LibraryHold hold(store);
    const int b = store.indexOfBank(bank);
    int s = -1;
    for (int i = 0; i < store.subBankCount(b); ++i)
        if (store.subBankName(b, i) == subBank) s = i;
    int p = -1;
    for (int i = 0; i < store.presetCount(b, s); ++i)
        if (store.presetName(b, s, i) == preset) p = i;
    // p stays -1 when no preset matches the names, and the save fails without opening a file,
    // rather than writing into whatever now stands at the old number.
    if (p < 0) return false;
    std::unique_ptr<CCPFileIO> file = store.openPresetFileForWrite(b, s, p);
    // The checks run left to right: no file, then a failed write, then a failed close. The close
    // counts too, since a save is not done until it succeeds.
    return file && file->write(action.text.data(), 1, action.text.size()) == kFileOk &&
           file->close() == kFileOk;
}

bool perform(PresetStore& store, const Action& action) {
    // Local copies, because the store may change the names handed to the add calls. Comparing them
    // with the action's text afterwards fails the step if the entry was made under another name.
    std::string bank = action.text, subBank = "Main", preset = "A";
    switch (action.kind) {
        case Action::Kind::Save:
            return savePreset(store, action);
        case Action::Kind::AddBank:
            return store.addBank(bank, subBank, preset) == kFileOk && bank == action.text;
        case Action::Kind::AddPreset:
            preset = action.text;
            return store.addPreset(preset, action.bank, action.subBank) == kFileOk && preset == action.text;
        case Action::Kind::RenameBank:
            return store.renameBank(action.text, action.bank) == kFileOk;
        case Action::Kind::RenamePreset:
            return store.renamePreset(action.text, action.bank, action.subBank, action.preset) == kFileOk;
        case Action::Kind::RemoveBank:
            return store.removeBank(action.bank) == kFileOk;
        case Action::Kind::RemovePreset:
            return store.removePreset(action.bank, action.subBank, action.preset) == kFileOk;
    }
    // Reached by no listed kind, as each case returns; it gives the function a value on every
    // path.
    return false;
}

// An expected preset, found by its names because its numbers may have moved. Empty bytes mean the
// preset must exist with an empty parameter file.
struct SavedPreset {
    std::string bank, subBank, preset, bytes;
};

// One row of the test: the actions of both processes, the order they run in, and what a fresh
// store must find afterwards. The bank list must be complete, whereas the saved list names just
// the presets worth checking.
struct Interleaving {
    const char* what;
    // Each process makes its store first; then the steps in this order
    // ('A' or 'B' for one process's next action, '*' for both at once).
    std::vector<Action> a;
    std::vector<Action> b;
    // For each process, its letter and the stars together must number exactly its actions, since
    // the step taken after the order is used up is meant to be its release. "ABAB" fits two
    // actions each, and so does "**".
    std::string order;
    std::vector<std::string> banks;
    std::vector<SavedPreset> saved;
};

void PrintTo(const Interleaving& row, std::ostream* out) { *out << row.what; }

// Keys (Main: A, B) in P0 and Lead (Main: X) in P1 at every start.
const Interleaving kInterleavings[] = {
    {"a bank added before the other saves by its old numbers",
     {addBank("Aaa")},
     {save(0, 0, 0, "B saved Keys/A")},
     "AB",
     {"Aaa", "Keys", "Lead"},
     {{"Keys", "Main", "A", "B saved Keys/A"}, {"Aaa", "Main", "A", ""}}},
    {"a bank added before the other renames by its old number",
     {addBank("Aaa")},
     {renameBank(0, "Zed")},
     "AB",
     {"Aaa", "Lead", "Zed"},
     {{"Zed", "Main", "A", "TAG A\n"}, {"Aaa", "Main", "A", ""}}},
    {"a bank added before the other removes by its old number",
     {addBank("Aaa")},
     {removeBank(1)},
     "AB",
     {"Aaa", "Keys"},
     {{"Keys", "Main", "B", "TAG B\n"}}},
    {"a bank removed before the other saves into a later one",
     {removeBank(0)},
     {save(1, 0, 0, "B saved Lead/X")},
     "AB",
     {"Lead"},
     {{"Lead", "Main", "X", "B saved Lead/X"}}},
    {"a preset renamed past another before the other saves that one",
     {renamePreset(0, 0, 0, "Zz")},
     {save(0, 0, 1, "B saved Keys/B")},
     "AB",
     {"Keys", "Lead"},
     {{"Keys", "Main", "B", "B saved Keys/B"}, {"Keys", "Main", "Zz", "TAG A\n"}}},
    {"a preset removed before the other saves the one behind it",
     {removePreset(0, 0, 0)},
     {save(0, 0, 1, "B saved Keys/B")},
     "AB",
     {"Keys", "Lead"},
     {{"Keys", "Main", "B", "B saved Keys/B"}}},
    {"presets added to one sub-bank by both, one after the other",
     {addPreset(0, 0, "C"), save(0, 0, 0, "A saved Keys/A")},
     {addPreset(0, 0, "D"), save(0, 0, 1, "B saved Keys/B")},
     "ABAB",
     {"Keys", "Lead"},
     {{"Keys", "Main", "A", "A saved Keys/A"},
      {"Keys", "Main", "B", "B saved Keys/B"},
      {"Keys", "Main", "C", ""},
      {"Keys", "Main", "D", ""}}},
    {"saves and then new banks by both at the same moment",
     {save(0, 0, 1, "A saved Keys/B"), addBank("Aaa")},
     {save(1, 0, 0, "B saved Lead/X"), addBank("Mid")},
     "**",
     {"Aaa", "Keys", "Lead", "Mid"},
     {{"Keys", "Main", "B", "A saved Keys/B"}, {"Lead", "Main", "X", "B saved Lead/X"}}},
    {"one renames a bank by its old number after the other removed the bank before it",
     {renameBank(1, "Bass")},
     {removeBank(0)},
     "BA",
     {"Bass"},
     {{"Bass", "Main", "X", "TAG X\n"}}},
};

class LibraryProcesses : public test::StoreTest, public ::testing::WithParamInterface<Interleaving> {
protected:
    void SetUp() override {
        putBank(0, "Keys", {"A", "B"});
        putBank(1, "Lead", {"X"});
    }

    // The actor's store is made by its first step, when the parent says so.
    std::unique_ptr<test::ActorProcess> actor(const std::vector<Action>& actions) {
        // The slot is empty until the first step fills it in the actor's process. The steps share
        // it through copies of the outer pointer, so the store lives on from one step to the next.
        auto store = std::make_shared<std::unique_ptr<PresetStore>>();
        std::vector<test::ActorProcess::Step> steps;
        steps.push_back([this, store] {
            *store = makeStore();
            // Two banks prove that the actor read the starting library, before any change by the
            // other one.
            return (*store)->bankCount() == 2;
        });
        // The action is captured by value, so the step does not depend on the loop variable or the
        // row's vector.
        for (const Action& action : actions)
            steps.push_back([store, action] { return perform(**store, action); });
        // Released as a host quits: the cache written, the lock let go.
        steps.push_back([store] {
            store->reset();
            return true;
        });
        return std::make_unique<test::ActorProcess>(std::move(steps));
    }

    // Gives no value when the preset is missing or cannot be opened, which differs from an empty
    // string. A lost preset therefore fails even in rows that expect empty bytes, such as
    // "Aaa/Main/A".
    std::optional<std::string> savedBytes(PresetStore& store, const SavedPreset& saved) {
        const int b = store.indexOfBank(saved.bank);
        for (int s = 0; s < store.subBankCount(b); ++s) {
            if (store.subBankName(b, s) != saved.subBank) continue;
            for (int p = 0; p < store.presetCount(b, s); ++p) {
                if (store.presetName(b, s, p) != saved.preset) continue;
                auto file = store.openPresetFileForRead(b, s, p);
                if (!file) return std::nullopt;
                std::string bytes;
                char c = 0;
                while (file->read(&c, 1, 1) == 1) bytes += c;
                file->close();
                return bytes;
            }
        }
        return std::nullopt;
    }
};

// Each actor loads its tree, performs its actions in the row's order and releases its store. The
// outcome is judged by a store made after both have ended, which knows nothing but the disk.
TEST_P(LibraryProcesses, EveryPresetStaysWhereItWasSavedAndEveryBankIsListed) {
    const Interleaving& row = GetParam();
    auto a = actor(row.a);
    auto b = actor(row.b);
    // Both read the library before either changes it.
    ASSERT_TRUE(a->step());
    ASSERT_TRUE(b->step());
    for (char who : row.order) {
        if (who == '*') {
            // Both are started before either is waited for, so their actions can overlap; calling
            // step() on each would run them one after the other.
            a->start();
            b->start();
            EXPECT_TRUE(a->done());
            EXPECT_TRUE(b->done());
        } else {
            EXPECT_TRUE((who == 'A' ? a : b)->step()) << who;
        }
    }
    EXPECT_TRUE(a->step());
    EXPECT_TRUE(b->step());
    EXPECT_EQ(a->finish(), 0);
    EXPECT_EQ(b->finish(), 0);

    auto fresh = makeStore();
    // Compared without regard to order but with the exact count, so a lost bank and one listed
    // twice both fail. The same count gives the first folder number that must not exist: four
    // banks fill P0 to P3, so P4 must be absent.
    EXPECT_THAT(bankNames(*fresh), UnorderedElementsAreArray(row.banks));
    for (const SavedPreset& saved : row.saved)
        EXPECT_EQ(savedBytes(*fresh, saved), saved.bytes)
            << saved.bank << "/" << saved.subBank << "/" << saved.preset;
    // Nothing was hidden behind a gap or left out of the tree.
    EXPECT_FALSE(std::filesystem::exists(libraryPath("P" + std::to_string(row.banks.size()))));
}

INSTANTIATE_TEST_SUITE_P(TwoStores, LibraryProcesses, ::testing::ValuesIn(kInterleavings),
                         [](const ::testing::TestParamInfo<Interleaving>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // row's number stands in for its description, which has spaces.
                             return "Row" + std::to_string(info.index);
                         });

using LibraryStamp = test::StoreTest;

TEST_F(LibraryStamp, AStoreThatSawAnotherProcessChangeTheLibraryReloadsBeforeItActs) {
    putBank(0, "Keys", {"A"});
    auto mine = makeStore();
    test::RecordingListener listener;
    // Added before the other process acts, so the calls recorded below cover all that the change
    // caused.
    mine->addListener(&listener);
    test::ActorProcess other({[this] {
        auto store = makeStore();
        std::string bank = "Aaa", subBank = "S", preset = "P";
        return store->addBank(bank, subBank, preset) == kFileOk;
    }});
    ASSERT_TRUE(other.step());
    ASSERT_EQ(other.finish(), 0);
    EXPECT_EQ(mine->reloadCount(), 0) << "nothing is read while the store is idle";
    // The editor's idle poll sees the stamp move and reads the tree again.
    mine->pollForChanges();
    EXPECT_EQ(mine->reloadCount(), 1);
    // The new bank sorts first, so "Keys" has moved from number 0 to 1 in this store's tree.
    EXPECT_EQ(bankNames(*mine), (std::vector<std::string>{"Aaa", "Keys"}));
    EXPECT_THAT(listener.calls, ::testing::ElementsAre("banks", "subBanks", "presets"));
    mine->pollForChanges();
    EXPECT_EQ(mine->reloadCount(), 1) << "its own reload is not news";
    // The listener is declared after the store and destroyed before it, so it must not stay
    // registered.
    mine->removeListener(&listener);
}

TEST_F(LibraryStamp, TheLibraryIsHeldByOneProcessAtATimeAndADeadHolderLeavesItFree) {
    putBank(0, "Keys");
    auto holding = std::make_shared<std::unique_ptr<PresetStore::LibraryHold>>();
    auto store = std::make_shared<std::unique_ptr<PresetStore>>();
    test::ActorProcess holder({[this, store, holding] {
                                   *store = makeStore();
                                   *holding = std::make_unique<PresetStore::LibraryHold>(**store);
                                   // The hold outlives this step because the shared slot owns it;
                                   // a local one would be released here.
                                   return true;
                               },
                               [] {
                                   // Dies with the library held.
                                   ::_exit(3);
                                   // Never reached, as _exit does not return; it gives the lambda
                                   // the bool result a step has.
                                   return true;
                               }});
    ASSERT_TRUE(holder.step());
    LibraryLock other(dataPath() / kLibraryLockFileName);
    EXPECT_FALSE(other.tryLock()) << "held by the other process";
    holder.start();
    // The process ended in the middle of its step, so no success is reported. _exit runs no
    // destructors, so the lock comes free through the process's end and not through the hold's own
    // release.
    EXPECT_FALSE(holder.done());
    EXPECT_EQ(holder.finish(), 3);
    EXPECT_TRUE(other.tryLock());
    // Let go first, so that the store made next can take the library for its own change.
    other.unlock();
    auto mine = makeStore();
    std::string bank = "Aaa", subBank = "S", preset = "P";
    EXPECT_EQ(mine->addBank(bank, subBank, preset), kFileOk);
}

}  // namespace
}  // namespace ostinar
