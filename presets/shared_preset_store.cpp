#include "presets/shared_preset_store.h"

#include "presets/preset_store.h"

#include <memory>

namespace ostinar {

namespace {

struct SharedStore {
    std::unique_ptr<PresetStore> store;
    int members = 0;
};

SharedStore& shared() {
    static SharedStore state;  // under presetStoreMutex
    return state;
}

}  // namespace

std::mutex& presetStoreMutex() {
    static std::mutex lock;
    return lock;
}

PresetStore* joinSharedPresetStore(const PresetStoreSettings& settings, PresetTreeListener* listener) {
    std::lock_guard<std::mutex> guard(presetStoreMutex());
    SharedStore& state = shared();
    if (!state.store) state.store = std::make_unique<PresetStore>(settings);
    if (listener != nullptr) state.store->addListener(listener);
    ++state.members;
    if (state.store->runningInstanceCount() == 1) state.store->scanAndRepairRoot();
    return state.store.get();
}

void leaveSharedPresetStore(PresetTreeListener* listener) {
    std::lock_guard<std::mutex> guard(presetStoreMutex());
    SharedStore& state = shared();
    if (!state.store) return;
    if (listener != nullptr) state.store->removeListener(listener);
    if (--state.members <= 0) {
        state.members = 0;
        state.store.reset();
    }
}

PresetStore* sharedPresetStore() {
    std::lock_guard<std::mutex> guard(presetStoreMutex());
    return shared().store.get();
}

}  // namespace ostinar
