// The tree cache "kvbt.dat": the names of every bank, sub-bank and preset in
// folder order as chunk records, so the tree can be set up without opening
// every name file:
//
//   <header tag> "0000"   NBBK n
//   per bank:     BANK name, TYPE "FACTORY" | "USER", NBSB m
//   per sub-bank: SBNK name, NBPR k, then k x PRST name
//
// Counts are decimal texts of at least two digits. The file comes from the
// disk, so the reader trusts nothing in it: records are taken in order
// whatever their tags, every count must be positive and a short or overlong
// record ends the reading; the store then rebuilds from the folders.

#include "presets/file_io.h"
#include "presets/library_paths.h"
#include "presets/library_recovery.h"
#include "presets/number_text.h"
#include "presets/numbered_folders.h"
#include "presets/preset_store.h"

#include <cstdio>
#include <cstring>

namespace ostinar {

namespace {

constexpr const char* kFactoryType = "FACTORY";
constexpr const char* kUserType = "USER";

}  // namespace

int PresetStore::writeTextRecord(const char* tag, std::string_view text) {
    chunks_.setTag(tag);
    int result = chunks_.setData(text.data(), text.size());
    if (result == kFileOk) result = chunks_.writeRecord();
    if (result != kFileOk) cacheWritten_ = false;
    return result;
}

int PresetStore::writeCountRecord(const char* tag, int count) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%.2d", count);
    return writeTextRecord(tag, digits);
}

int PresetStore::writeCache(bool makeTree) {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    // The scan finds what a process that died changing the library left put
    // right first; without the lock another process may be under way.
    if (libraryLock_.held()) recoverLibrary(settings_);
    const std::string cachePath = settings_.cacheFileName();
    auto file = createFileIO(&settings_);
    // Without a cache file the scan goes on: the tree is still made.
    cacheWritten_ = file->open(cachePath.c_str(), "wb") == kFileOk;
    chunks_.attach(file.get());
    writeTextRecord(settings_.headerString().substr(0, kRecordTagBytes).c_str(),
                    std::string_view(header_.data(), header_.size()));
    const int banks = Bank::firstFreeBankFolder(&settings_);
    writeCountRecord("NBBK", banks);
    int result = kFileOk;
    for (int b = 0; b < banks && result == kFileOk; ++b) result = writeCacheBank(b, makeTree);
    if (file->state() == kFileStateOpen && file->close() != kFileOk) cacheWritten_ = false;
    chunks_.detach();
    // A cache that lists less than the folders hold would hide entries.
    if (!cacheWritten_ || result != kFileOk) file->deleteFile(cachePath.c_str());
    return result;
}

int PresetStore::writeCacheBank(int b, bool makeTree) {
    const std::string folder = ostinar::bankFolderPath(settings_, b);
    auto file = createFileIO(&settings_);
    if (file->open(joinLibraryPath(settings_, folder, kBankNameFileName).c_str(), "rb") != kFileOk)
        return kFileCannotOpen;
    std::string name;
    std::string type;
    file->readWordText(name);
    file->readWordText(type);
    file->close();
    const bool factory = type == kFactoryType;
    writeTextRecord("BANK", name);
    writeTextRecord("TYPE", factory ? kFactoryType : kUserType);
    std::unique_ptr<Bank> bank;
    if (makeTree) {
        bank = std::make_unique<Bank>(&settings_);
        bank->setName(name.c_str());
        bank->setUser(!factory);
    }
    const std::vector<std::string> subBanks =
        readNamesInARow({&settings_, folder, kSubBankFolderPrefix, kSubBankNameFileName});
    writeCountRecord("NBSB", int(subBanks.size()));
    for (std::size_t s = 0; s < subBanks.size(); ++s)
        writeCacheSubBank(bank.get(), folder, int(s), subBanks[s]);
    if (bank) {
        bank->setIndex(int(banks_.size()));
        banks_.push_back(std::shared_ptr<Bank>(std::move(bank)));
    }
    return kFileOk;
}

void PresetStore::writeCacheSubBank(Bank* bank, const std::string& bankFolder, int s,
                                    const std::string& name) {
    std::shared_ptr<SubBank> subBank;
    if (bank) {
        subBank = std::make_shared<SubBank>(&settings_);
        subBank->setName(name.c_str());
    }
    writeTextRecord("SBNK", name);
    const std::vector<std::string> presets = readNamesInARow(
        {&settings_, subBankFolderPath(settings_, bankFolder, s), kPresetFolderPrefix, kPresetNameFileName});
    writeCountRecord("NBPR", int(presets.size()));
    for (const std::string& presetName : presets) {
        writeTextRecord("PRST", presetName);
        if (subBank) {
            auto preset = std::make_shared<Preset>();
            preset->setName(presetName.c_str());
            subBank->addPreset(preset, std::string(), -1, false);
        }
    }
    if (subBank) bank->addSubBank(subBank, std::string(), false);
}

int PresetStore::readCache() {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    if (settings_.cacheFileName().empty()) return kFileCannotOpen;
    auto file = createFileIO(&settings_);
    if (file->open(settings_.cacheFileName().c_str(), "rb") != kFileOk || rebuildRequested_) {
        if (file->state() == kFileStateOpen) file->close();
        return writeCache(true);
    }
    const int result = readCacheTree(*file);
    file->close();
    return result;
}

int PresetStore::readTextRecord(std::string& out) {
    const int result = chunks_.readRecord(nullptr);
    if (result != kFileOk) return result;
    const std::string_view data = chunks_.data();
    // A name is a text: it ends at a zero byte, as its name file's would.
    out.assign(data.data(), strnlen(data.data(), data.size()));
    return kFileOk;
}

int PresetStore::readCountRecord(int& out) {
    const int result = chunks_.readRecord(nullptr);
    if (result != kFileOk) return result;
    out = 0;
    chunks_.dataAsInt(&out);
    return out > 0 ? kFileOk : kRecordCountOutOfRange;
}

int PresetStore::readCacheTree(CCPFileIO& file) {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    chunks_.attach(&file);
    int result = chunks_.readRecord(nullptr);
    if (result == kFileOk) {
        const std::string_view data = chunks_.data();
        std::memcpy(header_.data(), data.data(), std::min(data.size(), header_.size()));
        int banks = 0;
        result = readCountRecord(banks);
        for (int b = 0; b < banks && result == kFileOk; ++b) result = readBankRecords();
    }
    chunks_.detach();
    return result;
}

int PresetStore::readBankRecords() {
    auto bank = std::make_unique<Bank>(&settings_);
    std::string text;
    int result = readTextRecord(text);
    if (result != kFileOk) return result;
    bank->setName(text.c_str());
    std::string type;
    if (readTextRecord(type) == kFileOk && type == kFactoryType) bank->setUser(false);
    int subBanks = 0;
    result = readCountRecord(subBanks);
    for (int s = 0; s < subBanks && result == kFileOk; ++s) result = readSubBankRecords(*bank);
    if (result != kFileOk) return result;
    bank->setIndex(int(banks_.size()));
    banks_.push_back(std::shared_ptr<Bank>(std::move(bank)));
    return kFileOk;
}

int PresetStore::readSubBankRecords(Bank& bank) {
    auto subBank = std::make_shared<SubBank>(&settings_);
    std::string text;
    int result = readTextRecord(text);
    if (result != kFileOk) return result;
    subBank->setName(text.c_str());
    int presets = 0;
    result = readCountRecord(presets);
    for (int p = 0; p < presets && result == kFileOk; ++p) {
        result = readTextRecord(text);
        if (result != kFileOk) break;
        auto preset = std::make_shared<Preset>();
        preset->setName(text.c_str());
        subBank->addPreset(preset, std::string(), -1, false);
    }
    if (result != kFileOk) return result;
    bank.addSubBank(subBank, std::string(), false);
    return kFileOk;
}

void PresetStore::discardBanks() {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    banks_.clear();
}

}  // namespace ostinar
