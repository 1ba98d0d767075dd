#pragma once
// Bank files placed in the data folder's "autoload" folder are imported when
// a plug-in instance is constructed, unless a bank of the file's name (without
// its extension) is already there or the file, as it is now, was imported
// before (the record of the data folder, autoload_record.h, kept before the
// bank is imported, so a file is imported at most once). The plug-in
// object supplies the name test, the import, the folder and its library; the
// autoload itself runs on the constructing thread inside the process-wide
// autoload lock and with the library held, so neither instances nor
// processes started at once import one file twice.

#include <juce_core/juce_core.h>

#include <string>

namespace ostinar {

class AutoloadRecord;
struct AutoloadEntry;
class CCPFileIO;
class PresetStore;
class PresetStoreSettings;

class IAutoloaderSupport {
public:
    virtual ~IAutoloaderSupport() = default;
    // A bank of exactly this name exists.
    virtual bool isAlreadyImported(const char* bankName) = 0;
    // Imports the bank file open in file; the autoloader does not use the result.
    virtual bool importBank(CCPFileIO* file) = 0;
    // The data folder's path, the separator "\" and "autoload" (empty when
    // there is no data folder).
    virtual void autoloadFolder(std::string& out) = 0;
    // The library the imports go to, held for the whole autoload; null for
    // none (nothing is held then).
    virtual PresetStore* autoloadStore() { return nullptr; }
    // Imports, one by one on this thread, every file of the autoload folder
    // whose extension is the settings' one (in any case) and whose name is
    // not yet a bank. A missing folder is not touched beyond the test.
    virtual void autoload(const PresetStoreSettings* settings);
};

// The files of the autoload folder ("*" and the settings' extension, without
// regard to case), in the order the file system yields them.
juce::Array<juce::File> listAutoloadFiles(const std::string& folder, const PresetStoreSettings& settings);

// The worker of one autoload. A thread object that is never started: run is
// called on the constructing thread.
class BankAutoLoader : public juce::Thread {
public:
    // With a record, each file goes into it (on the disk) before its import
    // and out again when the import fails.
    BankAutoLoader(IAutoloaderSupport& support, const juce::Array<juce::File>& files,
                   const PresetStoreSettings& settings, AutoloadRecord* record = nullptr);
    // Imports each listed file whose name is not yet a bank (asked again per
    // file, so a bank imported earlier in the run counts).
    void run() override;

private:
    // The entry of file into the record, kept on the disk; false (logged, the
    // record as it was) when it cannot be.
    bool keepRecordOf(const AutoloadEntry& entry, const juce::File& file);
    // The entry out of the record again after an import that failed.
    void forgetRecordOf(const AutoloadEntry& entry);

    IAutoloaderSupport& support_;
    const juce::Array<juce::File>& files_;
    const PresetStoreSettings& settings_;
    AutoloadRecord* record_;
};

}  // namespace ostinar
