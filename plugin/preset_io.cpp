// Loading and saving the current preset: the bridge between the program record
// and the preset's parameter file in the library.
//
// A load opens the file first and changes nothing when it cannot: the notes,
// the record and the engine stay as they were, so the state a host saves is
// always the sound it hears. A save first makes sure the selected bank,
// sub-bank and preset exist (creating them by their current names), carries
// out a pending request for a new entry and writes the file of the preset's
// real location (through the merged "All" bank, the preset's own folder), all
// with the library held against other processes.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "plugin/ostinar.h"
#include "plugin/params/preset_file.h"
#include "plugin/selection_math.h"
#include "presets/file_io.h"
#include "presets/preset_store.h"
#include "presets/preset_store_scope.h"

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

// The "@ATTR" lines of a loaded file go to the library's preset, where the
// next save finds them again.
class StoredPresetAttributes final : public PresetAttributeSink {
public:
    StoredPresetAttributes(PresetStore& store, int bank, int subBank, int preset)
        : store_(store), bank_(bank), subBank_(subBank), preset_(preset) {}
    int addAttributeLine(std::string_view word) override {
        return store_.addPresetAttributeLine(bank_, subBank_, preset_, word);
    }

private:
    PresetStore& store_;
    int bank_, subBank_, preset_;
};

std::string textOf(const char* field) { return std::string(readTextField(field, kPresetNameBufferSize)); }

}  // namespace

COstinar::PresetPlace COstinar::selectedPresetPlace() const {
    PresetPlace place{position.bankIndex, position.subBankIndex, position.presetIndex, false};
    place.throughMergedBank =
        presetStore().mergedPresetOrigin(position.bankIndex, position.subBankIndex, position.presetIndex,
                                         place.bank, place.subBank, place.preset);
    return place;
}

int32_t COstinar::loadCurrentPreset() {
    StateGuard state(*this);
    position.bankCount = bankCountWithAll();
    position.bankIndex = wrapIndex(position.bankIndex, position.bankCount);
    position.subBankCount = subBankCountOf(position.bankIndex);
    position.subBankIndex = wrapIndex(position.subBankIndex, position.subBankCount);
    position.presetCount = presetCountOf(position.bankIndex, position.subBankIndex);
    position.presetIndex = wrapIndex(position.presetIndex, position.presetCount);

    const PresetPlace place = selectedPresetPlace();
    std::unique_ptr<CCPFileIO> file =
        presetStore().openPresetFileForRead(place.bank, place.subBank, place.preset);
    if (!file) return 1;

    allNotesOff();
    StoredPresetAttributes attributes(presetStore(), place.bank, place.subBank, place.preset);
    PresetLoadOptions options;
    options.keepCurrentSound = keepCurrentSound != 0;
    options.attributes = &attributes;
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

// ---- Saving, step by step ----

void COstinar::copyCurrentNamesToStored() {
    std::memcpy(storedBankName, currentBankName, kPresetNameBufferSize);
    std::memcpy(storedSubBankName, currentSubBankName, kPresetNameBufferSize);
    std::memcpy(storedPresetName, currentPresetName, kPresetNameBufferSize);
}

// Through the merged bank a sub-bank or preset lives in a real bank: that of
// the selected preset, or else of the first preset of the selected merged
// sub-bank (there is no other way into a real bank). Elsewhere the selection.
COstinar::PresetPlace COstinar::realSubBankPlace() const {
    PresetPlace place = selectedPresetPlace();
    if (place.throughMergedBank) return place;
    place.throughMergedBank = presetStore().mergedPresetOrigin(position.bankIndex, position.subBankIndex, 0,
                                                               place.bank, place.subBank, place.preset);
    return place;
}

// New entries under the names given (the store makes them unique and may
// change them), taken as the current names and selected.
void COstinar::addBankNamed(std::string bank, std::string subBank, std::string preset) {
    presetStore().addBank(bank, subBank, preset);
    copyName(currentBankName, bank);
    takeSubBankAndPresetNames(subBank, preset);
    resolveBankIndex(currentBankName);
    resolveSubBankIndex(currentSubBankName);
    resolvePresetIndex(currentPresetName);
}

void COstinar::addSubBankNamed(const PresetPlace& owner, std::string subBank, std::string preset) {
    presetStore().addSubBank(subBank, preset, owner.bank);
    takeSubBankAndPresetNames(subBank, preset);
    resolveSubBankIndex(currentSubBankName);
    resolvePresetIndex(currentPresetName);
}

void COstinar::takeSubBankAndPresetNames(const std::string& subBank, const std::string& preset) {
    copyName(currentSubBankName, subBank);
    copyName(currentPresetName, preset);
}

void COstinar::addPresetNamed(const PresetPlace& owner, std::string preset) {
    presetStore().addPreset(preset, owner.bank, owner.subBank);
    copyName(currentPresetName, preset);
    resolvePresetIndex(currentPresetName);
}

void COstinar::ensureSelectedBank() {
    position.bankIndex = -1;
    resolveBankIndex(currentBankName);
    if (position.bankIndex >= 0) return;
    addBankNamed(textOf(currentBankName), textOf(currentSubBankName), textOf(currentPresetName));
    copyCurrentNamesToStored();
}

void COstinar::ensureSelectedSubBank() {
    const PresetPlace owner = realSubBankPlace();
    position.subBankIndex = -1;
    resolveSubBankIndex(currentSubBankName);
    if (position.subBankIndex >= 0 || position.bankIndex < 0) return;
    addSubBankNamed(owner, textOf(currentSubBankName), textOf(currentPresetName));
    copyCurrentNamesToStored();
}

void COstinar::ensureSelectedPreset() {
    const PresetPlace owner = realSubBankPlace();
    position.presetIndex = -1;
    resolvePresetIndex(currentPresetName);
    if (position.presetIndex >= 0 || position.subBankIndex < 0) return;
    addPresetNamed(owner, textOf(currentPresetName));
    copyCurrentNamesToStored();
}

// The requests in the order bank, sub-bank, preset; each new entry takes the
// store's default name and becomes the selection.
void COstinar::carryOutNewEntryRequests() {
    if (newBankRequest) {
        newBankRequest = 0;
        addBankNamed({}, {}, {});
    }
    if (newSubBankRequest) {
        newSubBankRequest = 0;
        addSubBankNamed(realSubBankPlace(), {}, {});
    }
    if (newPresetRequest) {
        newPresetRequest = 0;
        addPresetNamed(realSubBankPlace(), {});
    }
    copyCurrentNamesToStored();
}

// The name files written again from the current names; the merged bank's
// own name is never written, its entries are renamed where they live.
void COstinar::renameSelectedEntries() {
    PresetPlace place = selectedPresetPlace();
    if (!place.throughMergedBank) {
        presetStore().renameBank(textOf(currentBankName), position.bankIndex);
        resolveBankIndex(currentBankName);
    }
    place = selectedPresetPlace();
    presetStore().renameSubBank(textOf(currentSubBankName), place.bank, place.subBank);
    resolveSubBankIndex(currentSubBankName);
    place = selectedPresetPlace();
    presetStore().renamePreset(textOf(currentPresetName), place.bank, place.subBank, place.preset);
    resolvePresetIndex(currentPresetName);
    copyCurrentNamesToStored();
}

int COstinar::writeSelectedPresetFile() {
    const PresetPlace place = selectedPresetPlace();
    std::unique_ptr<CCPFileIO> file =
        presetStore().openPresetFileForWrite(place.bank, place.subBank, place.preset);
    if (!file) return 1;
    PresetFileHeader header;
    header.bankName = place.throughMergedBank ? bankNameOf(place.bank) : textOf(storedBankName);
    header.subBankName = textOf(storedSubBankName);
    header.presetName = textOf(storedPresetName);
    for (auto& [name, value] : presetStore().presetAttributes(place.bank, place.subBank, place.preset))
        header.attributes.push_back({std::move(name), std::move(value)});
    ProgramRecord snapshot{};
    copyRecord(programs[0], snapshot);
    const int written = writePresetParameterFile(*file, header, snapshot, EngineCableConnections(engine));
    // Closing completes the file; an incomplete one leaves the old file in place.
    const int closed = file->close();
    return written == kFileOk && closed == kFileOk ? 0 : 1;
}

int32_t COstinar::saveCurrentPreset() {
    // The steps of a save, the write of the file included, go to the entries
    // as the library now holds them: no other process renumbers the folders
    // in between, and a change another process made before is read first.
    // The library is taken before the state lock (preset_store_scope.h).
    const int reloads = presetStore().reloadCount();
    const PresetStore::LibraryHold hold(presetStore());
    StateGuard state(*this);
    if (presetStore().reloadCount() != reloads) resolveSelection();
    ensureSelectedBank();
    ensureSelectedSubBank();
    ensureSelectedPreset();
    copyStoredNamesToCurrent();
    carryOutNewEntryRequests();
    const bool selected = position.bankIndex >= 0 && position.subBankIndex >= 0 && position.presetIndex >= 0;
    if (selected) renameSelectedEntries();
    if (!selected || writeSelectedPresetFile() != 0) {
        // Nothing written: the selection stays usable, and the selectors keep
        // describing the sound that plays.
        position.bankIndex = std::max(position.bankIndex, 0);
        position.subBankIndex = std::max(position.subBankIndex, 0);
        position.presetIndex = std::max(position.presetIndex, 0);
        refreshPositionCounts();
        return 1;
    }
    refreshPositionCounts();
    programs[0].setValue(kBankSelector, selectorValue(position.bankIndex, position.bankCount));
    programs[0].setValue(kSubBankSelector, selectorValue(position.subBankIndex, position.subBankCount));
    programs[0].setValue(kPresetSelector, selectorValue(position.presetIndex, position.presetCount));
    joinPresetPath();
    presetStore().rebuildAllBank();
    return 0;
}

}  // namespace ostinar
