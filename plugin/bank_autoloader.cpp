#include "plugin/bank_autoloader.h"

#include <optional>

#include "presets/autoload_record.h"
#include "presets/file_dialogs.h"
#include "presets/file_io.h"
#include "presets/library_paths.h"
#include "presets/preset_store_scope.h"
#include "presets/preset_store_settings.h"
#include "presets/safe_path.h"

namespace ostinar {

namespace {

// ".kvb" gives "*.kvb"; an extension without its dot gets one.
juce::String autoloadPattern(const PresetStoreSettings& settings) {
    std::string extension = settings.getFileExtension();
    if (extension.empty() || extension.front() != '.') extension = "." + extension;
    return juce::String("*") + juce::String::fromUTF8(extension.c_str());
}

std::string nameWithoutExtension(const juce::File& file) {
    return file.getFileNameWithoutExtension().toStdString();
}

AutoloadEntry entryOf(const juce::File& file) {
    return describeAutoloadFile(std::filesystem::path(file.getFullPathName().toStdString()));
}

}  // namespace

juce::Array<juce::File> listAutoloadFiles(const std::string& folder, const PresetStoreSettings& settings) {
    juce::Array<juce::File> files;
    if (folder.empty()) return files;
    const juce::File directory(juce::String::fromUTF8(toNativeSeparators(folder).c_str()));
    if (!directory.isDirectory()) return files;
    const juce::String pattern = autoloadPattern(settings);
    for (const juce::DirectoryEntry& entry :
         juce::RangedDirectoryIterator(directory, false, "*", juce::File::findFiles)) {
        const juce::File file = entry.getFile();
        if (file.getFileName().matchesWildcard(pattern, true)) files.add(file);
    }
    return files;
}

void IAutoloaderSupport::autoload(const PresetStoreSettings* settings) {
    if (settings == nullptr) return;
    std::string folder;
    autoloadFolder(folder);
    const juce::Array<juce::File> listed = listAutoloadFiles(folder, *settings);
    if (listed.isEmpty()) return;
    // Another process starting now waits here, and then finds the banks this
    // one imports and the record of them.
    std::optional<PresetStore::LibraryHold> hold;
    if (PresetStore* store = autoloadStore()) hold.emplace(*store);
    AutoloadRecord record(settings);
    record.read();
    juce::Array<juce::File> files;
    for (const juce::File& file : listed)
        if (!record.contains(entryOf(file)) && !isAlreadyImported(nameWithoutExtension(file).c_str()))
            files.add(file);
    if (files.isEmpty()) return;
    BankAutoLoader loader(*this, files, *settings, &record);
    loader.run();
}

BankAutoLoader::BankAutoLoader(IAutoloaderSupport& support, const juce::Array<juce::File>& files,
                               const PresetStoreSettings& settings, AutoloadRecord* record)
    : juce::Thread("autoload"), support_(support), files_(files), settings_(settings), record_(record) {}

// A file is imported at most once: its record is kept before its bank
// stands, so neither a kill between the two nor a disk that refuses the
// record brings the bank again at every start (the store would name each
// copy anew when the bank is named otherwise than its file).
void BankAutoLoader::run() {
    // Inside a plug-in's constructor no window may open: a damaged file is
    // only logged, and it leaves no bank behind.
    const QuietWarningsScope quiet;
    for (const juce::File& file : files_) {
        if (support_.isAlreadyImported(nameWithoutExtension(file).c_str())) continue;
        // A file the file layer refuses to read is logged by it.
        std::unique_ptr<CCPFileIO> bankFile = createFileIO(&settings_);
        if (bankFile->openAbsolute(file.getFullPathName().toRawUTF8(), "rb") != kFileOk) continue;
        const AutoloadEntry entry = entryOf(file);
        if (record_ != nullptr && !keepRecordOf(entry, file)) {
            bankFile->close();
            continue;
        }
        const bool imported = support_.importBank(bankFile.get());
        bankFile->close();
        // A file that does not import is tried again at the next start.
        if (!imported && record_ != nullptr) forgetRecordOf(entry);
    }
}

bool BankAutoLoader::keepRecordOf(const AutoloadEntry& entry, const juce::File& file) {
    if (entry.fileName.empty()) {
        juce::Logger::writeToLog("Autoload: " + file.getFileName() +
                                 " cannot be read whole; it is not imported");
        return false;
    }
    record_->add(entry);
    if (record_->write() == kFileOk) return true;
    record_->remove(entry);
    juce::Logger::writeToLog("Autoload: " + juce::String::fromUTF8(entry.fileName.c_str()) + " (" +
                             juce::String::fromUTF8(kAutoloadRecordFileName) +
                             " cannot be written) is not imported; the next start tries again");
    return false;
}

void BankAutoLoader::forgetRecordOf(const AutoloadEntry& entry) {
    record_->remove(entry);
    if (record_->write() == kFileOk) return;
    juce::Logger::writeToLog("Autoload: " + juce::String::fromUTF8(entry.fileName.c_str()) +
                             " was not imported and stays recorded as imported in " +
                             juce::String::fromUTF8(kAutoloadRecordFileName) +
                             ", which cannot be written; it is tried again once the file changes");
}

}  // namespace ostinar
