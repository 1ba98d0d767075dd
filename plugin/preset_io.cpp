// Loading and saving the current preset: the bridge between the program record
// and the preset's parameter file in the library.
//
// A load opens the file first and changes nothing when it cannot: the notes,
// the record and the engine stay as they were, so the state a host saves is
// always the sound it hears. A save first makes sure the selected bank,
// sub-bank and preset exist (creating them by their current names), carries
// out a pending request for a new entry and writes the file of the preset's
// real location (through the merged "All" bank, the preset's own folder).

#include <string>

#include "plugin/ostinar.h"
#include "plugin/params/preset_file.h"
#include "plugin/selection_math.h"
#include "presets/file_io.h"

namespace ostinar {

namespace {

// A written file shows the patch as the engine has it connected.
class EngineCableConnections final : public CableConnections {
public:
    explicit EngineCableConnections(const SynthEngine& engine) : engine_(engine) {}
    int32_t connectedOutput(ParameterId cableId) const override {
        const int32_t input = ParameterApplier::cableParameterToInputJack(cableId);
        return input < 0 ? -1 : engine_.getInputConnection(input);
    }

private:
    const SynthEngine& engine_;
};

void copyName(char* dst, const std::string& src) {
    std::snprintf(dst, kPresetNameBufferSize, "%s", src.c_str());
}

}  // namespace

int32_t COstinar::loadCurrentPreset() {
    StateGuard state(stateLock);
    position.bankCount = bankCountWithAll();
    position.bankIndex = wrapIndex(position.bankIndex, position.bankCount);
    position.subBankCount = subBankCountOf(position.bankIndex);
    position.subBankIndex = wrapIndex(position.subBankIndex, position.subBankCount);
    position.presetCount = presetCountOf(position.bankIndex, position.subBankIndex);
    position.presetIndex = wrapIndex(position.presetIndex, position.presetCount);

    PresetLibrary* lib = presetLibrary();
    const std::string path =
        lib ? lib->presetFilePath(position.bankIndex, position.subBankIndex, position.presetIndex)
            : std::string();
    if (path.empty()) return 1;
    auto file = createFileIO(&storeSettings());
    if (file->open(path.c_str(), "r") != kFileOk) return 1;

    allNotesOff();
    PresetLoadOptions options;
    options.keepCurrentSound = keepCurrentSound != 0;
    options.clearRackSlot = [this](ParameterId id, float value) { setParameter(id, value); };
    loadOpenedPresetParameterFile(*file, programs[0], options);
    takeNamesFromLibrary();
    joinPresetPath();
    // The re-send drives the engine, the editor and the host, and asks the host
    // to refresh its display.
    setProgram(0);
    return 0;
}

void COstinar::refreshPositionCounts() {
    position.bankCount = bankCountWithAll();
    position.subBankCount = subBankCountOf(position.bankIndex);
    position.presetCount = presetCountOf(position.bankIndex, position.subBankIndex);
}

int32_t COstinar::saveCurrentPreset() {
    StateGuard state(stateLock);
    PresetLibrary* lib = presetLibrary();
    if (!lib) return 1;
    std::string bankName = std::string(readTextField(currentBankName, sizeof currentBankName));
    std::string subBankName = std::string(readTextField(currentSubBankName, sizeof currentSubBankName));
    std::string presetName = std::string(readTextField(currentPresetName, sizeof currentPresetName));

    const auto resolveBank = [&] { position.bankIndex = lib->findBank(bankName); };
    const auto resolveSubBank = [&] {
        position.subBankIndex = lib->findSubBank(position.bankIndex, subBankName);
    };
    const auto resolvePreset = [&] {
        position.presetIndex = lib->findPreset(position.bankIndex, position.subBankIndex, presetName);
    };
    // Through the merged bank a sub-bank or preset lives in its origin's bank;
    // the origin is looked up afresh for the position as it stands now.
    int originBank = -1, originSubBank = -1, originPreset = -1;
    const auto origin = [&] {
        return lib->mergedPresetOrigin(position.bankIndex, position.subBankIndex, position.presetIndex,
                                       originBank, originSubBank, originPreset);
    };
    const auto subBankOwner = [&] {
        if (origin()) return originBank;
        // A preset of the merged bank that is not yet there: its sub-bank's first
        // preset tells the bank (there is no other way into a real bank).
        int b = -1, s = -1, p = -1;
        if (lib->mergedPresetOrigin(position.bankIndex, position.subBankIndex, 0, b, s, p)) return b;
        return position.bankIndex;
    };
    const auto presetOwner = [&](int& bank, int& subBank) {
        int b = -1, s = -1, p = -1;
        if (lib->mergedPresetOrigin(position.bankIndex, position.subBankIndex, 0, b, s, p)) {
            bank = b;
            subBank = s;
        } else {
            bank = position.bankIndex;
            subBank = position.subBankIndex;
        }
    };
    const auto namesToStored = [&] {
        copyName(storedBankName, bankName);
        copyName(storedSubBankName, subBankName);
        copyName(storedPresetName, presetName);
    };

    // The selected entries, created from their names when the library lacks them.
    resolveBank();
    if (position.bankIndex < 0) {
        lib->addBank(bankName, subBankName, presetName);
        resolveBank();
        namesToStored();
    }
    resolveSubBank();
    if (position.subBankIndex < 0 && position.bankIndex >= 0) {
        lib->addSubBank(subBankOwner(), subBankName, presetName);
        resolveSubBank();
        namesToStored();
    }
    resolvePreset();
    if (position.presetIndex < 0 && position.subBankIndex >= 0) {
        int bank = -1, subBank = -1;
        presetOwner(bank, subBank);
        lib->addPreset(bank, subBank, presetName);
        resolvePreset();
        namesToStored();
    }
    bankName = std::string(readTextField(storedBankName, sizeof storedBankName));
    subBankName = std::string(readTextField(storedSubBankName, sizeof storedSubBankName));
    presetName = std::string(readTextField(storedPresetName, sizeof storedPresetName));

    // Pending requests for a new entry, in the order bank, sub-bank, preset.
    if (newBankRequest) {
        newBankRequest = 0;
        bankName.clear();
        subBankName.clear();
        presetName.clear();
        lib->addBank(bankName, subBankName, presetName);
        resolveBank();
        resolveSubBank();
        resolvePreset();
    }
    if (newSubBankRequest) {
        newSubBankRequest = 0;
        subBankName.clear();
        presetName.clear();
        lib->addSubBank(subBankOwner(), subBankName, presetName);
        resolveSubBank();
        resolvePreset();
    }
    if (newPresetRequest) {
        newPresetRequest = 0;
        presetName.clear();
        int bank = -1, subBank = -1;
        presetOwner(bank, subBank);
        lib->addPreset(bank, subBank, presetName);
        resolvePreset();
    }
    namesToStored();
    copyStoredNamesToCurrent();
    if (position.bankIndex < 0 || position.subBankIndex < 0 || position.presetIndex < 0) {
        // The library would not take the entry: nothing to write into.
        position.bankIndex = position.bankIndex < 0 ? 0 : position.bankIndex;
        position.subBankIndex = position.subBankIndex < 0 ? 0 : position.subBankIndex;
        position.presetIndex = position.presetIndex < 0 ? 0 : position.presetIndex;
        refreshPositionCounts();
        return 1;
    }

    // Renames of the real entries (the merged bank's own name is never written).
    const bool throughMergedBank = origin();
    if (!throughMergedBank) {
        lib->renameBank(position.bankIndex, bankName);
        lib->renameSubBank(position.bankIndex, position.subBankIndex, subBankName);
        lib->renamePreset(position.bankIndex, position.subBankIndex, position.presetIndex, presetName);
    }
    refreshPositionCounts();

    PresetFileHeader header;
    header.bankName = throughMergedBank ? lib->bankName(originBank) : bankName;
    header.subBankName = subBankName;
    header.presetName = presetName;
    const std::string path =
        lib->presetFilePath(position.bankIndex, position.subBankIndex, position.presetIndex);
    if (path.empty()) return 1;
    ProgramRecord snapshot{};
    copyRecord(programs[0], snapshot);
    auto file = createFileIO(&storeSettings());
    if (savePresetParameterFile(*file, path.c_str(), header, snapshot, EngineCableConnections(engine)) !=
        kFileOk) {
        return 1;
    }
    programs[0].setValue(kBankSelector, selectorValue(position.bankIndex, position.bankCount));
    programs[0].setValue(kSubBankSelector, selectorValue(position.subBankIndex, position.subBankCount));
    programs[0].setValue(kPresetSelector, selectorValue(position.presetIndex, position.presetCount));
    joinPresetPath();
    return 0;
}

}  // namespace ostinar
