#pragma once

// The process-wide preset store: made by the first plug-in instance that
// joins it and released when the last one leaves. presetStoreMutex guards
// the making (with the loading of the tree and the repair pass), the count
// of members and the release; the store guards its own tree.

#include <mutex>

namespace ostinar {

class PresetStore;
class PresetStoreSettings;
class PresetTreeListener;

std::mutex& presetStoreMutex();

// Makes the store from the settings when none exists, registers the
// listener, counts one member more and runs the repair pass when exactly
// one running instance is counted. The store stays valid until its last
// member has left.
PresetStore* joinSharedPresetStore(const PresetStoreSettings& settings, PresetTreeListener* listener);
// Unregisters the listener (waiting for a notification under way, so it is
// never told afterwards) and counts one member less; the last member's
// leaving releases the store, which writes its cache and session marker.
void leaveSharedPresetStore(PresetTreeListener* listener);
// Null while no store exists.
PresetStore* sharedPresetStore();

}  // namespace ostinar
