#include "presets/preset_store.h"

#include "presets/file_io.h"
#include "presets/library_paths.h"
#include "presets/preset_store_scope.h"
#include "presets/preset_tree_listener.h"

#include <algorithm>

namespace ostinar {

PresetStore::PresetStore(const PresetStoreSettings& settings)
    : allBank_(std::make_shared<Bank>(&settings_)), settings_(settings) {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    instanceNumber_ = runningInstanceCount() + 1;
    checkSessionMarker();
    if (readCache() != 0) {
        rebuildRequested_ = true;
        discardBanks();
        readCache();
    }
    mergeBanks();
}

PresetStore::~PresetStore() {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    writeCache(false);
    writeSessionMarker();
}

// ---- Listeners ----

void PresetStore::addListener(PresetTreeListener* listener) {
    std::lock_guard<std::recursive_mutex> guard(listenerMutex_);
    listeners_.push_back(listener);
}

void PresetStore::removeListener(PresetTreeListener* listener) {
    std::lock_guard<std::recursive_mutex> guard(listenerMutex_);
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found != listeners_.end()) listeners_.erase(found);
}

void PresetStore::deliver(const std::vector<Change>& changes) {
    if (changes.empty()) return;
    std::lock_guard<std::recursive_mutex> guard(listenerMutex_);
    // A listener may unregister itself (or another) from its callback.
    const std::vector<PresetTreeListener*> listeners = listeners_;
    for (Change change : changes)
        for (PresetTreeListener* listener : listeners) {
            if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
            switch (change) {
                case Change::Banks:
                    listener->banksChanged();
                    break;
                case Change::SubBanks:
                    listener->subBanksChanged();
                    break;
                case Change::Presets:
                    listener->presetsChanged();
                    break;
            }
        }
}

// ---- Reading ----

std::shared_ptr<Bank> PresetStore::realBank(int b) const {
    return b >= 0 && std::size_t(b) < banks_.size() ? banks_[std::size_t(b)] : nullptr;
}

std::shared_ptr<SubBank> PresetStore::realSubBank(int b, int s) const {
    const std::shared_ptr<Bank> bank = realBank(b);
    return bank ? bank->subBankAt(s) : nullptr;
}

std::shared_ptr<Bank> PresetStore::bankOrMerged(int b) const {
    return b == int(banks_.size()) ? allBank_ : realBank(b);
}

std::string PresetStore::folderOf(const Bank& bank) const {
    return ostinar::bankFolderPath(settings_, bank.index());
}

// A listed bank's number names its folder, also when a refused renumbering
// (or an adopted bank read into the first free folder) leaves it away from
// its list position.
std::string PresetStore::listedBankFolder(int b) const {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    const std::shared_ptr<Bank> bank = realBank(b);
    return bank ? folderOf(*bank) : bankFolderPath(b);
}

NumberedFolders PresetStore::bankFolders() const {
    return {&settings_, settings_.rootFolder(), kBankFolderPrefix, kBankNameFileName};
}

int PresetStore::bankCount() const {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    return int(banks_.size());
}

int PresetStore::bankCountWithAll() const { return bankCount() + 1; }

std::shared_ptr<Bank> PresetStore::bankAt(int b) const {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    return bankOrMerged(b);
}

std::string PresetStore::bankName(int b) const {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    if (b == int(banks_.size())) return kMergedBankName;
    const std::shared_ptr<Bank> bank = realBank(b);
    return bank ? bank->name() : kNoEntryName;
}

int PresetStore::subBankCount(int b) const {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    const std::shared_ptr<Bank> bank = bankOrMerged(b);
    return bank ? bank->subBankCount() : 0;
}

int PresetStore::presetCount(int b, int s) const {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    const std::shared_ptr<Bank> bank = bankOrMerged(b);
    if (!bank) return -1;
    const std::shared_ptr<SubBank> subBank = bank->subBankAt(s);
    if (subBank) return subBank->presetCount();
    return bank == allBank_ ? 0 : -1;
}

std::string PresetStore::subBankName(int b, int s) const {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    const std::shared_ptr<Bank> bank = bankOrMerged(b);
    const std::shared_ptr<SubBank> subBank = bank ? bank->subBankAt(s) : nullptr;
    return subBank ? subBank->name() : kNoEntryName;
}

std::string PresetStore::presetName(int b, int s, int p) const {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    const std::shared_ptr<Bank> bank = bankOrMerged(b);
    const std::shared_ptr<SubBank> subBank = bank ? bank->subBankAt(s) : nullptr;
    const std::shared_ptr<Preset> preset = subBank ? subBank->presetAt(p) : nullptr;
    return preset ? preset->name() : kNoEntryName;
}

std::shared_ptr<Preset> PresetStore::presetAtLocked(int b, int s, int p) const {
    const std::shared_ptr<Bank> bank = bankOrMerged(b);
    const std::shared_ptr<SubBank> subBank = bank ? bank->subBankAt(s) : nullptr;
    return subBank ? subBank->presetAt(p) : nullptr;
}

std::vector<std::pair<std::string, std::string>> PresetStore::presetAttributes(int b, int s, int p) const {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    std::vector<std::pair<std::string, std::string>> attributes;
    if (const std::shared_ptr<Preset> preset = presetAtLocked(b, s, p)) {
        for (int i = 0; i < preset->attributeCount(); ++i)
            if (const PresetAttribute* a = preset->attributeAt(i))
                attributes.emplace_back(a->name(), a->value());
    }
    return attributes;
}

int PresetStore::addPresetAttributeLine(int b, int s, int p, std::string_view line) {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    const std::shared_ptr<Preset> preset = presetAtLocked(b, s, p);
    return preset ? preset->addAttributeLine(line) : kFileCannotOpen;
}

bool PresetStore::mergedPresetOrigin(int b, int s, int p, int& originBank, int& originSubBank,
                                     int& originPreset) const {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    if (b != int(banks_.size())) return false;
    const std::shared_ptr<SubBank> subBank = allBank_->subBankAt(s);
    const std::shared_ptr<Preset> preset = subBank ? subBank->presetAt(p) : nullptr;
    if (!preset) return false;
    originBank = preset->originBank();
    originSubBank = preset->originSubBank();
    originPreset = preset->originPreset();
    return true;
}

bool PresetStore::isBankUser(int b) const {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    const std::shared_ptr<Bank> bank = realBank(b);
    return bank && bank->isUser();
}

int PresetStore::indexOfBank(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    for (std::size_t b = 0; b < banks_.size(); ++b)
        if (banks_[b]->name() == name) return int(b);
    return -1;
}

std::string PresetStore::bankFolderPath(int b) const { return ostinar::bankFolderPath(settings_, b); }

// ---- Files of one preset ----

std::unique_ptr<CCPFileIO> PresetStore::openPresetFile(int b, int s, int p, const char* mode) const {
    const std::string path = joinLibraryPath(
        settings_, presetFolderPath(settings_, listedBankFolder(b), s, p), kPresetParameterFileName);
    std::unique_ptr<CCPFileIO> file = createFileIO(&settings_);
    if (file->open(path.c_str(), mode) != kFileOk) return nullptr;
    return file;
}

std::unique_ptr<CCPFileIO> PresetStore::openPresetFileForWrite(int b, int s, int p) const {
    return openPresetFile(b, s, p, "wb");
}

std::unique_ptr<CCPFileIO> PresetStore::openPresetFileForRead(int b, int s, int p) const {
    return openPresetFile(b, s, p, "rt");
}

}  // namespace ostinar
