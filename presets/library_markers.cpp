// Marker files by which several processes share one library: running
// markers ("running*" in the marker folder, written by no part of this
// system) count the instances; the session marker tells the next process
// that the tree cache was written at a clean release; a change marker
// "modified<n>" asks instance n to reload the tree.

#include "presets/file_io.h"
#include "presets/folder_listing.h"
#include "presets/preset_store.h"
#include "presets/preset_store_scope.h"

#include <algorithm>

namespace ostinar {

namespace {

bool opensForReading(CCPFileIO& file, const std::string& path) {
    if (file.open(path.c_str(), "rb") != kFileOk) return false;
    file.close();
    return true;
}

void createEmpty(CCPFileIO& file, const std::string& path, const char* mode) {
    if (file.open(path.c_str(), mode) == kFileOk) file.close();
}

}  // namespace

int PresetStore::runningInstanceCount() const {
    auto file = createFileIO(&settings_);
    const std::string prefix = settings_.runningPrefix();
    const std::vector<std::string> names =
        listFolderEntries(*file, settings_.productName(), ListedKind::Files);
    return int(std::count_if(names.begin(), names.end(), [&](const std::string& name) {
        return name.compare(0, prefix.size(), prefix) == 0;
    }));
}

void PresetStore::checkSessionMarker() {
    auto file = createFileIO(&settings_);
    if (opensForReading(*file, settings_.sessionFileName())) {
        file->deleteFile(settings_.sessionFileName().c_str());
        return;
    }
    // Without a clean release the cache may list another library's state.
    if (opensForReading(*file, settings_.cacheFileName()) || rebuildRequested_)
        file->deleteFile(settings_.cacheFileName().c_str());
}

void PresetStore::writeSessionMarker() {
    if (runningInstanceCount() != 1) return;
    auto file = createFileIO(&settings_);
    createEmpty(*file, settings_.sessionFileName(), "wb");
}

std::string PresetStore::changeMarkerPath(int n) const {
    return settings_.modifiedPrefix() + std::to_string(n);
}

int PresetStore::writeChangeMarker(int n) {
    auto file = createFileIO(&settings_);
    const int opened = file->open(changeMarkerPath(n).c_str(), "w");
    if (opened == kFileOk) file->close();
    return opened;
}

bool PresetStore::hasChangeMarker(int n) const {
    auto file = createFileIO(&settings_);
    return opensForReading(*file, changeMarkerPath(n));
}

void PresetStore::deleteChangeMarker(int n) {
    auto file = createFileIO(&settings_);
    file->deleteFile(changeMarkerPath(n).c_str());
}

int PresetStore::notifyOtherInstances() {
    // Processes that count no running markers see the change by the stamp.
    markChanged();
    const int count = runningInstanceCount();
    if (count == 1) return kFileOk;
    for (int n = 1; n <= count; ++n)
        if (n != instanceNumber_) writeChangeMarker(n);
    return kFileOk;
}

bool PresetStore::stampMovedElsewhere() {
    std::unique_lock<std::recursive_mutex> hold(holdMutex_, std::try_to_lock);
    // A hold under way reads the tree again itself when it must.
    if (!hold.owns_lock() || holdDepth_ > 0 || !loaded_) return false;
    // The editor's idle time does not wait for another process's change.
    if (!libraryLock_.tryLock()) return false;
    const bool moved = libraryLock_.stamp() != seenStamp_;
    libraryLock_.unlock();
    return moved;
}

int PresetStore::pollForChanges() {
    // Another process changed the library: taking it reads the tree again
    // and tells the listeners.
    if (stampMovedElsewhere()) ChangeScope scope(*this);
    if (runningInstanceCount() <= 1) return kFileOk;
    if (!hasChangeMarker(instanceNumber_)) return kFileOk;
    ChangeScope scope(*this);
    if (reloading_) return kFileOk;
    reloading_ = true;
    auto file = createFileIO(&settings_);
    const std::string cachePath = settings_.cacheFileName();
    // Without a cache file the marker stays, and the next poll tries again.
    if (!opensForReading(*file, cachePath)) {
        reloading_ = false;
        return kFileOk;
    }
    file->deleteFile(cachePath.c_str());
    writeCache(false);
    std::vector<std::shared_ptr<Bank>> previous = std::move(banks_);
    banks_.clear();
    int read = kFileCannotOpen;
    if (file->open(cachePath.c_str(), "rb") == kFileOk) {
        read = readCacheTree(*file);
        file->close();
    }
    // A cache another process changed under us is not half-trusted.
    if (read != kFileOk) {
        discardBanks();
        writeCache(true);
    }
    deleteChangeMarker(instanceNumber_);
    rebuildAllBank();
    notify(Change::Banks);
    notify(Change::SubBanks);
    notify(Change::Presets);
    previous.clear();
    reloading_ = false;
    return kFileOk;
}

}  // namespace ostinar
