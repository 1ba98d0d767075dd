#pragma once

// A change of the shared store: holds the library (the library lock across
// processes, the tree lock within this one) while the change runs, and
// tells the listeners what changed once both are released.

#include "presets/preset_store.h"

#include <utility>

namespace ostinar {

class PresetStore::ChangeScope {
public:
    // Without holdTree the readers of this process are not kept waiting
    // while the scope lasts; the changes made inside take the tree lock.
    explicit ChangeScope(PresetStore& store, bool holdTree = true) : store_(store), hold_(store.holdMutex_) {
        store_.beginHold();
        tree_ = std::unique_lock<std::recursive_mutex>(store.treeMutex_, std::defer_lock);
        if (holdTree) tree_.lock();
    }
    ~ChangeScope() {
        if (!tree_.owns_lock()) tree_.lock();
        std::vector<Change> changes = std::move(store_.pending_);
        store_.pending_.clear();
        tree_.unlock();
        store_.endHold();
        hold_.unlock();
        store_.deliver(changes);
    }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    PresetStore& store_;
    std::unique_lock<std::recursive_mutex> hold_;
    std::unique_lock<std::recursive_mutex> tree_;
};

class PresetStore::LibraryHold {
public:
    explicit LibraryHold(PresetStore& store) : scope_(store, false) {
        // The caller finds its entries by name under this hold, so the
        // changes it makes take the numbers of the tree now held.
        store.forgetStaleTree();
    }

private:
    ChangeScope scope_;
};

}  // namespace ostinar
