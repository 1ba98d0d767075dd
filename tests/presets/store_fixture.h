#pragma once

// A library on the disk of a private data folder, and the store made over
// it, with a listener that records what it is told.

#include "library_fixture.h"
#include "presets/preset_store.h"
#include "presets/preset_tree_listener.h"

#include <memory>
#include <string>
#include <vector>

namespace ostinar::test {

class RecordingListener : public PresetTreeListener {
public:
    void banksChanged() override { calls.push_back("banks"); }
    void subBanksChanged() override { calls.push_back("subBanks"); }
    void presetsChanged() override { calls.push_back("presets"); }
    std::vector<std::string> calls;
};

class StoreTest : public LibraryFolderTest {
protected:
    StoreTest() { std::filesystem::create_directories(dataPath() / "save"); }

    // save/P<b> with its name file (the name, " FACTORY" for a factory bank)
    // and one sub-bank "Main" holding the presets.
    void putBank(int b, const std::string& nameFileText, const std::vector<std::string>& presets = {"p"}) {
        const std::string folder = "P" + std::to_string(b);
        putLibraryFile(folder + "/NomPreset", nameFileText);
        putSubBank(folder, 0, "Main", presets);
    }
    std::unique_ptr<PresetStore> makeStore() { return std::make_unique<PresetStore>(settings_); }
    static std::vector<std::string> bankNames(const PresetStore& store) {
        std::vector<std::string> names;
        for (int b = 0; b < store.bankCount(); ++b) names.push_back(store.bankName(b));
        return names;
    }
    void putMarker(const std::string& name) { putFile("Ostinar/" + name, ""); }
    bool hasDataFile(const std::string& name) const { return std::filesystem::exists(dataPath() / name); }
};

}  // namespace ostinar::test
