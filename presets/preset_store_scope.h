#pragma once

// A change of the shared store: holds the library (the library lock across
// processes, the tree lock within this one) while the change runs, and
// tells the listeners what changed once both are released.
//
// Lock order: a caller that takes a plug-in instance's state lock and changes
// the library takes the library (LibraryHold) first, so no thread waits for
// another process while holding a lock the host's threads may want.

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
        std::vector<Change> changes = takePending();
        store_.endHold();
        hold_.unlock();
        store_.deliver(changes);
    }
    // Tells the listeners now what the scope has changed so far (the tree
    // read again as it began): for a scope that does not hold the tree.
    void deliverPending() { store_.deliver(takePending()); }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    std::vector<Change> takePending() {
        if (!tree_.owns_lock()) tree_.lock();
        std::vector<Change> changes = std::move(store_.pending_);
        store_.pending_.clear();
        tree_.unlock();
        return changes;
    }

    PresetStore& store_;
    std::unique_lock<std::recursive_mutex> hold_;
    std::unique_lock<std::recursive_mutex> tree_;
};

class PresetStore::LibraryHold {
public:
    // bank, subBank and preset: an entry as the caller saw the tree before
    // the hold (-1 for a level not named), found again in the tree now held.
    explicit LibraryHold(PresetStore& store, int bank = -1, int subBank = -1, int preset = -1)
        : scope_(store, false) {
        {
            std::lock_guard<std::recursive_mutex> tree(store.treeMutex_);
            place_ = store.currentPlace(bank, subBank, preset);
        }
        // From here the caller's numbers are those of the tree now held; the
        // listeners find their selections again in it before the caller goes on.
        store.forgetStaleTree();
        scope_.deliverPending();
    }
    int bank() const { return place_.bank; }
    int subBank() const { return place_.subBank; }
    int preset() const { return place_.preset; }

private:
    ChangeScope scope_;
    Place place_;
};

}  // namespace ostinar
