/*
 * Keeps one plug-in instance's preset selection in step with a preset library that other instances
 * and processes can change. The selection is held twice, as names and as numbers in position; the
 * names decide, and the resolve methods look the numbers up again after a change. Store
 * notifications only set selectionStale and try to settle it, and a StateGuard opened for writing
 * settles what is left when it lets go. Renames, deletions and exports take a LibraryHold before
 * the StateGuard, and that order has to stay the same in all of them.
 */
#include "plugin/preset_interface.h"

#include <cstring>

#include <juce_core/juce_core.h>

#include "plugin/params/constants.h"
#include "presets/bank.h"
#include "presets/file_io.h"
#include "presets/library_word.h"
#include "presets/preset_store.h"
#include "presets/preset_store_scope.h"
#include "presets/preset_store_settings.h"
#include "presets/shared_preset_store.h"

namespace ostinar {

namespace {

// A null name matches nothing, not even an empty string.
bool sameName(const std::string& a, const char* b) { return b != nullptr && a == b; }

}  // namespace

// ---- Construction ----

VstInstPresetInterface::VstInstPresetInterface()
    : settings(std::make_unique<PresetStoreSettings>(productName, fileTagWord)) {
    store = joinSharedPresetStore(*settings, nullptr);
    // The store has to be joined first, since the counts below are read from it. The selection
    // starts at the first preset of the first sub-bank of the first bank.
    StateGuard state(*this);
    position.bankCount = store->bankCountWithAll();
    position.bankIndex = 0;
    position.subBankCount = store->subBankCount(0);
    position.subBankIndex = 0;
    position.presetCount = store->presetCount(0, 0);
    position.presetIndex = 0;
}

VstInstPresetInterface::~VstInstPresetInterface() { leaveSharedPresetStore(this); }

void VstInstPresetInterface::followLibrary() {
    // Registering comes before the lookup: a change that lands between the two is then either
    // announced or already seen by the lookup. The other way round it could be missed.
    store->addListener(this);
    // What changed since the join is found by name like any later change.
    selectionChanged();
}

void VstInstPresetInterface::stopFollowingLibrary() { store->removeListener(this); }

// ---- The state lock and the notifications ----

VstInstPresetInterface::StateGuard::StateGuard(VstInstPresetInterface& owner, Access access) : owner_(owner) {
    // The mutex is recursive, so a method holding a guard can call another that takes its own.
    // stateDepth counts the nested guards, and writerHeld stays set until the outermost one ends,
    // even if only an inner guard asked for Write.
    owner_.stateLock.lock();
    ++owner_.stateDepth;
    if (access == Access::Write) owner_.writerHeld = true;
}

VstInstPresetInterface::StateGuard::~StateGuard() {
    const bool settle = --owner_.stateDepth == 0 && owner_.writerHeld;
    if (owner_.stateDepth == 0) owner_.writerHeld = false;
    owner_.stateLock.unlock();
    // This runs after the unlock on purpose. Another thread may set the mark and fail its try-lock
    // while this one still holds the mutex; checking before the unlock could miss that mark,
    // checking after it cannot.
    if (settle) owner_.settleSelection();
}

// Looks the selection up again for as long as the mark is set, without ever waiting for the lock,
// so a thread that brings a store notification is not held up by a thread that holds the state. On
// the thread that already owns the recursive mutex the try succeeds, and the lookup happens at
// once inside the outer guard.
void VstInstPresetInterface::settleSelection() {
    while (selectionStale.load()) {
        std::unique_lock<std::recursive_mutex> lock(stateLock, std::try_to_lock);
        // The holder sees the mark when it lets go.
        if (!lock.owns_lock()) return;
        // The mark is cleared before the lookup, not after: a change arriving during the lookup
        // sets it again and the loop goes round once more. The exchange also covers another thread
        // having settled the mark between the loop test and the lock.
        if (selectionStale.exchange(false)) resolveSelection();
    }
}

void VstInstPresetInterface::selectionChanged() {
    // The mark is set before the attempt, so that when the lock is taken it is already there for
    // the holder to find.
    selectionStale.store(true);
    settleSelection();
}

void VstInstPresetInterface::banksChanged() { selectionChanged(); }
void VstInstPresetInterface::subBanksChanged() { selectionChanged(); }
void VstInstPresetInterface::presetsChanged() { selectionChanged(); }

// ---- Finding the selection again ----

void VstInstPresetInterface::resolveBankIndex(const char* name) {
    position.bankCount = store->bankCountWithAll();
    for (int b = 0; b < position.bankCount; ++b) {
        if (sameName(store->bankName(b), name)) {
            position.bankIndex = b;
            return;
        }
    }
}

void VstInstPresetInterface::resolveSubBankIndex(const char* name) {
    // The search is inside position.bankIndex, so the bank has to be resolved before this.
    position.subBankCount = store->subBankCount(position.bankIndex);
    for (int s = 0; s < position.subBankCount; ++s) {
        if (sameName(store->subBankName(position.bankIndex, s), name)) {
            position.subBankIndex = s;
            return;
        }
    }
}

void VstInstPresetInterface::resolvePresetIndex(const char* name) {
    position.presetCount = store->presetCount(position.bankIndex, position.subBankIndex);
    for (int p = 0; p < position.presetCount; ++p) {
        if (sameName(store->presetName(position.bankIndex, position.subBankIndex, p), name)) {
            position.presetIndex = p;
            return;
        }
    }
}

void VstInstPresetInterface::followRenamedBank() {
    // A bank that still exists under the held name needs no following, whatever renames are on
    // record.
    if (store->indexOfBank(currentBankName) >= 0) return;
    const std::string renamed = store->renamedBankName(currentBankName);
    if (renamed.empty()) return;
    // The save goes on under the name the bank has now, not back to the old one.
    if (std::strcmp(storedBankName, currentBankName) == 0) copyName(storedBankName, renamed);
    copyName(currentBankName, renamed);
}

// Goes from the outside in, as each level is searched within the number found for the level above.
// A rename is followed first, or the bank lookup would search for a name that is gone.
void VstInstPresetInterface::resolveSelection() {
    followRenamedBank();
    resolveBankIndex(currentBankName);
    resolveSubBankIndex(currentSubBankName);
    resolvePresetIndex(currentPresetName);
}

// Tells whether the held numbers still lead to the held names. The bank is compared in each case;
// the flags add the sub-bank and the preset, so that a bank export does not fail over a preset
// that has gone.
bool VstInstPresetInterface::selectionNamed(bool subBank, bool preset) const {
    if (!sameName(store->bankName(position.bankIndex), currentBankName)) return false;
    if (subBank &&
        !sameName(store->subBankName(position.bankIndex, position.subBankIndex), currentSubBankName))
        return false;
    return !preset ||
           sameName(store->presetName(position.bankIndex, position.subBankIndex, position.presetIndex),
                    currentPresetName);
}

// Compares a given entry with the selection by name, not by number, because position may lag
// behind the library. A negative subBank or preset leaves that level out, while a negative bank is
// never current.
bool VstInstPresetInterface::isCurrentEntry(int bank, int subBank, int preset) const {
    if (bank < 0 || !sameName(store->bankName(bank), currentBankName)) return false;
    if (subBank >= 0 && !sameName(store->subBankName(bank, subBank), currentSubBankName)) return false;
    return preset < 0 || sameName(store->presetName(bank, subBank, preset), currentPresetName);
}

int VstInstPresetInterface::reportGone(const char* action) {
    juce::Logger::writeToLog(juce::String("Cannot ") + action +
                             ": another process has deleted or renamed it meanwhile; nothing was changed");
    return kPresetGone;
}

bool VstInstPresetInterface::copyName(char* to, std::string_view name) {
    // One byte is kept for the terminator, so a name of exactly kPresetNameBufferSize bytes is
    // refused. On refusal the target keeps its old text.
    if (name.size() >= kPresetNameBufferSize) return false;
    std::memcpy(to, name.data(), name.size());
    to[name.size()] = '\0';
    return true;
}

// ---- Reading ----

int VstInstPresetInterface::currentBankIndex() {
    StateGuard state(*this);
    return position.bankIndex;
}

int VstInstPresetInterface::currentSubBankIndex() {
    StateGuard state(*this);
    return position.subBankIndex;
}

int VstInstPresetInterface::currentPresetIndex() {
    StateGuard state(*this);
    return position.presetIndex;
}

std::array<std::string, 3> VstInstPresetInterface::heldNames() {
    StateGuard state(*this);
    // Until a preset name is held, the names come from the store by number. All three are read
    // under one guard, so they belong to the same selection.
    if (currentPresetName[0] == '\0')
        return {store->bankName(position.bankIndex),
                store->subBankName(position.bankIndex, position.subBankIndex),
                store->presetName(position.bankIndex, position.subBankIndex, position.presetIndex)};
    return {currentBankName, currentSubBankName, currentPresetName};
}

int VstInstPresetInterface::bankCountWithAll() const { return store->bankCountWithAll(); }

int VstInstPresetInterface::subBankCountOf(int bank) const { return store->subBankCount(bank); }

int VstInstPresetInterface::presetCountOf(int bank, int subBank) const {
    return store->presetCount(bank, subBank);
}

bool VstInstPresetInterface::isBankWritable(int bank) const { return store->isBankUser(bank); }

std::string VstInstPresetInterface::bankNameOf(int bank) const { return store->bankName(bank); }

std::string VstInstPresetInterface::subBankNameOf(int bank, int subBank) const {
    return store->subBankName(bank, subBank);
}

std::string VstInstPresetInterface::presetNameOf(int bank, int subBank, int preset) const {
    return store->presetName(bank, subBank, preset);
}

bool VstInstPresetInterface::isBankNameTaken(const char* name) const {
    return name != nullptr && store->indexOfBank(name) != -1;
}

bool VstInstPresetInterface::isSubBankNameTaken(const char* name, int bank) const {
    // The range check comes first, so an unknown bank has no taken names. The comparison below is
    // exact, upper and lower case being different.
    if (name == nullptr || bank < 0 || bank >= store->bankCountWithAll()) return false;
    const int count = store->subBankCount(bank);
    for (int s = 0; s < count; ++s)
        if (store->subBankName(bank, s) == name) return true;
    return false;
}

bool VstInstPresetInterface::isPresetNameTaken(const char* name, int bank, int subBank) const {
    if (name == nullptr) return false;
    const int count = store->presetCount(bank, subBank);
    for (int p = 0; p < count; ++p)
        if (store->presetName(bank, subBank, p) == name) return true;
    return false;
}

std::string VstInstPresetInterface::rootFolder() const { return settings->rootFolder(); }

std::string VstInstPresetInterface::midiTemplatePath() const { return settings->midiTemplatePath(); }

// ---- Renaming ----

RenameResult VstInstPresetInterface::renameBank(const char* name, int bank) {
    if (name == nullptr) return {kPresetNameTooLong};
    const std::string word = presetAttributeText(name);
    // The length is measured on the converted text, because that is what gets stored and copied
    // into the name buffers; it may differ in length from what was typed.
    if (word.size() >= kPresetNameBufferSize) return {kPresetNameTooLong};
    // The hold is built before the guard and so is released after it: the state is let go, and
    // settled if needed, while the library is still held. hold.bank() is the number to use from
    // here on, not the argument.
    const PresetStore::LibraryHold hold(*store, bank);
    StateGuard state(*this);
    if (hold.bank() < 0) return {reportGone("rename the bank")};
    // This has to be asked before the rename; afterwards the store's name no longer equals the
    // held one.
    const bool current = isCurrentEntry(hold.bank());
    const int renamed = store->renameBank(word, hold.bank());
    if (renamed != kFileOk || !current) {
        resolveSelection();
        return {renamed};
    }
    // Both names change before the save, which would otherwise go on under the old bank name. The
    // result carries the rename and the save separately, so a failed save does not hide a rename
    // that was done.
    copyName(currentBankName, word);
    copyName(storedBankName, word);
    resolveBankIndex(currentBankName);
    return {kFileOk, saveCurrentPreset()};
}

RenameResult VstInstPresetInterface::renameSubBank(const char* name, int bank, int subBank) {
    if (name == nullptr) return {kPresetNameTooLong};
    const std::string word = presetAttributeText(name);
    if (word.size() >= kPresetNameBufferSize) return {kPresetNameTooLong};
    const PresetStore::LibraryHold hold(*store, bank, subBank);
    StateGuard state(*this);
    if (hold.bank() < 0 || hold.subBank() < 0) return {reportGone("rename the sub-bank")};
    // The sub-bank counts as current only if its bank is too, since the same sub-bank name may
    // occur in several banks.
    const bool current = isCurrentEntry(hold.bank(), hold.subBank());
    const int renamed = store->renameSubBank(word, hold.bank(), hold.subBank());
    if (renamed != kFileOk || !current) {
        resolveSelection();
        return {renamed};
    }
    copyName(currentSubBankName, word);
    copyName(storedSubBankName, word);
    resolveSubBankIndex(currentSubBankName);
    return {kFileOk, saveCurrentPreset()};
}

RenameResult VstInstPresetInterface::renamePreset(const char* name, int bank, int subBank, int preset) {
    if (name == nullptr) return {kPresetNameTooLong};
    const std::string word = presetAttributeText(name);
    if (word.size() >= kPresetNameBufferSize) return {kPresetNameTooLong};
    const PresetStore::LibraryHold hold(*store, bank, subBank, preset);
    StateGuard state(*this);
    if (hold.bank() < 0 || hold.subBank() < 0 || hold.preset() < 0) return {reportGone("rename the preset")};
    const bool current = isCurrentEntry(hold.bank(), hold.subBank(), hold.preset());
    const int renamed = store->renamePreset(word, hold.bank(), hold.subBank(), hold.preset());
    if (renamed != kFileOk || !current) {
        resolveSelection();
        return {renamed};
    }
    // All buffers have room for the word, its length having been checked above, so the results of
    // copyName need no look.
    copyName(storedPresetName, word);
    copyName(currentPresetName, word);
    resolvePresetIndex(currentPresetName);
    return {kFileOk, saveCurrentPreset()};
}

// ---- Deleting ----

int VstInstPresetInterface::deleteBank(int shownBank) {
    const PresetStore::LibraryHold hold(*store, shownBank);
    const int bank = hold.bank();
    StateGuard state(*this);
    if (bank < 0) return reportGone("delete the bank");
    // Asked while the entry still exists; after the removal its number may name a different bank.
    const bool wasCurrent = isCurrentEntry(bank);
    const int removed = store->removeBank(bank);
    if (removed != kFileOk || !wasCurrent) {
        // The selected bank is still there but its number may have moved down. With banks A, B, C
        // and C selected, deleting A turns its number from 2 into 1.
        resolveBankIndex(currentBankName);
        return removed;
    }
    position.bankIndex = position.subBankIndex = position.presetIndex = 0;
    // With no bank left there is nothing to load.
    if (store->bankCount() > 0) {
        selectPreset(0, 0, 0);
    } else {
        resolveSelection();
    }
    return removed;
}

int VstInstPresetInterface::deleteSubBank(int shownBank, int shownSubBank) {
    const PresetStore::LibraryHold hold(*store, shownBank, shownSubBank);
    const int bank = hold.bank();
    const int subBank = hold.subBank();
    StateGuard state(*this);
    if (bank < 0 || subBank < 0) return reportGone("delete the sub-bank");
    const bool wasCurrent = isCurrentEntry(bank, subBank);
    const int removed = store->removeSubBank(bank, subBank);
    if (removed != kFileOk || !wasCurrent) {
        resolveSubBankIndex(currentSubBankName);
        return removed;
    }
    position.subBankIndex = position.presetIndex = 0;
    if (store->subBankCount(position.bankIndex) > 0) {
        selectSubBank(0);
        // The number is read from position only now, so that it follows whatever selectSubBank has
        // left there.
        selectPresetIndex(position.presetIndex);
    } else {
        resolveSelection();
    }
    return removed;
}

int VstInstPresetInterface::deletePreset(int shownBank, int shownSubBank, int shownPreset) {
    const PresetStore::LibraryHold hold(*store, shownBank, shownSubBank, shownPreset);
    const int bank = hold.bank();
    const int subBank = hold.subBank();
    const int preset = hold.preset();
    StateGuard state(*this);
    if (bank < 0 || subBank < 0 || preset < 0) return reportGone("delete the preset");
    const bool wasCurrent = isCurrentEntry(bank, subBank, preset);
    const int removed = store->removePreset(bank, subBank, preset);
    if (removed != kFileOk || !wasCurrent) {
        // Only the preset number can have shifted through this removal, so bank and sub-bank are
        // not looked up again.
        resolvePresetIndex(currentPresetName);
        return removed;
    }
    position.presetIndex = 0;
    if (store->presetCount(position.bankIndex, position.subBankIndex) > 0) {
        selectPresetIndex(0);
    } else {
        // With the sub-bank empty this brings the counts up to date; the preset name finds no
        // match and presetIndex stays 0.
        resolveSelection();
    }
    return removed;
}

// ---- Bank files ----

int VstInstPresetInterface::exportCurrent(CCPFileIO* file, int type) {
    if (file == nullptr) return kPresetExportFailed;
    // The folders are read by number: no other process renumbers them while
    // they are, and a change it made before is read first.
    const int reloads = store->reloadCount();
    const PresetStore::LibraryHold hold(*store);
    // A level that the export type does not cover stays -1.
    int bank = 0;
    int subBank = -1;
    int preset = -1;
    {
        StateGuard state(*this);
        if (store->reloadCount() != reloads) resolveSelection();
        // A selection whose entry another process took away (now or at an
        // earlier reload) keeps its numbers, which name another entry now.
        if (!selectionNamed(type != kExportBank, type == kExportPreset)) {
            reportGone("export the current selection");
            return kPresetExportFailed;
        }
        bank = position.bankIndex;
        if (type != kExportBank) subBank = position.subBankIndex;
        if (type == kExportPreset) preset = position.presetIndex;
    }
    // The merged bank lists presets of real banks and has no folder of its
    // own: a preset goes out from its real place, a bank or sub-bank not at all.
    if (bank == store->bankCount()) {
        if (type != kExportPreset) return kPresetExportFailed;
        // The last three arguments receive the real place, replacing the merged numbers that went
        // in.
        if (!store->mergedPresetOrigin(bank, subBank, preset, bank, subBank, preset))
            return kPresetExportFailed;
    }
    Bank temporary(settings.get());
    return temporary.exportFromFolder(file, type, settings->rootFolder(), bank, subBank, preset) == kFileOk
               ? 0
               : kPresetExportFailed;
}

int VstInstPresetInterface::exportBank(CCPFileIO* file) { return exportCurrent(file, kExportBank); }
int VstInstPresetInterface::exportSubBank(CCPFileIO* file) { return exportCurrent(file, kExportSubBank); }
int VstInstPresetInterface::exportPreset(CCPFileIO* file) { return exportCurrent(file, kExportPreset); }

int VstInstPresetInterface::importBank(CCPFileIO* file) {
    if (file == nullptr) return kFileOpFailed;
    // The store's settings: the bank joins the store and outlives this instance.
    auto bank = std::make_unique<Bank>(&store->settings());
    // Negative codes are passed on as they are; any other failure becomes kFileOpFailed. The file
    // is read before the state is locked, and a failed read leaves the library as it was.
    if (const int read = bank->readBankFile(file); read != kFileOk) return read < 0 ? read : kFileOpFailed;
    if (const int adopted = store->adoptImportedBank(std::move(bank)); adopted != kFileOk)
        return adopted < 0 ? adopted : kFileOpFailed;
    StateGuard state(*this);
    // The new bank may have moved the others, so the selection is found again by name; the import
    // does not select the new bank.
    resolveSelection();
    return kFileOk;
}

// ---- The old-style MIDI template ----

std::unique_ptr<CCPFileIO> VstInstPresetInterface::openMidiTemplateForWrite() {
    auto file = createFileIO(settings.get());
    // A failed open gives null, and the file object is destroyed on return.
    if (file->open(settings->midiTemplatePath().c_str(), "w") != kFileOk) return nullptr;
    return file;
}

std::unique_ptr<CCPFileIO> VstInstPresetInterface::openMidiTemplateForRead() {
    auto file = createFileIO(settings.get());
    if (file->open(settings->midiTemplatePath().c_str(), "r") != kFileOk) return nullptr;
    return file;
}

// A null from openMidiTemplateForRead does not say why the open failed; this lets a caller tell a
// template that is not there from one that could not be opened.
bool VstInstPresetInterface::midiTemplateIsAbsent() {
    return createFileIO(settings.get())->isAbsent(settings->midiTemplatePath().c_str());
}

}  // namespace ostinar
