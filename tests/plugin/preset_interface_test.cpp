// Each instance's view of the shared library: the selection found again by
// name after every change (by this instance, by another one, on another
// thread), renames that save, deletions that select only what exists, name
// tests, and bank files exported and imported again with their sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "preset_fixture.h"
#include "presets/file_io.h"
#include "presets/library_paths.h"
#include "presets/preset_store.h"

namespace ostinar {
namespace {

// The plug-in object with its selection and save calls counted.
class CountingOstinar : public COstinar {
public:
    using COstinar::COstinar;
    int selectPreset(int bank, int subBank, int preset) override {
        selects.push_back({bank, subBank, preset});
        return COstinar::selectPreset(bank, subBank, preset);
    }
    int32_t saveCurrentPreset() override {
        ++saves;
        return COstinar::saveCurrentPreset();
    }
    void whileHoldingState(const std::function<void()>& work) {
        StateGuard state(*this);
        work();
    }
    void whileReadingState(const std::function<void()>& work) {
        StateGuard state(*this, StateGuard::Access::Read);
        work();
    }
    // The selection as it stands, not found again first.
    int presetIndexAsItStands() const { return position.presetIndex; }
    std::string currentPreset() {
        return presetNameOf(currentBankIndex(), currentSubBankIndex(), currentPresetIndex());
    }
    std::string currentBank() { return bankNameOf(currentBankIndex()); }
    // The interface's import (the autoloader's answers only yes or no).
    int importFile(CCPFileIO* file) { return VstInstPresetInterface::importBank(file); }
    std::vector<std::vector<int>> selects;
    int saves = 0;
};

class PresetInterface : public test::FixturePresets {
protected:
    using Counted = std::unique_ptr<CountingOstinar, Deleter>;

    Counted make() {
        Vst2HostCallback::CreationScope scope(host);
        Counted plugin(new CountingOstinar(&Vst2HostCallback::callback));
        plugin->selects.clear();
        plugin->saves = 0;
        return plugin;
    }
    // Presets named as given, each holding the default patch.
    void writeNamedLibrary(const std::vector<BankSpec>& banks) { writeLibrary(banks); }

    // Bank0 (Sub0: p0, p1; Sub1: p0) and Bank1 (Sub0: p0) laid anew, and an
    // instance playing Bank0/Sub0/p0 with its sound changed (marker 0.9),
    // its saves counted from here; null when the preset did not load.
    Counted playingAChangedSound() {
        std::filesystem::remove_all(dataFolder());
        writeFixtureLibrary({{2, 1}, {1}});
        Counted plugin = make();
        if (plugin->selectPreset(0, 0, 0) != 0) return nullptr;
        plugin->saves = 0;
        plugin->setParameter(test::kMarkerId, 0.9f);
        return plugin;
    }
    static std::string readBytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> bankNames(COstinar& plugin) {
        std::vector<std::string> names;
        for (int b = 0; b < plugin.bankCountWithAll(); ++b) names.push_back(plugin.bankNameOf(b));
        return names;
    }
    std::unique_ptr<CCPFileIO> openFile(const std::filesystem::path& path, const char* mode) {
        auto file = createFileIO(&settings);
        EXPECT_EQ(file->openAbsolute(path.c_str(), mode), 0) << path;
        return file;
    }
    PresetStoreSettings settings{"Ostinar", "ZORM"};
};

TEST_F(PresetInterface, DeletingAnotherBankKeepsTheCurrentOneByName) {
    writeNamedLibrary({{"Bass", {{"Sub", {"One"}}}}, {"Keys", {{"Sub", {"Two"}}}}});
    Counted plugin = make();
    ASSERT_EQ(plugin->selectPreset(1, 0, 0), 0);
    plugin->selects.clear();
    EXPECT_EQ(plugin->deleteBank(0), 0);
    EXPECT_EQ(plugin->currentBankIndex(), 0);
    EXPECT_EQ(plugin->currentBank(), "Keys");
    EXPECT_TRUE(plugin->selects.empty());
    EXPECT_EQ(bankNames(*plugin), (std::vector<std::string>{"Keys", "All"}));
}

TEST_F(PresetInterface, DeletingTheCurrentEntrySelectsTheFirstOfItsListOnce) {
    struct Case {
        const char* label;
        std::function<int(CountingOstinar&)> remove;
        std::vector<std::vector<int>> selects;
        std::string presetAfter;
    };
    const Case cases[] = {
        {"bank", [](CountingOstinar& p) { return p.deleteBank(1); }, {{0, 0, 0}}, "b0s0p0"},
        {"sub-bank", [](CountingOstinar& p) { return p.deleteSubBank(1, 1); }, {}, "b1s0p0"},
        {"preset", [](CountingOstinar& p) { return p.deletePreset(1, 1, 1); }, {}, "b1s1p0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(dataFolder());
        writeFixtureLibrary({{1}, {1, 2}});
        Counted plugin = make();
        ASSERT_EQ(plugin->selectPreset(1, 1, 1), 0);
        plugin->selects.clear();
        EXPECT_EQ(c.remove(*plugin), 0);
        EXPECT_EQ(plugin->selects, c.selects);
        EXPECT_EQ(plugin->currentPreset(), c.presetAfter);
        // The sound follows the selection.
        const int b = plugin->currentBankIndex(), s = plugin->currentSubBankIndex();
        EXPECT_EQ(plugin->getParameter(test::kMarkerId), marker(b, s, plugin->currentPresetIndex()));
    }
}

TEST_F(PresetInterface, DeletingTheLastEntryLoadsNothing) {
    struct Case {
        const char* label;
        std::function<int(CountingOstinar&)> remove;
        int banksAfter;
    };
    const Case cases[] = {
        {"the only bank", [](CountingOstinar& p) { return p.deleteBank(0); }, 1},
        {"the only sub-bank", [](CountingOstinar& p) { return p.deleteSubBank(0, 0); }, 2},
        {"the only preset", [](CountingOstinar& p) { return p.deletePreset(0, 0, 0); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(dataFolder());
        writeFixtureLibrary({{1}});
        Counted plugin = make();
        const ProgramRecord before = plugin->programRecord();
        EXPECT_EQ(c.remove(*plugin), 0);
        EXPECT_TRUE(plugin->selects.empty());
        EXPECT_EQ(plugin->bankCountWithAll(), c.banksAfter);
        EXPECT_EQ(plugin->getParameter(test::kMarkerId), before.value(test::kMarkerId));
        EXPECT_GE(plugin->currentBankIndex(), 0);
        EXPECT_GE(plugin->currentSubBankIndex(), 0);
        EXPECT_GE(plugin->currentPresetIndex(), 0);
    }
}

TEST_F(PresetInterface, NamesAndWritableBanksAsTheToolbarAsks) {
    writeNamedLibrary({{"Factory FACTORY", {{"Basics", {"Warm"}}}}, {"Mine", {{"Leads", {"Lead"}}}}});
    Counted plugin = make();
    const int all = plugin->bankCountWithAll() - 1;
    struct Case {
        int bank;
        std::string name;
        bool writable;
    };
    const Case cases[] = {{0, "Factory", false},
                          {1, "Mine", true},
                          {all, "All", false},
                          {all + 1, "Error", false},
                          {-1, "Error", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bank);
        EXPECT_EQ(plugin->bankNameOf(c.bank), c.name);
        EXPECT_EQ(plugin->isBankWritable(c.bank), c.writable);
    }
    EXPECT_TRUE(plugin->isBankNameTaken("Mine"));
    EXPECT_FALSE(plugin->isBankNameTaken("All"));
    EXPECT_FALSE(plugin->isBankNameTaken(nullptr));
    EXPECT_TRUE(plugin->isSubBankNameTaken("Leads", 1));
    EXPECT_TRUE(plugin->isSubBankNameTaken("Leads", all));
    EXPECT_FALSE(plugin->isSubBankNameTaken("Leads", 0));
    EXPECT_FALSE(plugin->isSubBankNameTaken("Leads", all + 1));
    EXPECT_TRUE(plugin->isPresetNameTaken("Warm", 0, 0));
    EXPECT_FALSE(plugin->isPresetNameTaken("Warm", 1, 0));
    EXPECT_FALSE(plugin->isPresetNameTaken("Warm", 0, 5));
    EXPECT_EQ(plugin->subBankNameOf(all, 1), "Leads");
    EXPECT_EQ(plugin->presetCountOf(1, 3), -1);
}

TEST_F(PresetInterface, RenamingTheCurrentPresetSavesItOnceUnderTheNewName) {
    writeFixtureLibrary({{2}});
    Counted plugin = make();
    plugin->setParameter(test::kMarkerId, 0.5f);
    EXPECT_EQ(plugin->renamePreset("Lead2", 0, 0, 0).renamed, 0);
    EXPECT_EQ(plugin->saves, 1);
    EXPECT_EQ(plugin->currentPreset(), "Lead2");
    EXPECT_EQ(readBytes(dataFolder() / "save" / "P0" / "B0" / "I0" / "NomInstrument"),
              std::string("Lead2", 6));
    ASSERT_EQ(plugin->selectPresetIndex(1), 0);
    ASSERT_EQ(plugin->selectPresetIndex(0), 0);
    EXPECT_EQ(plugin->currentPreset(), "Lead2");
    EXPECT_FLOAT_EQ(plugin->getParameter(test::kMarkerId), 0.5f);

    // A name the name texts cannot hold changes nothing and saves nothing.
    const std::string tooLong(kPresetNameBufferSize, 'x');
    EXPECT_EQ(plugin->renameBank(tooLong.c_str(), 0).renamed, VstInstPresetInterface::kPresetNameTooLong);
    EXPECT_EQ(plugin->saves, 1);
    EXPECT_EQ(plugin->bankNameOf(0), "Bank0");
}

TEST_F(PresetInterface, RenamedBankAndSubBankBecomeCurrentAndTheSoundIsSaved) {
    writeFixtureLibrary({{1}, {1}});
    Counted plugin = make();
    ASSERT_EQ(plugin->selectPreset(1, 0, 0), 0);
    plugin->saves = 0;
    plugin->setParameter(test::kMarkerId, 0.25f);
    EXPECT_EQ(plugin->renameBank("Aardvark", 1).renamed, 0);
    EXPECT_EQ(plugin->currentBank(), "Aardvark");
    EXPECT_EQ(plugin->currentBankIndex(), 0) << "the banks stay in name order";
    EXPECT_EQ(plugin->renameSubBank("Velvet", 0, 0).renamed, 0);
    EXPECT_EQ(plugin->subBankNameOf(plugin->currentBankIndex(), plugin->currentSubBankIndex()), "Velvet");
    EXPECT_EQ(plugin->saves, 2);
    Counted other = make();
    ASSERT_EQ(other->selectPreset(0, 0, 0), 0);
    EXPECT_FLOAT_EQ(other->getParameter(test::kMarkerId), 0.25f);
}

TEST_F(PresetInterface, RenamingAnEntryThatIsNotCurrentRenamesOnlyItAndWritesNoSoundIntoIt) {
    // Bank0 (Sub0: p0, p1; Sub1: p0) and Bank1 (Sub0: p0); Bank0/Sub0/p0 is current.
    struct Case {
        const char* what;
        std::function<int(CountingOstinar&)> rename;
        std::vector<std::string> renamed;  // its bank, sub-bank and preset names after it
        std::vector<int> fixture;          // its place in the fixture: whose sound it holds
    };
    const std::vector<Case> cases = {
        {"another bank",
         [](CountingOstinar& p) { return p.renameBank("Aardvark", 1).renamed; },
         {"Aardvark", "Sub0", "b1s0p0"},
         {1, 0, 0}},
        {"another sub-bank of the current bank",
         [](CountingOstinar& p) { return p.renameSubBank("Aaa", 0, 1).renamed; },
         {"Bank0", "Aaa", "b0s1p0"},
         {0, 1, 0}},
        {"another preset of the current sub-bank",
         [](CountingOstinar& p) { return p.renamePreset("Zed", 0, 0, 1).renamed; },
         {"Bank0", "Sub0", "Zed"},
         {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Counted plugin = playingAChangedSound();
        ASSERT_TRUE(plugin);
        EXPECT_EQ(c.rename(*plugin), 0);
        EXPECT_EQ(plugin->saves, 0);
        EXPECT_EQ(plugin->currentBank(), "Bank0");
        EXPECT_EQ(plugin->currentPreset(), "b0s0p0");
        EXPECT_EQ(plugin->getParameter(test::kMarkerId), 0.9f) << "the sound that plays stays";
        plugin.reset();
        // The renamed entry keeps its own sound, and the current one was not saved.
        EXPECT_FLOAT_EQ(markerOf(c.renamed[0], c.renamed[1], c.renamed[2]),
                        marker(c.fixture[0], c.fixture[1], c.fixture[2]));
        EXPECT_FLOAT_EQ(markerOf("Bank0", "Sub0", "b0s0p0"), marker(0, 0, 0));
    }
}

// The save behind a rename of the current entry meets a disk that refuses
// the sound's file: the rename stands and says so, the save's refusal is
// told apart, and the entry keeps the sound it had.
TEST_F(PresetInterface, ARefusedSaveBehindARenameOfTheCurrentEntryLeavesTheRenameStanding) {
    struct Case {
        const char* what;
        std::function<RenameResult(CountingOstinar&)> rename;
        std::vector<std::string> renamed;  // the current bank, sub-bank and preset names after it
    };
    const std::vector<Case> cases = {
        {"the current bank",
         [](CountingOstinar& p) { return p.renameBank("Aardvark", 0); },
         {"Aardvark", "Sub0", "b0s0p0"}},
        {"the current sub-bank",
         [](CountingOstinar& p) { return p.renameSubBank("Zed", 0, 0); },
         {"Bank0", "Zed", "b0s0p0"}},
        {"the current preset",
         [](CountingOstinar& p) { return p.renamePreset("Lead2", 0, 0, 0); },
         {"Bank0", "Sub0", "Lead2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Counted plugin = playingAChangedSound();
        ASSERT_TRUE(plugin);
        RenameResult result;
        {
            const ScopedFileFault refusal([](FileOperation operation, std::string_view path) {
                return (operation == FileOperation::WriteFile || operation == FileOperation::ReplaceFile) &&
                       path.ends_with(kPresetParameterFileName);
            });
            result = c.rename(*plugin);
        }
        EXPECT_EQ(result.renamed, 0);
        EXPECT_TRUE(result.saveRefused());
        EXPECT_EQ(plugin->saves, 1);
        EXPECT_EQ(plugin->heldNames(),
                  (std::array<std::string, 3>{c.renamed[0], c.renamed[1], c.renamed[2]}));
        EXPECT_EQ(plugin->getParameter(test::kMarkerId), 0.9f) << "the sound that plays stays";
        plugin.reset();
        EXPECT_FLOAT_EQ(markerOf(c.renamed[0], c.renamed[1], c.renamed[2]), marker(0, 0, 0))
            << "the renamed entry keeps the sound it had";
    }
}

TEST_F(PresetInterface, ExportWithoutAFileAnswersOneAndWritesNothing) {
    writeFixtureLibrary({{1}});
    Counted plugin = make();
    std::vector<std::filesystem::path> before;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        before.push_back(entry.path());
    EXPECT_EQ(plugin->exportPreset(nullptr), 1);
    EXPECT_EQ(plugin->exportSubBank(nullptr), 1);
    EXPECT_EQ(plugin->exportBank(nullptr), 1);
    EXPECT_EQ(plugin->importFile(nullptr), kFileOpFailed);
    std::vector<std::filesystem::path> after;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        after.push_back(entry.path());
    EXPECT_EQ(before, after);
}

TEST_F(PresetInterface, ImportGivesTheFirstFreeNameAndItsFolderCarriesIt) {
    writeNamedLibrary({{"Pads", {{"Sub", {"One"}}}}, {"Pads0", {{"Sub", {"Two"}}}}});
    Counted plugin = make();
    const std::filesystem::path file = root / "Pads.kvb";
    writeFile(file, test::oneSoundBankFile("Pads"));
    EXPECT_EQ(plugin->importFile(openFile(file, "rb").get()), 0);
    EXPECT_EQ(bankNames(*plugin), (std::vector<std::string>{"Pads", "Pads0", "Pads1", "All"}));
    EXPECT_EQ(readBytes(dataFolder() / "save" / "P2" / "NomPreset"), std::string("Pads1", 6));
    // The selection stays where it was.
    EXPECT_EQ(plugin->currentBank(), "Pads");
}

// A folder the list lacks (written behind the store's back) makes the
// import's folder differ from the list's end: the name goes to the folder
// the import wrote, and the stranger's name file stays as it was. The
// stranger's folder blocks the renumbering, so the store lists the banks as
// the disk holds them.
TEST_F(PresetInterface, ImportNamesTheFolderItWroteWhenTheDiskHoldsMoreThanTheList) {
    writeNamedLibrary({{"Pads", {{"Sub", {"One"}}}}});
    Counted plugin = make();
    writeFile(dataFolder() / "save" / "P1" / "NomPreset", "Stray");
    const std::filesystem::path file = root / "Pads.kvb";
    writeFile(file, test::oneSoundBankFile("Pads"));
    EXPECT_EQ(plugin->importFile(openFile(file, "rb").get()), 0);
    const std::vector<std::string> listed = bankNames(*plugin);
    EXPECT_EQ(listed, (std::vector<std::string>{"Pads", "Stray", "Pads0", "All"}));
    std::vector<std::string> nameFiles;
    for (int n = 0; n < 3; ++n)
        nameFiles.push_back(readBytes(dataFolder() / "save" / ("P" + std::to_string(n)) / "NomPreset"));
    EXPECT_EQ(std::count(nameFiles.begin(), nameFiles.end(), "Stray"), 1);
    EXPECT_EQ(std::count(nameFiles.begin(), nameFiles.end(), std::string("Pads0", 6)), 1);
    ASSERT_EQ(plugin->selectPreset(2, 0, 0), 0);
    EXPECT_FLOAT_EQ(plugin->getParameter(test::kMarkerId), 0.77f);
}

TEST_F(PresetInterface, ImportBesideAFactoryBankKeepsFoldersInBankOrder) {
    writeNamedLibrary({{"Zeta", {{"Sub", {"Mine"}}}}, {"Factory FACTORY", {{"Basics", {"Warm"}}}}});
    Counted plugin = make();
    const int zeta = plugin->bankNameOf(0) == "Zeta" ? 0 : 1;
    ASSERT_EQ(plugin->selectPreset(zeta, 0, 0), 0);
    ASSERT_EQ(plugin->currentBank(), "Zeta");
    const std::filesystem::path file = root / "Alpha.kvb";
    writeFile(file, test::oneSoundBankFile("Alpha"));
    EXPECT_EQ(plugin->importFile(openFile(file, "rb").get()), 0);
    // Factory banks first, then user banks by name; folder n holds bank n.
    EXPECT_EQ(bankNames(*plugin), (std::vector<std::string>{"Factory", "Alpha", "Zeta", "All"}));
    EXPECT_EQ(readBytes(dataFolder() / "save" / "P0" / "NomPreset").rfind("Factory FACTORY", 0), 0u);
    EXPECT_EQ(readBytes(dataFolder() / "save" / "P1" / "NomPreset"), std::string("Alpha", 6));
    EXPECT_EQ(readBytes(dataFolder() / "save" / "P2" / "NomPreset").rfind("Zeta", 0), 0u);
    EXPECT_EQ(plugin->currentBank(), "Zeta");
    EXPECT_EQ(plugin->currentBankIndex(), 2);
}

// Two instances importing the same bank file at the same moment: each bank
// gets its folder and a name of its own, and each folder's name file
// carries its bank's name.
TEST_F(PresetInterface, ImportsAtTheSameTimeGetNamesAndFoldersOfTheirOwn) {
    writeNamedLibrary({{"Zeta", {{"Sub", {"One"}}}}});
    Counted left = make();
    Counted right = make();
    const std::filesystem::path file = root / "Pads.kvb";
    writeFile(file, test::oneSoundBankFile("Pads"));
    constexpr int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) {
        auto leftFile = openFile(file, "rb");
        auto rightFile = openFile(file, "rb");
        std::atomic<bool> go{false};
        int leftResult = -1, rightResult = -1;
        std::thread other([&] {
            while (!go.load()) std::this_thread::yield();
            rightResult = right->importFile(rightFile.get());
        });
        go.store(true);
        leftResult = left->importFile(leftFile.get());
        other.join();
        EXPECT_EQ(leftResult, 0) << round;
        EXPECT_EQ(rightResult, 0) << round;
    }
    std::vector<std::string> names = bankNames(*left);
    ASSERT_EQ(names.size(), std::size_t(2 * kRounds + 2));
    EXPECT_EQ(names, bankNames(*right));
    names.pop_back();  // "All"
    std::vector<std::string> written;
    for (std::size_t n = 0; n < names.size(); ++n) {
        std::string text = readBytes(dataFolder() / "save" / ("P" + std::to_string(n)) / "NomPreset");
        written.push_back(text.substr(0, text.find('\0')));
    }
    std::sort(names.begin(), names.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "two banks share a name";
    EXPECT_EQ(written, names);
}

TEST_F(PresetInterface, ADamagedBankFileImportsNothingAndSaysSo) {
    writeFixtureLibrary({{1}});
    Counted plugin = make();
    const std::string whole = test::oneSoundBankFile("Cut");
    const std::filesystem::path file = root / "Cut.kvb";
    for (std::size_t cut : {std::size_t(0), std::size_t(10), whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        writeFile(file, whole.substr(0, cut));
        EXPECT_LT(plugin->importFile(openFile(file, "rb").get()), 0);
        EXPECT_EQ(plugin->bankCountWithAll(), 2);
        EXPECT_FALSE(std::filesystem::exists(dataFolder() / "save" / "P1"));
    }
}

// Exported and imported again, each kind of bank file brings back the sound
// of the preset it was made from.
TEST_F(PresetInterface, ExportedBankFilesImportWithTheirSound) {
    writeFixtureLibrary({{2, 3}}, [](ProgramRecord& record) {
        record.setValue(23, 0.987654321f);  // a scrambled value
        record.setValue(573, 5.0f);         // a cable
    });
    Counted plugin = make();
    ASSERT_EQ(plugin->selectPreset(0, 1, 2), 0);
    const ProgramRecord original = plugin->programRecord();
    struct Case {
        const char* file;
        std::function<int(CountingOstinar&, CCPFileIO*)> exportTo;
        int subBank;
        int preset;
    };
    const Case cases[] = {
        {"bank.kvb", [](CountingOstinar& p, CCPFileIO* f) { return p.exportBank(f); }, 1, 2},
        {"sub.kvb", [](CountingOstinar& p, CCPFileIO* f) { return p.exportSubBank(f); }, 0, 2},
        {"preset.kvb", [](CountingOstinar& p, CCPFileIO* f) { return p.exportPreset(f); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(plugin->selectPreset(0, 1, 2), 0);
        const std::filesystem::path path = root / c.file;
        {
            auto out = openFile(path, "wb");
            ASSERT_EQ(c.exportTo(*plugin, out.get()), 0);
            ASSERT_EQ(out->close(), 0);
        }
        ASSERT_EQ(plugin->importFile(openFile(path, "rb").get()), 0);
        const int bank = plugin->bankCountWithAll() - 2;  // "Bank00", "Bank01", ... sort last
        ASSERT_EQ(plugin->selectPreset(bank, c.subBank, c.preset), 0);
        for (ParameterId id = 0; id < kStoredParameterCount; ++id) {
            if (id >= kBankSelector && id <= kPresetSelector) continue;
            EXPECT_NEAR(plugin->getParameter(id), original.value(id),
                        std::fabs(original.value(id)) * 1e-6f + 1e-30f)
                << id;
        }
        EXPECT_EQ(plugin->getInputConnection(ParameterApplier::cableParameterToInputJack(573)), 5);
    }
}

TEST_F(PresetInterface, AMergedBankPresetExportsFromItsRealPlaceAndNoMergedBankDoes) {
    writeFixtureLibrary({{1}, {1}});
    Counted plugin = make();
    ASSERT_EQ(plugin->selectPreset(2, 0, 1), 0);  // "All" / "Sub0" / bank 1's preset
    const std::filesystem::path path = root / "merged.kvb";
    EXPECT_EQ(plugin->exportBank(openFile(path, "wb").get()), 1);
    EXPECT_EQ(plugin->exportSubBank(openFile(path, "wb").get()), 1);
    {
        auto out = openFile(path, "wb");
        ASSERT_EQ(plugin->exportPreset(out.get()), 0);
        ASSERT_EQ(out->close(), 0);
    }
    ASSERT_EQ(plugin->importFile(openFile(path, "rb").get()), 0);
    ASSERT_EQ(plugin->selectPreset(2, 0, 0), 0);  // the import, "Bank10", after Bank0 and Bank1
    EXPECT_EQ(plugin->currentBank(), "Bank10");
    EXPECT_FLOAT_EQ(plugin->getParameter(test::kMarkerId), marker(1, 0, 0));
}

// Two instances of one process on one library: each keeps its own selection
// by name while the other changes the list, from any thread, also while it
// is busy with its own state.
TEST_F(PresetInterface, ASecondInstanceKeepsItsPresetByNameWhenTheListMoves) {
    writeNamedLibrary({{"Bank", {{"Sub", {"A", "B", "C", "Warm"}}}}});
    Counted first = make();
    Counted second = make();
    ASSERT_EQ(second->selectPreset(0, 0, 3), 0);
    ASSERT_EQ(second->currentPreset(), "Warm");

    std::string air = "Air";
    std::thread([&] { first->presetStore().addPreset(air, 0, 0); }).join();
    EXPECT_EQ(second->currentPresetIndex(), 4);
    EXPECT_EQ(second->currentPreset(), "Warm");

    // While the second instance holds its state, a change elsewhere neither
    // waits for it nor is lost.
    second->whileHoldingState([&] {
        std::string bass = "Bass";
        std::thread([&] { first->presetStore().addPreset(bass, 0, 0); }).join();
    });
    EXPECT_EQ(second->currentPresetIndex(), 5);
    EXPECT_EQ(second->currentPreset(), "Warm");
    EXPECT_EQ(first->presetCountOf(0, 0), 6);
}

// The host's program calls only read: after another instance moved the
// list they leave the selection to be found again by this instance's next
// writer, rather than search the library (tree lock, name strings) on what
// may be the audio thread.
TEST_F(PresetInterface, ProgramReadersLeaveAMovedSelectionToTheNextWriter) {
    writeNamedLibrary({{"Bank", {{"Sub", {"A", "B", "C", "Warm"}}}}});
    Counted first = make();
    Counted second = make();
    ASSERT_EQ(second->selectPreset(0, 0, 3), 0);

    second->whileReadingState([&] {
        std::string air = "Air";
        std::thread([&] { first->presetStore().addPreset(air, 0, 0); }).join();
    });
    EXPECT_EQ(second->presetIndexAsItStands(), 3);
    char name[kVstMaxProgNameLen + 1] = {};
    EXPECT_EQ(second->getProgram(), 0);
    second->getProgramName(name);
    EXPECT_TRUE(second->getProgramNameIndexed(0, 0, name));
    EXPECT_EQ(second->presetIndexAsItStands(), 3);

    second->whileHoldingState([] {});
    EXPECT_EQ(second->presetIndexAsItStands(), 4);
    EXPECT_EQ(second->currentPreset(), "Warm");
}

// Program changes keep loading through the store while another instance
// imports banks on its own thread (run under the thread sanitizer too).
TEST_F(PresetInterface, ProgramChangesDuringAnImport) {
    writeFixtureLibrary({{4}});
    Counted player = make();
    Counted importer = make();
    const std::filesystem::path file = root / "Pads.kvb";
    writeFile(file, test::oneSoundBankFile("Pads"));
    std::thread imports([&] {
        for (int i = 0; i < 8; ++i) importer->importFile(openFile(file, "rb").get());
    });
    player->resume();
    for (int i = 1; i <= 40; ++i) {
        const int preset = i % 4;
        test::sendProgramChange(*player, preset);
        EXPECT_EQ(player->getParameter(test::kMarkerId), marker(0, 0, preset)) << i;
    }
    imports.join();
    EXPECT_EQ(player->bankCountWithAll(), 10);
    EXPECT_EQ(player->currentBank(), "Bank0");
}

}  // namespace
}  // namespace ostinar
