// Bank import: a bank file read into a temporary Bank, then written as a new
// bank folder. The file comes from anywhere, so it is read defensively: only
// the "BANK" record's tag is tested (the others are taken by position), a
// record longer than a record may hold is refused before it is read, a short
// read ends the import, and counts are bounded by the records the file really
// holds. Names and values reach the disk as the single words the library's
// readers take back, so no record can add lines to a parameter file or leave
// a name that reads back differently. An import that fails leaves no folder.

#include <unistd.h>

#include <atomic>

#include <juce_core/juce_core.h>
#include "presets/bank.h"
#include "presets/file_dialogs.h"
#include "presets/file_io.h"
#include "presets/folder_listing.h"
#include "presets/library_paths.h"
#include "presets/library_word.h"
#include "presets/preset_store_settings.h"

namespace ostinar {

namespace {

// Shown through the window system when there is one; headless, and while
// warnings are quiet (the autoload inside a plug-in's constructor), it is
// only logged.
void reportCorruptedFile() {
    if (FileDialogHost* host = fileDialogHost(); host != nullptr && !warningsAreQuiet()) {
        host->showWarning(kImportFailedTitle, kImportFailedMessage);
        return;
    }
    juce::Logger::writeToLog(juce::String(kImportFailedTitle) + ": " + kImportFailedMessage);
}

}  // namespace

// A zero byte ends a record's text, as it ends the C texts the file's
// records were made from.
int Bank::readRecordText(const char* tag, std::string& out) {
    if (const int read = chunks_.readRecord(tag); read != kFileOk) return read;
    const std::string_view data = chunks_.data();
    out.assign(data.substr(0, data.find('\0')));
    return kFileOk;
}

// A count record's number, 0 when its data is no number.
int Bank::readRecordCount(const char* tag, int& out) {
    if (const int read = chunks_.readRecord(tag); read != kFileOk) return read;
    out = 0;
    return chunks_.dataAsInt(&out);
}

int Bank::importBankFile(const std::string& /*rootFolder*/, CCPFileIO* in) {
    if (const int read = readBankFile(in); read != kFileOk) return read;
    return writeToFolders();
}

int Bank::readBankFile(CCPFileIO* in) {
    if (const int attached = chunks_.attach(in); attached != kFileOk) return attached;
    const std::string headerTag = settings_->headerString();
    if (const int read = chunks_.readRecord(headerTag.c_str()); read != kFileOk) return read;
    const std::string_view header = chunks_.data();
    header_.fill('\0');
    std::copy_n(header.begin(), std::min(header.size(), header_.size()), header_.begin());

    if (const int read = chunks_.readRecord("BANK"); read != kFileOk) return read;
    if (!chunks_.lastTagMatched()) {
        reportCorruptedFile();
        return kFileCannotOpen;
    }
    const std::string_view name = chunks_.data();
    name_.assign(name.substr(0, name.find('\0')));

    int count = 0;
    if (const int read = readRecordCount("NBSB", count); read != kFileOk) return read;
    if (count <= 0) return kRecordCountOutOfRange;
    return readSubBankRecords(count);
}

int Bank::readSubBankRecords(int count) {
    for (int s = 0; s < count; ++s) {
        auto subBank = std::make_shared<SubBank>(settings_);
        std::string name;
        if (const int read = readRecordText("SBNK", name); read != kFileOk) return read;
        subBank->setName(name.c_str());
        int presets = 0;
        if (const int read = readRecordCount("NBPR", presets); read != kFileOk) return read;
        if (presets <= 0) return kRecordCountOutOfRange;
        if (const int read = readPresetRecords(*subBank, presets); read != kFileOk) return read;
        addSubBank(std::move(subBank), std::string(), false);
    }
    return kFileOk;
}

int Bank::readPresetRecords(SubBank& subBank, int count) {
    for (int p = 0; p < count; ++p) {
        auto preset = std::make_shared<Preset>();
        std::string name;
        if (const int read = readRecordText("PRST", name); read != kFileOk) return read;
        preset->setName(name.c_str());
        int parameters = 0;
        if (const int read = readRecordCount("NBPA", parameters); read != kFileOk) return read;
        if (parameters < 0) return kRecordCountOutOfRange;
        if (const int read = readParameterRecords(*preset, parameters); read != kFileOk) return read;
        subBank.addPreset(std::move(preset), std::string(), 0, false);
    }
    return kFileOk;
}

int Bank::readParameterRecords(Preset& preset, int count) {
    for (int k = 0; k < count; ++k) {
        std::string name;
        std::string value;
        if (const int read = readRecordText("PARA", name); read != kFileOk) return read;
        if (const int read = readRecordText("PARV", value); read != kFileOk) return read;
        PresetParameter parameter;
        parameter.setName(name.c_str());
        parameter.setValue(value.c_str());
        preset.addParameter(std::move(parameter));
    }
    return kFileOk;
}

int Bank::writeContentsTo(const std::string& bankFolder, NameFileForm form) {
    name_ = presetAttributeText(name_);
    const std::string nameFile = joinLibraryPath(*settings_, bankFolder, kBankNameFileName);
    int result = form == NameFileForm::Terminated ? writeTerminatedNameFile(settings_, nameFile, name_)
                                                  : writeNameFile(settings_, nameFile, name_);
    for (int s = 0; result == kFileOk && s < subBankCount(); ++s) {
        SubBank& subBank = *subBankAt(s);
        result = writeSubBankToFolders(subBank, bankFolder);
    }
    return result;
}

int Bank::writeToFolders(NameFileForm form) {
    const int number = firstFreeBankFolder(settings_);
    const std::string root = settings_->rootFolder();
    const std::string bankFolder = bankFolderPath(*settings_, number);
    const std::string folderName = numberedFolderName(kBankFolderPrefix, number);
    auto file = createFileIO(settings_);
    // A folder without a readable bank name file is no bank, but what it
    // holds is not the import's to delete: the bank is written into it.
    if (folderExists(settings_, bankFolder)) {
        if (writeContentsTo(bankFolder, form) != kFileOk) {
            // Without its name file the folder is no bank the next scan lists.
            file->deleteFile(joinLibraryPath(*settings_, bankFolder, kBankNameFileName).c_str());
            return kFileCannotOpen;
        }
        index_ = number;
        return kFileOk;
    }
    // Built whole in a hidden folder that no scan lists, then renamed into
    // place: no process, and no start after a crash, ever meets half a bank.
    removeDeadImportFolders(settings_);
    static std::atomic<int> serial{0};
    const std::string staging =
        kImportFolderPrefix + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1));
    const std::string stagingPath = joinLibraryPath(*settings_, root, staging);
    if (file->createFolder(root.c_str(), staging.c_str()) != kFileOk) return kFileCannotOpen;
    if (writeContentsTo(stagingPath, form) != kFileOk ||
        file->renameChild(root.c_str(), staging.c_str(), folderName.c_str()) != kFileOk) {
        file->deleteFolder(stagingPath.c_str());
        return kFileCannotOpen;
    }
    index_ = number;
    return kFileOk;
}

// Imports run under the library lock, so a hidden import folder met there is
// the leftover of a process that died importing.
void Bank::removeDeadImportFolders(const PresetStoreSettings* settings) {
    auto file = createFileIO(settings);
    const std::string root = settings->rootFolder();
    for (const std::string& name : listFolderEntries(*file, root, ListedKind::Folders))
        if (name.rfind(kImportFolderPrefix, 0) == 0)
            file->deleteFolder(joinLibraryPath(*settings, root, name).c_str());
}

int Bank::writeSubBankToFolders(SubBank& subBank, const std::string& bankFolder) {
    subBank.setName(presetAttributeText(subBank.name()).c_str());
    int result = writeSubBankFolder(settings_, subBank.name(), bankFolder, subBank.index());
    for (int p = 0; result == kFileOk && p < subBank.presetCount(); ++p)
        result = writePresetToFolders(*subBank.presetAt(p), bankFolder, subBank.index());
    return result;
}

// The preset's folder, then its parameter file: one "name value" line per
// parameter whose name and value each make a word.
int Bank::writePresetToFolders(Preset& preset, const std::string& bankFolder, int s) {
    preset.setName(presetAttributeText(preset.name()).c_str());
    int result = SubBank::writePresetFolder(settings_, preset.name(), bankFolder, s, preset.index());
    if (result != kFileOk) return result;
    std::string lines;
    for (int k = 0; k < preset.parameterCount(); ++k) {
        const PresetParameter* parameter = preset.parameterAt(k);
        const std::string name = presetAttributeText(parameter->name());
        const std::string value = presetAttributeText(parameter->value());
        if (name.empty() || value.empty()) continue;
        lines += name + " " + value + "\n";
    }
    auto file = createFileIO(settings_);
    const std::string path = joinLibraryPath(
        *settings_, presetFolderPath(*settings_, bankFolder, s, preset.index()), kPresetParameterFileName);
    if (file->open(path.c_str(), "w") != kFileOk) return kFileCannotOpen;
    result = lines.empty() ? kFileOk : file->write(lines.data(), 1, lines.size());
    const int closed = file->close();
    return result != kFileOk ? result : closed;
}

}  // namespace ostinar
