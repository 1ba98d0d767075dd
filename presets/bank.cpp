#include "presets/bank.h"

#include "presets/file_io.h"
#include "presets/library_paths.h"
#include "presets/library_word.h"
#include "presets/preset_store_settings.h"

#include <climits>

namespace ostinar {

int Bank::setName(const char* name) {
    name_ = name != nullptr ? name : "";
    return kFileOk;
}

NumberedFolders Bank::subBankFolders(const std::string& bankFolder) const {
    return {settings_, bankFolder, kSubBankFolderPrefix, kSubBankNameFileName};
}

std::shared_ptr<SubBank> Bank::subBankFromDisk(const std::string& bankFolder, int number) const {
    auto subBank = std::make_shared<SubBank>(settings_);
    subBank->rereadPresets(bankFolder, number);
    return subBank;
}

int Bank::addSubBank(std::shared_ptr<SubBank> subBank, const std::string& bankFolder, bool writeFolder) {
    if (subBank == nullptr) return kFileCannotOpen;
    const int number = subBankCount();
    if (writeFolder) {
        const int written = writeSubBankFolder(settings_, subBank->name(), bankFolder, number);
        if (written != kFileOk) return written;
        subBank->setName(presetAttributeText(subBank->name()).c_str());
    }
    subBank->setIndex(number);
    subBanks_.append(std::move(subBank));
    return kFileOk;
}

int Bank::removeSubBank(const std::string& bankFolder, int position) {
    if (subBanks_.at(position) == nullptr) return kFileCannotOpen;
    const int deleted = deleteSubBankFiles(bankFolder, position);
    if (deleted != kFileOk) {
        rereadSubBanks(bankFolder);
        return deleted;
    }
    subBanks_.removeAt(position);
    return kFileOk;
}

int Bank::sortSubBanks(const std::string& bankFolder) {
    return subBanks_.sortAndRenumber(subBankFolders(bankFolder),
                                     [&](int number) { return subBankFromDisk(bankFolder, number); });
}

int Bank::clearSubBanks() {
    subBanks_.clear();
    return kFileOk;
}

void Bank::rereadSubBanks(const std::string& bankFolder) {
    // The presets first, while each sub-bank's index still names its folder.
    for (int i = 0; i < subBankCount(); ++i) {
        const std::shared_ptr<SubBank> subBank = subBankAt(i);
        subBank->rereadPresets(bankFolder, subBank->index());
    }
    subBanks_.reread(subBankFolders(bankFolder),
                     [&](int number) { return subBankFromDisk(bankFolder, number); });
}

int Bank::writeSubBankFolder(const PresetStoreSettings* settings, const std::string& name,
                             const std::string& bankFolder, int subBankNumber,
                             const EntryContents& contents) {
    return writeEntryFolder(settings, bankFolder, numberedFolderName(kSubBankFolderPrefix, subBankNumber),
                            kSubBankNameFileName, name, nullptr, contents);
}

int Bank::deleteSubBankFiles(const std::string& bankFolder, int s) {
    const std::shared_ptr<SubBank> subBank = subBankAt(s);
    if (subBank == nullptr) return kFileCannotOpen;
    return withdrawFolder(settings_, bankFolder, numberedFolderName(kSubBankFolderPrefix, subBank->index()));
}

int Bank::firstFreeBankFolder(const PresetStoreSettings* settings) {
    auto file = createFileIO(settings);
    int n = 0;
    for (; n < INT_MAX; ++n) {
        const std::string path = joinLibraryPath(*settings, bankFolderPath(*settings, n), kBankNameFileName);
        if (file->open(path.c_str(), "rb") != kFileOk) break;
        file->close();
    }
    return n;
}

int Bank::countSubBankFolders(const PresetStoreSettings* settings, const std::string& bankFolder) {
    return countNumberedFolders({settings, bankFolder, kSubBankFolderPrefix, kSubBankNameFileName});
}

int Bank::countPresetFolders(const PresetStoreSettings* settings, const std::string& bankFolder, int s) {
    return countNumberedFolders(
        {settings, subBankFolderPath(*settings, bankFolder, s), kPresetFolderPrefix, kPresetNameFileName});
}

}  // namespace ostinar
