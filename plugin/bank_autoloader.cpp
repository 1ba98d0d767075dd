#include "plugin/bank_autoloader.h"

#include "presets/file_dialogs.h"
#include "presets/file_io.h"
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
    const juce::Array<juce::File> files = listAutoloadFiles(folder, *settings);
    int candidates = 0;
    for (const juce::File& file : files)
        if (!isAlreadyImported(nameWithoutExtension(file).c_str())) ++candidates;
    if (candidates == 0) return;
    BankAutoLoader loader(*this, files, *settings);
    loader.run();
}

BankAutoLoader::BankAutoLoader(IAutoloaderSupport& support, const juce::Array<juce::File>& files,
                               const PresetStoreSettings& settings)
    : juce::Thread("autoload"), support_(support), files_(files), settings_(settings) {}

void BankAutoLoader::run() {
    // Inside a plug-in's constructor no window may open: a damaged file is
    // only logged, and it leaves no bank behind.
    const QuietWarningsScope quiet;
    for (const juce::File& file : files_) {
        if (support_.isAlreadyImported(nameWithoutExtension(file).c_str())) continue;
        std::unique_ptr<CCPFileIO> bankFile = createFileIO(&settings_);
        if (bankFile->openAbsolute(file.getFullPathName().toRawUTF8(), "rb") != kFileOk) continue;
        support_.importBank(bankFile.get());
        bankFile->close();
    }
}

}  // namespace ostinar
