#include "presets/sub_bank.h"

#include "presets/file_io.h"
#include "presets/library_paths.h"
#include "presets/library_word.h"

namespace ostinar {

namespace {

std::shared_ptr<Preset> newPreset(int /*number*/) { return std::make_shared<Preset>(); }

}  // namespace

int SubBank::setName(const char* name) {
    name_ = name != nullptr ? name : "";
    return kFileOk;
}

NumberedFolders SubBank::presetFolders(const std::string& bankFolder, int subBankNumber) const {
    return {settings_, subBankFolderPath(*settings_, bankFolder, subBankNumber), kPresetFolderPrefix,
            kPresetNameFileName};
}

int SubBank::addPreset(std::shared_ptr<Preset> preset, const std::string& bankFolder, int subBankNumber,
                       bool writeFolder) {
    if (preset == nullptr) return kFileCannotOpen;
    const int number = presetCount();
    if (writeFolder) {
        const int written = writePresetFolder(settings_, preset->name(), bankFolder, subBankNumber, number);
        if (written != kFileOk) return written;
        preset->setName(presetAttributeText(preset->name()).c_str());
    }
    preset->setIndex(number);
    presets_.append(std::move(preset));
    return kFileOk;
}

void SubBank::appendPreset(std::shared_ptr<Preset> preset) {
    if (preset != nullptr) presets_.append(std::move(preset));
}

int SubBank::removePreset(const std::string& bankFolder, int subBankNumber, int position) {
    const std::shared_ptr<Preset> preset = presets_.at(position);
    if (preset == nullptr) return kFileCannotOpen;
    const int deleted = deletePresetFiles(settings_, bankFolder, subBankNumber, preset->index());
    if (deleted != kFileOk) {
        rereadPresets(bankFolder, subBankNumber);
        return deleted;
    }
    presets_.removeAt(position);
    return kFileOk;
}

int SubBank::sortPresets(const std::string& bankFolder, int subBankNumber) {
    return presets_.sortAndRenumber(presetFolders(bankFolder, subBankNumber), newPreset);
}

void SubBank::rereadPresets(const std::string& bankFolder, int subBankNumber) {
    presets_.reread(presetFolders(bankFolder, subBankNumber), newPreset);
}

int SubBank::writePresetFolder(const PresetStoreSettings* settings, const std::string& name,
                               const std::string& bankFolder, int subBankNumber, int presetNumber,
                               const EntryContents& contents) {
    return writeEntryFolder(settings, subBankFolderPath(*settings, bankFolder, subBankNumber),
                            numberedFolderName(kPresetFolderPrefix, presetNumber), kPresetNameFileName, name,
                            kPresetParameterFileName, contents);
}

int SubBank::deletePresetFiles(const PresetStoreSettings* settings, const std::string& bankFolder,
                               int subBankNumber, int presetNumber) {
    return withdrawFolder(settings, subBankFolderPath(*settings, bankFolder, subBankNumber),
                          numberedFolderName(kPresetFolderPrefix, presetNumber));
}

}  // namespace ostinar
