#pragma once

// A change of the shared store: holds the tree lock while the change runs
// and tells the listeners what changed once the lock is released.

#include "presets/preset_store.h"

#include <utility>

namespace ostinar {

class PresetStore::ChangeScope {
public:
    explicit ChangeScope(PresetStore& store) : store_(store), lock_(store.treeMutex_) {}
    ~ChangeScope() {
        std::vector<Change> changes = std::move(store_.pending_);
        store_.pending_.clear();
        lock_.unlock();
        store_.deliver(changes);
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    PresetStore& store_;
    std::unique_lock<std::recursive_mutex> lock_;
};

}  // namespace ostinar
