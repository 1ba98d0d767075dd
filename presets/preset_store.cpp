/*
 * Keeps the library's banks, sub-banks and presets in memory, in step with folders that other
 * processes may change. Work on the library runs between beginHold and endHold: the outermost pair
 * takes and releases the library lock, reads the tree again when the stamp on disk is not the one
 * last seen, and stamps a change made meanwhile. A tree replaced during a hold is kept until its
 * end, so that positions from it can still be translated by name. Readers take treeMutex_ and
 * address banks by list position, the position after the last one being the merged bank.
 */
#include "presets/preset_store.h"

#include "presets/data_folder.h"
#include "presets/file_io.h"
#include "presets/library_paths.h"
#include "presets/library_recovery.h"
#include "presets/preset_store_scope.h"
#include "presets/preset_tree_listener.h"

#include <algorithm>

namespace ostinar {

PresetStore::PresetStore(const PresetStoreSettings& settings)
    : libraryLock_(dataFolder() / kLibraryLockFileName),
      allBank_(std::make_shared<Bank>(&settings_)),
      settings_(settings) {
    std::lock_guard<std::recursive_mutex> hold(holdMutex_);
    // beginHold takes the library lock but reads no tree until loaded_ is set, which happens below
    // once the first read is done.
    beginHold();
    {
        std::lock_guard<std::recursive_mutex> guard(treeMutex_);
        instanceNumber_ = runningInstanceCount() + 1;
        // What a process that died changing the library left is put right
        // first; a cache written before then no longer describes the folders.
        if (libraryLock_.held() && recoverLibrary(settings_)) rebuildRequested_ = true;
        checkSessionMarker();
        // A failed first read gets one more try, with the rebuild requested and the banks of the
        // first attempt discarded.
        if (readCache() != 0) {
            rebuildRequested_ = true;
            discardBanks();
            readCache();
        }
        mergeBanks();
    }
    // Noted while the hold lasts, so the next beginHold compares against the stamp this tree was
    // read under.
    seenStamp_ = libraryLock_.stamp();
    loaded_ = true;
    endHold();
}

PresetStore::~PresetStore() {
    std::lock_guard<std::recursive_mutex> hold(holdMutex_);
    // The scan of the folders is not to meet another process's change half
    // done; the tree itself is not needed any more, so it is not read again.
    const bool locked = libraryLock_.lock();
    {
        std::lock_guard<std::recursive_mutex> guard(treeMutex_);
        writeCache(false);
        writeSessionMarker();
    }
    // The cache and the session marker are written even when the lock was not obtained; only a
    // lock taken here is given back.
    if (locked) libraryLock_.unlock();
}

// ---- Holding the library ----

void PresetStore::beginHold() {
    // Nested holds only count. The depth goes up even when the lock is refused, so each beginHold
    // needs its endHold.
    if (holdDepth_++ > 0) return;
    if (!libraryLock_.lock() || !loaded_) return;
    // rereadDue_ forces a read even when the stamp is unchanged. It is tested only once the lock
    // is held, so a refused lock leaves it set for a later hold.
    if (rereadDue_ || libraryLock_.stamp() != seenStamp_) {
        rereadDue_ = false;
        reloadFromFolders();
    }
}

void PresetStore::endHold() {
    if (--holdDepth_ > 0) return;
    // Taking over its own new stamp keeps this store from reading the tree again because of a
    // change it made itself.
    if (changedUnderHold_ && libraryLock_.held()) seenStamp_ = libraryLock_.writeNewStamp();
    changedUnderHold_ = false;
    changeStarted_ = false;
    forgetStaleTree();
    libraryLock_.unlock();
}

// Stamps the library before the first change of a hold, and endHold stamps it again afterwards. If
// the process ends in between, other stores already see a stamp they do not know and read the
// folders again. Later calls in the same hold only mark the change.
void PresetStore::startChange() {
    markChanged();
    if (changeStarted_ || !libraryLock_.held()) return;
    changeStarted_ = true;
    seenStamp_ = libraryLock_.writeNewStamp();
}

// From here on currentPlace returns positions unchanged, so a position taken from the old tree has
// to be translated before the hold ends.
void PresetStore::forgetStaleTree() {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    staleBanks_.clear();
    staleAll_.reset();
}

namespace {

// What a loaded preset file left on the library's preset ("@ATTR" lines) is
// what the next save writes back: it goes over to the same preset of the
// tree read again.
void carryAttributes(const Bank& from, Bank& to) {
    // Sub-banks and presets are matched by name, not position, because the tree read again may
    // list them in another order. One without a namesake in the old tree is left as it was read.
    for (int s = 0; s < to.subBankCount(); ++s) {
        const std::shared_ptr<SubBank> target = to.subBankAt(s);
        const std::shared_ptr<SubBank> source = from.subBankAt(from.subBankIndexOf(target->name().c_str()));
        if (!source) continue;
        for (int p = 0; p < target->presetCount(); ++p) {
            const std::shared_ptr<Preset> preset = target->presetAt(p);
            const std::shared_ptr<Preset> old =
                source->presetAt(source->presetIndexOf(preset->name().c_str()));
            if (!old) continue;
            // Joining with '=' splits back into the same two parts: a stored name holds no '='
            // because it was cut at the first one. An attribute the target already has keeps its
            // value.
            for (int a = 0; a < old->attributeCount(); ++a)
                preset->addAttributeLine(old->attributeAt(a)->name() + "=" + old->attributeAt(a)->value());
        }
    }
}

}  // namespace

void PresetStore::reloadFromFolders() {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    // Both halves of the old tree are set aside together, since currentPlace recognises the old
    // merged bank by the number of old banks.
    staleBanks_ = std::move(banks_);
    banks_.clear();
    staleAll_ = std::exchange(allBank_, std::make_shared<Bank>(&settings_));
    // banks_ is empty at this point, and the loop below relies on this call having filled it from
    // the folders.
    writeCache(true);
    for (const auto& bank : banks_)
        for (const auto& old : staleBanks_)
            if (old->name() == bank->name()) {
                carryAttributes(*old, *bank);
                break;
            }
    mergeBanks();
    noteRenamedBanks();
    seenStamp_ = libraryLock_.stamp();
    ++reloadCount_;
    notify(Change::Banks);
    notify(Change::SubBanks);
    notify(Change::Presets);
}

// Reads the folders again and drops the old tree at once, so positions are no longer translated.
// The flag makes the next outermost hold that gets the lock read once more, whatever the stamp
// says.
void PresetStore::rereadAfterRefusal() {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    reloadFromFolders();
    staleBanks_.clear();
    staleAll_.reset();
    rereadDue_ = true;
}

// Translates a position in the replaced tree into one in the present tree by looking up names.
// With old banks A, B and new banks X, A, B, bank 1 becomes 2 and the merged bank goes from 2 to
// 3. The search stops at the first level that cannot be matched, so the levels found before it are
// still returned.
PresetStore::Place PresetStore::currentPlace(int b, int s, int p) const {
    if (!staleAll_) return {b, s, p};
    Place at;
    std::shared_ptr<Bank> old;
    if (b == int(staleBanks_.size())) {
        old = staleAll_;
        at.bank = int(banks_.size());
    } else if (b >= 0 && std::size_t(b) < staleBanks_.size()) {
        old = staleBanks_[std::size_t(b)];
        at.bank = indexOfBank(old->name());
    }
    const std::shared_ptr<Bank> bank = bankOrMerged(at.bank);
    if (!old || !bank || s < 0) return at;
    const std::shared_ptr<SubBank> oldSubBank = old->subBankAt(s);
    if (!oldSubBank) return at;
    at.subBank = bank->subBankIndexOf(oldSubBank->name().c_str());
    const std::shared_ptr<SubBank> subBank = bank->subBankAt(at.subBank);
    const std::shared_ptr<Preset> oldPreset = p >= 0 ? oldSubBank->presetAt(p) : nullptr;
    if (!oldPreset || !subBank) return at;
    at.preset = subBank->presetIndexOf(oldPreset->name().c_str());
    return at;
}

// ---- Listeners ----

void PresetStore::addListener(PresetTreeListener* listener) {
    std::lock_guard<std::recursive_mutex> guard(listenerMutex_);
    listeners_.push_back(listener);
}

// Takes the mutex that deliver holds during callbacks, so a call from another thread waits until
// the delivery is over. A listener added twice is called twice for a change, and one call here
// removes one entry.
void PresetStore::removeListener(PresetTreeListener* listener) {
    std::lock_guard<std::recursive_mutex> guard(listenerMutex_);
    auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found != listeners_.end()) listeners_.erase(found);
}

void PresetStore::deliver(const std::vector<Change>& pending) {
    // A tree read again and the change made on it are one news for a listener.
    std::vector<Change> changes;
    // Keeps the first of each kind in order: Banks, SubBanks, Presets, Presets becomes Banks,
    // SubBanks, Presets.
    for (Change change : pending)
        if (std::find(changes.begin(), changes.end(), change) == changes.end()) changes.push_back(change);
    if (changes.empty()) return;
    std::lock_guard<std::recursive_mutex> guard(listenerMutex_);
    // A listener may unregister itself (or another) from its callback.
    const std::vector<PresetTreeListener*> listeners = listeners_;
    for (Change change : changes)
        for (PresetTreeListener* listener : listeners) {
            // The copy may still hold a listener that an earlier callback removed and that may be
            // gone by now, so the live list decides. One added during the delivery is not in the
            // copy and first hears of the next.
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
    // Takes no lock, like the two lookups after it: the caller holds treeMutex_. The sign is
    // tested before the cast, which would turn -1 into a huge position.
    return b >= 0 && std::size_t(b) < banks_.size() ? banks_[std::size_t(b)] : nullptr;
}

std::shared_ptr<SubBank> PresetStore::realSubBank(int b, int s) const {
    const std::shared_ptr<Bank> bank = realBank(b);
    return bank ? bank->subBankAt(s) : nullptr;
}

// With three banks, 0 to 2 are real, 3 is the merged one and any other position gives null.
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
    // A position that is not listed falls back to the folder of that number.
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
    // A missing sub-bank counts as 0 presets in the merged bank but as -1 in a real one; a missing
    // bank is -1 too.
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

// For callers that already hold treeMutex_. The position may lie in the merged bank.
std::shared_ptr<Preset> PresetStore::presetAtLocked(int b, int s, int p) const {
    const std::shared_ptr<Bank> bank = bankOrMerged(b);
    const std::shared_ptr<SubBank> subBank = bank ? bank->subBankAt(s) : nullptr;
    return subBank ? subBank->presetAt(p) : nullptr;
}

// Returns copies, so the caller can use them after the mutex is released. An empty list means
// either no such preset or one without attributes.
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
    // kFileCannotOpen stands both for a missing preset and for a line without '='.
    return preset ? preset->addAttributeLine(line) : kFileCannotOpen;
}

bool PresetStore::mergedPresetOrigin(int b, int s, int p, int& originBank, int& originSubBank,
                                     int& originPreset) const {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    // Only positions in the merged bank have an origin to report. On false the three outputs are
    // left untouched.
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

// The first bank of that name wins, and the merged bank is not searched. The mutex is recursive,
// so currentPlace can call this with it already held.
int PresetStore::indexOfBank(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> guard(treeMutex_);
    for (std::size_t b = 0; b < banks_.size(); ++b)
        if (banks_[b]->name() == name) return int(b);
    return -1;
}

// Here b is the folder's number; listedBankFolder is the one that starts from a list position.
std::string PresetStore::bankFolderPath(int b) const { return ostinar::bankFolderPath(settings_, b); }

// ---- Files of one preset ----

std::unique_ptr<CCPFileIO> PresetStore::openPresetFile(int b, int s, int p, const char* mode) const {
    // b is a list position and is resolved to the bank's own folder, while s and p go into the
    // path as given. treeMutex_ is held only for that lookup, not while the file is opened.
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
