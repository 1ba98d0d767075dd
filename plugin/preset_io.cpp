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
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <juce_core/juce_core.h>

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

std::function<int(CCPFileIO&)> COstinar::soundWriter(const std::string& bank, const std::string& subBank,
                                                     const std::string& preset) {
    return [this, &bank, &subBank, &preset](CCPFileIO& file) {
        PresetFileHeader header;
        header.bankName = bank;
        header.subBankName = subBank;
        header.presetName = preset;
        return writeSoundFile(file, header);
    };
}

// New entries under the names given (the store makes them unique and may
// change them), taken as the current names and selected. Each appears with
// the sound it is saved for, never with an empty file a process that dies
// before the save's last write would leave. What the store refuses leaves
// the names as they were; `added.tried` names what it was to make.
int COstinar::addBankNamed(std::string bank, std::string subBank, std::string preset, AddedEntry& added) {
    const int made = presetStore().addBank(bank, subBank, preset, soundWriter(bank, subBank, preset));
    added.tried = {bank, subBank, preset};
    if (made != kFileOk) return made;
    added.level = 0;
    added.bank = bank;
    added.subBank.clear();
    added.preset.clear();
    copyName(currentBankName, bank);
    takeSubBankAndPresetNames(subBank, preset);
    resolveBankIndex(currentBankName);
    resolveSubBankIndex(currentSubBankName);
    resolvePresetIndex(currentPresetName);
    return kFileOk;
}

int COstinar::addSubBankNamed(const PresetPlace& owner, std::string subBank, std::string preset,
                              AddedEntry& added) {
    const std::string bank = bankNameOf(owner.bank);
    const int made =
        presetStore().addSubBank(subBank, preset, owner.bank, soundWriter(bank, subBank, preset));
    added.tried = {bank, subBank, preset};
    if (made != kFileOk) return made;
    if (added.level < 0 || added.level > 1) {
        added.level = 1;
        added.bank = bank;
        added.subBank = subBank;
        added.preset.clear();
    }
    takeSubBankAndPresetNames(subBank, preset);
    resolveSubBankIndex(currentSubBankName);
    resolvePresetIndex(currentPresetName);
    return kFileOk;
}

void COstinar::takeSubBankAndPresetNames(const std::string& subBank, const std::string& preset) {
    copyName(currentSubBankName, subBank);
    copyName(currentPresetName, preset);
}

int COstinar::addPresetNamed(const PresetPlace& owner, std::string preset, AddedEntry& added) {
    const std::string bank = bankNameOf(owner.bank);
    const std::string subBank = subBankNameOf(owner.bank, owner.subBank);
    const int made =
        presetStore().addPreset(preset, owner.bank, owner.subBank, soundWriter(bank, subBank, preset));
    added.tried = {bank, subBank, preset};
    if (made != kFileOk) return made;
    if (added.level < 0) {
        added.level = 2;
        added.bank = bank;
        added.subBank = subBank;
        added.preset = preset;
    }
    copyName(currentPresetName, preset);
    resolvePresetIndex(currentPresetName);
    return kFileOk;
}

int COstinar::ensureSelectedBank(AddedEntry& added) {
    position.bankIndex = -1;
    resolveBankIndex(currentBankName);
    if (position.bankIndex >= 0) return kFileOk;
    const int made =
        addBankNamed(textOf(currentBankName), textOf(currentSubBankName), textOf(currentPresetName), added);
    if (made == kFileOk) copyCurrentNamesToStored();
    return made;
}

int COstinar::ensureSelectedSubBank(AddedEntry& added) {
    const PresetPlace owner = realSubBankPlace();
    position.subBankIndex = -1;
    resolveSubBankIndex(currentSubBankName);
    if (position.subBankIndex >= 0 || position.bankIndex < 0) return kFileOk;
    const int made = addSubBankNamed(owner, textOf(currentSubBankName), textOf(currentPresetName), added);
    if (made == kFileOk) copyCurrentNamesToStored();
    return made;
}

int COstinar::ensureSelectedPreset(AddedEntry& added) {
    const PresetPlace owner = realSubBankPlace();
    position.presetIndex = -1;
    resolvePresetIndex(currentPresetName);
    if (position.presetIndex >= 0 || position.subBankIndex < 0) return kFileOk;
    const int made = addPresetNamed(owner, textOf(currentPresetName), added);
    if (made == kFileOk) copyCurrentNamesToStored();
    return made;
}

// The requests in the order bank, sub-bank, preset; each new entry takes the
// store's default name and becomes the selection.
int COstinar::carryOutNewEntryRequests(AddedEntry& added) {
    int made = kFileOk;
    if (newBankRequest) {
        newBankRequest = 0;
        made = addBankNamed({}, {}, {}, added);
    }
    if (newSubBankRequest) {
        newSubBankRequest = 0;
        if (made == kFileOk) made = addSubBankNamed(realSubBankPlace(), {}, {}, added);
    }
    if (newPresetRequest) {
        newPresetRequest = 0;
        if (made == kFileOk) made = addPresetNamed(realSubBankPlace(), {}, added);
    }
    if (made == kFileOk) copyCurrentNamesToStored();
    return made;
}

void COstinar::removeAddedEntry(const AddedEntry& added) {
    PresetStore& library = presetStore();
    const int b = added.level < 0 ? -1 : library.indexOfBank(added.bank);
    if (b < 0) return;
    if (added.level == 0) {
        library.removeBank(b);
        return;
    }
    int s = 0;
    while (s < library.subBankCount(b) && library.subBankName(b, s) != added.subBank) ++s;
    if (s == library.subBankCount(b)) return;
    if (added.level == 1) {
        library.removeSubBank(b, s);
        return;
    }
    int p = 0;
    while (p < library.presetCount(b, s) && library.presetName(b, s, p) != added.preset) ++p;
    if (p < library.presetCount(b, s)) library.removePreset(b, s, p);
}

std::array<std::string, 6> COstinar::nameTexts() const {
    return {textOf(currentBankName), textOf(currentSubBankName), textOf(currentPresetName),
            textOf(storedBankName),  textOf(storedSubBankName),  textOf(storedPresetName)};
}

void COstinar::setNameTexts(const std::array<std::string, 6>& names) {
    copyName(currentBankName, names[0]);
    copyName(currentSubBankName, names[1]);
    copyName(currentPresetName, names[2]);
    copyName(storedBankName, names[3]);
    copyName(storedSubBankName, names[4]);
    copyName(storedPresetName, names[5]);
}

int32_t COstinar::abandonSave(int failure, const AddedEntry& added, const std::array<std::string, 6>& names) {
    // What an earlier step of the save added goes again, and the selection is
    // the one before.
    removeAddedEntry(added);
    setNameTexts(names);
    resolveSelection();
    position.bankIndex = std::max(position.bankIndex, 0);
    position.subBankIndex = std::max(position.subBankIndex, 0);
    position.presetIndex = std::max(position.presetIndex, 0);
    refreshPositionCounts();
    // The entry the save was writing: the new one it tried to make, else the selection.
    const bool adding = !added.tried[0].empty();
    const std::string& bank = adding ? added.tried[0] : names[3];
    const std::string& subBank = adding ? added.tried[1] : names[4];
    const std::string& preset = adding ? added.tried[2] : names[5];
    juce::Logger::writeToLog(juce::String("Cannot save the preset ") + juce::String(bank) + "/" +
                             juce::String(subBank) + "/" + juce::String(preset) +
                             ": the library refused it (code " + juce::String(failure) + ")");
    return failure;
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
    const int written = writeSoundFile(*file, header);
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
    const std::array<std::string, 6> before = nameTexts();
    AddedEntry added;
    int made = ensureSelectedBank(added);
    if (made == kFileOk) made = ensureSelectedSubBank(added);
    if (made == kFileOk) made = ensureSelectedPreset(added);
    if (made == kFileOk) {
        copyStoredNamesToCurrent();
        made = carryOutNewEntryRequests(added);
    }
    if (made != kFileOk) return abandonSave(made, added, before);
    const bool selected = position.bankIndex >= 0 && position.subBankIndex >= 0 && position.presetIndex >= 0;
    if (selected) renameSelectedEntries();
    // Nothing written: the selection stays usable, and the selectors keep
    // describing the sound that plays. A preset the save made holds the sound
    // from its first moment: written again with the names it got it is
    // complete, and when the disk refuses that the save still stands, as the
    // entry does (a full disk would refuse taking it out again too).
    if (!selected) return abandonSave(1, added, before);
    if (writeSelectedPresetFile() != 0 && added.level < 0) return abandonSave(1, added, before);
    refreshPositionCounts();
    programs[0].setValue(kBankSelector, selectorValue(position.bankIndex, position.bankCount));
    programs[0].setValue(kSubBankSelector, selectorValue(position.subBankIndex, position.subBankCount));
    programs[0].setValue(kPresetSelector, selectorValue(position.presetIndex, position.presetCount));
    joinPresetPath();
    presetStore().rebuildAllBank();
    return 0;
}

int COstinar::writeSoundFile(CCPFileIO& file, const PresetFileHeader& header) {
    ProgramRecord snapshot{};
    copyRecord(programs[0], snapshot);
    return writePresetParameterFile(file, header, snapshot, EngineCableConnections(engine));
}

}  // namespace ostinar
