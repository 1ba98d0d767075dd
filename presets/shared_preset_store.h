#pragma once

// The process-wide preset store: made by the first plug-in instance that
// joins it and released when the last one goes. presetStoreMutex guards only
// the making (with the loading of the tree and the repair pass) and the
// release; the store guards its own tree.

#include <mutex>

namespace ostinar {

class PresetStore;
class PresetStoreSettings;
class PresetTreeListener;

std::mutex& presetStoreMutex();

// Makes the store from the settings when none exists, registers the
// listener, and runs the repair pass when exactly one running instance is
// counted. The store stays valid until destroySharedPresetStore.
PresetStore* joinSharedPresetStore(const PresetStoreSettings& settings, PresetTreeListener* listener);
// Null while no store exists.
PresetStore* sharedPresetStore();
// Releases the store (writing its cache and session marker) and the
// process-wide preferences. Called when the last plug-in instance goes.
void destroySharedPresetStore();

}  // namespace ostinar
