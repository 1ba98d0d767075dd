// The store's changes of the library: each changes the folders at once,
// renumbers them so that folder numbers follow list positions, rebuilds the
// merged bank and asks the other processes to reload. A change the disk
// refuses is reported and leaves the list agreeing with the disk.

#include "presets/file_io.h"
#include "presets/library_paths.h"
#include "presets/library_word.h"
#include "presets/numbered_folders.h"
#include "presets/preset_store.h"
#include "presets/preset_store_scope.h"
#include "presets/unique_name.h"

#include <algorithm>

namespace ostinar {

namespace {

constexpr const char* kFactoryWord = "FACTORY";

// Factory banks first, then user banks; by name as unsigned bytes within
// each group.
bool bankOrder(const std::shared_ptr<Bank>& a, const std::shared_ptr<Bank>& b) {
    if (a->isUser() != b->isUser()) return !a->isUser();
    return a->name() < b->name();
}

}  // namespace

int PresetStore::addBank(std::string& bankName, std::string& subBankName, std::string& presetName,
                         const PresetFileWriter& writeParameters) {
    ChangeScope scope(*this);
    return addBankLocked(bankName, subBankName, presetName, writeParameters);
}

int PresetStore::addSubBank(std::string& subBankName, std::string& presetName, int b,
                            const PresetFileWriter& writeParameters) {
    ChangeScope scope(*this);
    return addSubBankLocked(subBankName, presetName, currentPlace(b).bank, writeParameters);
}

int PresetStore::addPreset(std::string& presetName, int b, int s, const PresetFileWriter& writeParameters) {
    ChangeScope scope(*this);
    const Place at = currentPlace(b, s);
    return addPresetLocked(presetName, at.bank, at.subBank, writeParameters);
}

namespace {

// A new entry of a level with no entries yet: the name asked for, or the
// default one, as the word it reads back as.
std::string firstEntryName(std::string_view requested) {
    return presetAttributeText(uniqueName(requested, [](std::string_view) { return false; }));
}

// The parameter file of a preset folder being built, written by writer;
// nothing to write (the file stays empty) without one.
EntryContents parameterFile(const PresetStoreSettings& settings, const PresetFileWriter& writer) {
    if (!writer) return {};
    return [&settings, writer](const std::string& presetFolder) {
        auto file = createFileIO(&settings);
        const std::string path = joinLibraryPath(settings, presetFolder, kPresetParameterFileName);
        if (file->open(path.c_str(), "wb") != kFileOk) return int(kFileCannotOpen);
        const int written = writer(*file);
        const int closed = file->close();
        return written != kFileOk ? written : closed;
    };
}

// The folder I0 of a new sub-bank, written into the sub-bank's folder being built.
EntryContents firstPresetFolder(const PresetStoreSettings& settings, const std::string& presetName,
                                const PresetFileWriter& writer) {
    return [&settings, presetName, writer](const std::string& subBankFolder) {
        return writeEntryFolder(&settings, subBankFolder, numberedFolderName(kPresetFolderPrefix, 0),
                                kPresetNameFileName, presetName, kPresetParameterFileName,
                                parameterFile(settings, writer));
    };
}

// B0 with its I0, written into a new bank's folder being built.
EntryContents firstSubBankFolder(const PresetStoreSettings& settings, const std::string& subBankName,
                                 const std::string& presetName, const PresetFileWriter& writer) {
    return [&settings, subBankName, presetName, writer](const std::string& bankFolder) {
        return writeEntryFolder(&settings, bankFolder, numberedFolderName(kSubBankFolderPrefix, 0),
                                kSubBankNameFileName, subBankName, nullptr,
                                firstPresetFolder(settings, presetName, writer));
    };
}

std::shared_ptr<SubBank> subBankWithOnePreset(const PresetStoreSettings* settings, const std::string& name,
                                              const std::string& presetName) {
    auto subBank = std::make_shared<SubBank>(settings);
    subBank->setName(name.c_str());
    auto preset = std::make_shared<Preset>();
    preset->setName(presetName.c_str());
    subBank->addPreset(preset, std::string(), -1, false);
    return subBank;
}

}  // namespace

// Each add writes the new entry whole (a bank with its sub-bank and preset,
// the preset with its sound) under a hidden name and publishes it with one
// rename: up to that rename a failure leaves the library as it was, from it
// on the entry stands. The renumbering after it may be refused (a full disk
// refuses renames too); the entry is not taken out again then, which the same
// disk would refuse as well, but keeps its folder, and the tree is read again
// from the disk.
int PresetStore::addBankLocked(std::string& bankName, std::string& subBankName, std::string& presetName,
                               const PresetFileWriter& writeParameters) {
    startChange();
    const std::string name =
        uniqueName(presetAttributeText(bankName), [&](std::string_view n) { return bankNameTaken(n); });
    const std::string subBankChosen = firstEntryName(subBankName);
    const std::string presetChosen = firstEntryName(presetName);
    bankName = name;
    subBankName = subBankChosen;
    presetName = presetChosen;
    const int number = int(banks_.size());
    const std::string folderName = numberedFolderName(kBankFolderPrefix, number);
    const int written =
        writeEntryFolder(&settings_, settings_.rootFolder(), folderName, kBankNameFileName, name, nullptr,
                         firstSubBankFolder(settings_, subBankChosen, presetChosen, writeParameters));
    if (written != kFileOk) return written;
    auto bank = std::make_shared<Bank>(&settings_);
    bank->setName(name.c_str());
    bank->setIndex(number);
    bank->addSubBank(subBankWithOnePreset(&settings_, subBankChosen, presetChosen), std::string(), false);
    {
        std::lock_guard<std::recursive_mutex> guard(treeMutex_);
        banks_.push_back(bank);
        if (sortBanksInOrder() != kFileOk) rereadAfterRefusal();
    }
    notify(Change::Presets);
    notify(Change::SubBanks);
    notify(Change::Banks);
    notifyOtherInstances();
    return kFileOk;
}

int PresetStore::addSubBankLocked(std::string& subBankName, std::string& presetName, int b,
                                  const PresetFileWriter& writeParameters) {
    const std::shared_ptr<Bank> bank = realBank(b);
    if (!bank) return kFileCannotOpen;
    startChange();
    const std::string name = uniqueName(presetAttributeText(subBankName), [&](std::string_view n) {
        return bank->subBankIndexOf(std::string(n).c_str()) >= 0;
    });
    const std::string presetChosen = firstEntryName(presetName);
    subBankName = name;
    presetName = presetChosen;
    const std::string folder = folderOf(*bank);
    const int number = bank->subBankCount();
    const int written = Bank::writeSubBankFolder(&settings_, name, folder, number,
                                                 firstPresetFolder(settings_, presetChosen, writeParameters));
    if (written != kFileOk) return written;
    bank->addSubBank(subBankWithOnePreset(&settings_, name, presetChosen), std::string(), false);
    if (bank->sortSubBanks(folder) != kFileOk) rereadAfterRefusal();
    rebuildAllBank();
    notify(Change::Presets);
    notify(Change::SubBanks);
    notifyOtherInstances();
    return kFileOk;
}

int PresetStore::addPresetLocked(std::string& presetName, int b, int s,
                                 const PresetFileWriter& writeParameters) {
    const std::shared_ptr<Bank> bank = realBank(b);
    const std::shared_ptr<SubBank> subBank = realSubBank(b, s);
    if (!subBank) return kFileCannotOpen;
    startChange();
    const std::string name = uniqueName(presetAttributeText(presetName), [&](std::string_view n) {
        return subBank->presetIndexOf(std::string(n).c_str()) >= 0;
    });
    presetName = name;
    const std::string folder = folderOf(*bank);
    const int number = subBank->presetCount();
    const int written = SubBank::writePresetFolder(&settings_, name, folder, subBank->index(), number,
                                                   parameterFile(settings_, writeParameters));
    if (written != kFileOk) return written;
    auto preset = std::make_shared<Preset>();
    preset->setName(name.c_str());
    subBank->addPreset(preset, std::string(), -1, false);
    if (subBank->sortPresets(folder, subBank->index()) != kFileOk) rereadAfterRefusal();
    rebuildAllBank();
    notify(Change::Presets);
    notifyOtherInstances();
    return kFileOk;
}

int PresetStore::removeBank(int shown) {
    ChangeScope scope(*this);
    const int b = currentPlace(shown).bank;
    const std::shared_ptr<Bank> bank = realBank(b);
    if (!bank) return kFileCannotOpen;
    startChange();
    // The bank leaves the disk at once or not at all.
    if (const int deleted = deleteBankFolders(b); deleted != kFileOk) return deleted;
    banks_.erase(banks_.begin() + b);
    if (sortBanksInOrder() != kFileOk) rereadAfterRefusal();
    notify(Change::Banks);
    notifyOtherInstances();
    return kFileOk;
}

// A delete takes the entry off the disk at once (withdrawFolder); when the
// renumbering behind it is refused, the entries keep their folders and the
// tree is read again from the disk, whose next scan closes the gap.

int PresetStore::removeSubBank(int shownBank, int shownSubBank) {
    ChangeScope scope(*this);
    const Place at = currentPlace(shownBank, shownSubBank);
    const int b = at.bank;
    const int s = at.subBank;
    const std::shared_ptr<Bank> bank = realBank(b);
    if (!bank || !bank->subBankAt(s)) return kFileCannotOpen;
    startChange();
    const std::string folder = folderOf(*bank);
    if (const int removed = bank->removeSubBank(folder, s); removed != kFileOk) return removed;
    if (bank->sortSubBanks(folder) != kFileOk) rereadAfterRefusal();
    rebuildAllBank();
    notify(Change::SubBanks);
    notifyOtherInstances();
    return kFileOk;
}

int PresetStore::removePreset(int shownBank, int shownSubBank, int shownPreset) {
    ChangeScope scope(*this);
    const auto [b, s, p] = currentPlace(shownBank, shownSubBank, shownPreset);
    const std::shared_ptr<Bank> bank = realBank(b);
    const std::shared_ptr<SubBank> subBank = realSubBank(b, s);
    if (!subBank || !subBank->presetAt(p)) return kFileCannotOpen;
    startChange();
    const std::string folder = folderOf(*bank);
    if (const int removed = subBank->removePreset(folder, subBank->index(), p); removed != kFileOk)
        return removed;
    if (subBank->sortPresets(folder, subBank->index()) != kFileOk) rereadAfterRefusal();
    rebuildAllBank();
    notify(Change::Presets);
    notifyOtherInstances();
    return kFileOk;
}

// A rename stands once the entry's name file is replaced (one rename over
// the old file); a refused renumbering behind it leaves the entries in the
// folders they have, as after a delete.
int PresetStore::renameBank(const std::string& name, int shown) {
    ChangeScope scope(*this);
    const int b = currentPlace(shown).bank;
    const std::shared_ptr<Bank> bank = realBank(b);
    if (!bank) return kFileCannotOpen;
    startChange();
    const std::string word = presetAttributeText(name);
    if (const int written = writeBankNameFile(word, b); written != kFileOk) return written;
    bank->setName(word.c_str());
    if (sortBanksInOrder() != kFileOk) rereadAfterRefusal();
    notify(Change::Banks);
    notifyOtherInstances();
    return kFileOk;
}

int PresetStore::renameSubBank(const std::string& name, int shownBank, int shownSubBank) {
    ChangeScope scope(*this);
    const Place at = currentPlace(shownBank, shownSubBank);
    const int b = at.bank;
    const int s = at.subBank;
    const std::shared_ptr<Bank> bank = realBank(b);
    const std::shared_ptr<SubBank> subBank = realSubBank(b, s);
    if (!subBank) return kFileCannotOpen;
    startChange();
    const std::string word = presetAttributeText(name);
    if (const int written = writeSubBankNameFile(word, b, s); written != kFileOk) return written;
    subBank->setName(word.c_str());
    if (bank->sortSubBanks(folderOf(*bank)) != kFileOk) rereadAfterRefusal();
    rebuildAllBank();
    notify(Change::SubBanks);
    notifyOtherInstances();
    return kFileOk;
}

int PresetStore::renamePreset(const std::string& name, int shownBank, int shownSubBank, int shownPreset) {
    ChangeScope scope(*this);
    const auto [b, s, p] = currentPlace(shownBank, shownSubBank, shownPreset);
    const std::shared_ptr<Bank> bank = realBank(b);
    const std::shared_ptr<SubBank> subBank = realSubBank(b, s);
    const std::shared_ptr<Preset> preset = subBank ? subBank->presetAt(p) : nullptr;
    if (!preset) return kFileCannotOpen;
    startChange();
    const std::string word = presetAttributeText(name);
    if (const int written = writePresetNameFile(word, b, s, p); written != kFileOk) return written;
    preset->setName(word.c_str());
    if (subBank->sortPresets(folderOf(*bank), subBank->index()) != kFileOk) rereadAfterRefusal();
    rebuildAllBank();
    notify(Change::Presets);
    notifyOtherInstances();
    return kFileOk;
}

void PresetStore::appendBank(std::unique_ptr<Bank> bank, bool writeFolder) {
    if (!bank) return;
    ChangeScope scope(*this);
    startChange();
    const int number = int(banks_.size());
    // A bank read from a file into the first free folder keeps that folder:
    // it need not be P<bankCount> when the disk holds folders the list lacks.
    if (writeFolder || bank->index() < 0) bank->setIndex(number);
    banks_.push_back(std::shared_ptr<Bank>(std::move(bank)));
    if (writeFolder) writeBankFolder(banks_.back()->name(), number);
    markChanged();
}

// The bank is published under the name it keeps, so no kill and no refusal
// leaves two banks of one name: up to the rename that publishes its folder
// nothing of it stands, from it on it stands whole under its final name. A
// refused renumbering behind it leaves it in its folder, as after an add.
int PresetStore::adoptImportedBank(std::unique_ptr<Bank> bank) {
    if (!bank) return kFileCannotOpen;
    ChangeScope scope(*this);
    startChange();
    const std::string name = uniqueName(bank->name(), [&](std::string_view n) { return bankNameTaken(n); });
    bank->setName(name.c_str());
    // The bank keeps the folder it was written to, which need not be P<bankCount> when the disk
    // holds folders the list lacks.
    if (const int written = bank->writeToFolders(Bank::NameFileForm::Terminated); written != kFileOk)
        return written;
    {
        std::lock_guard<std::recursive_mutex> guard(treeMutex_);
        banks_.push_back(std::shared_ptr<Bank>(std::move(bank)));
        if (sortBanksInOrder() != kFileOk) rereadAfterRefusal();
    }
    notify(Change::Banks);
    notifyOtherInstances();
    return kFileOk;
}

bool PresetStore::bankNameTaken(std::string_view name) const {
    return std::any_of(banks_.begin(), banks_.end(), [&](const auto& bank) { return bank->name() == name; });
}

void PresetStore::notifyBanksChanged() {
    ChangeScope scope(*this);
    notify(Change::Banks);
}

int PresetStore::sortBanks() {
    ChangeScope scope(*this);
    startChange();
    const int sorted = sortBanksInOrder();
    if (sorted != kFileOk) rereadAfterRefusal();
    markChanged();
    return sorted;
}

int PresetStore::sortBanksInOrder() {
    std::stable_sort(banks_.begin(), banks_.end(), bankOrder);
    const int renumbered = renumberBankFolders();
    rebuildAllBank();
    return renumbered;
}

int PresetStore::renumberBankFolders() {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    std::vector<int> numbers;
    for (const auto& bank : banks_) numbers.push_back(bank->index());
    const int result = renumberFolders(bankFolders(), numbers);
    if (result != kFileOk) return result;
    for (std::size_t i = 0; i < banks_.size(); ++i) banks_[i]->setIndex(numbers[i]);
    return kFileOk;
}

void PresetStore::rebuildAllBank() {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    allBank_->clearSubBanks();
    mergeBanks();
}

void PresetStore::mergeBanks() {
    for (std::size_t b = 0; b < banks_.size(); ++b) {
        const Bank& bank = *banks_[b];
        for (int s = 0; s < bank.subBankCount(); ++s) {
            const std::shared_ptr<SubBank> subBank = bank.subBankAt(s);
            int merged = allBank_->subBankIndexOf(subBank->name().c_str());
            if (merged < 0) {
                auto entry = std::make_shared<SubBank>(&settings_);
                entry->setName(subBank->name().c_str());
                allBank_->addSubBank(entry, std::string(), false);
                merged = allBank_->subBankCount() - 1;
            }
            const std::shared_ptr<SubBank> target = allBank_->subBankAt(merged);
            for (int p = 0; p < subBank->presetCount(); ++p) {
                const std::shared_ptr<Preset> preset = subBank->presetAt(p);
                preset->setOrigin(int(b), s, p);
                target->appendPreset(preset);
            }
        }
    }
}

// ---- Folder helpers ----

int PresetStore::writeBankFolder(const std::string& name, int b) {
    return writeEntryFolder(&settings_, settings_.rootFolder(), numberedFolderName(kBankFolderPrefix, b),
                            kBankNameFileName, name, nullptr);
}

int PresetStore::writeBankNameFile(const std::string& name, int b) {
    const std::shared_ptr<Bank> bank = realBank(b);
    const std::string text = bank && !bank->isUser() ? name + " " + kFactoryWord : name;
    const std::string folder = listedBankFolder(b);
    return writeTerminatedNameFile(&settings_, joinLibraryPath(settings_, folder, kBankNameFileName), text);
}

int PresetStore::writeSubBankNameFile(const std::string& name, int b, int s) {
    const std::string folder = subBankFolderPath(settings_, listedBankFolder(b), s);
    return writeTerminatedNameFile(&settings_, joinLibraryPath(settings_, folder, kSubBankNameFileName),
                                   name);
}

int PresetStore::writePresetNameFile(const std::string& name, int b, int s, int p) {
    const std::string folder = presetFolderPath(settings_, listedBankFolder(b), s, p);
    return writeTerminatedNameFile(&settings_, joinLibraryPath(settings_, folder, kPresetNameFileName), name);
}

int PresetStore::deleteBankFolders(int b) {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    const std::shared_ptr<Bank> bank = realBank(b);
    if (!bank) return kFileOpFailed;
    return withdrawFolder(&settings_, settings_.rootFolder(),
                          numberedFolderName(kBankFolderPrefix, bank->index()));
}

}  // namespace ostinar
