#include "presets/shared_preset_store.h"

#include "presets/preferences.h"
#include "presets/preset_store.h"

#include <memory>

namespace ostinar {

namespace {

std::unique_ptr<PresetStore>& sharedStore() {
    static std::unique_ptr<PresetStore> store;  // under presetStoreMutex
    return store;
}

}  // namespace

std::mutex& presetStoreMutex() {
    static std::mutex lock;
    return lock;
}

PresetStore* joinSharedPresetStore(const PresetStoreSettings& settings, PresetTreeListener* listener) {
    std::lock_guard<std::mutex> guard(presetStoreMutex());
    std::unique_ptr<PresetStore>& store = sharedStore();
    if (!store) store = std::make_unique<PresetStore>(settings);
    if (listener != nullptr) store->addListener(listener);
    if (store->runningInstanceCount() == 1) store->scanAndRepairRoot();
    return store.get();
}

PresetStore* sharedPresetStore() {
    std::lock_guard<std::mutex> guard(presetStoreMutex());
    return sharedStore().get();
}

void destroySharedPresetStore() {
    std::lock_guard<std::mutex> guard(presetStoreMutex());
    sharedStore().reset();
    destroyPreferences();
}

}  // namespace ostinar
