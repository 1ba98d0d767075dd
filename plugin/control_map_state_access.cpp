// The plug-in's control maps: this instance's ControlManager behind the
// interface the plug-in object knows. The instance set-up gives the shared
// repository its folder (taken by the first instance only) and follows the
// repository's default configuration when there is one.

#include <juce_core/juce_core.h>

#include "controlmap/control_manager.h"
#include "plugin/control_map_access.h"

namespace ostinar {

namespace {

// Holds no state besides its manager: controller parsing goes to the manager itself, everything
// else to the manager's ControlMapState.
class ControlMapStateAccess final : public ControlMapAccess {
public:
    ControlMapStateAccess(const std::filesystem::path& controlFolder, MidiNRPNListener* listener)
        : manager_(listener) {
        ControlMapState& state = manager_.state();
        // A relative or empty path sets no folder, since juce::File expects an absolute one.
        if (controlFolder.is_absolute())
            state.repository().setFolder(juce::File(juce::String::fromUTF8(controlFolder.c_str())));
        // Selected by name, unlike a chunk restore, which goes by id. With no repository default,
        // nothing is selected here.
        if (const ControlMap* current = state.repositoryCurrent())
            state.selectConfiguration(current->getName());
    }

    // The local keeps id as the caller had it when there is no current configuration.
    bool currentConfigurationId(int32_t& id) const override {
        int current = -1;
        if (!manager_.state().currentId(current)) return false;
        id = current;
        return true;
    }
    // Can differ from currentConfigurationId once this instance has selected another
    // configuration; id is again written only on success.
    bool repositoryCurrentId(int32_t& id) const override {
        const ControlMap* current = manager_.state().repositoryCurrent();
        if (current == nullptr) return false;
        id = current->getId();
        return true;
    }
    void selectConfigurationById(int32_t id) override { manager_.state().selectConfigurationById(id); }

    ControlMapState& state() override { return manager_.state(); }

    // On true, applyMidiEvent stops there, so a consumed controller reaches neither the modulation
    // wheel nor handleController.
    bool handleNrpnController(int controller, int value) override {
        return manager_.handleController(controller, value);
    }
    bool isLearning() const override { return manager_.state().learnMode(); }
    void learn(int type, int controllerId, float value) override {
        manager_.state().learn(type, controllerId, value);
    }
    void handleControlValue(int type, int controllerId, float value) override {
        manager_.state().handleControlValue(type, controllerId, value);
    }
    void tick(ControlMapHandler& handler) override { manager_.state().tick(&handler); }

private:
    // Mutable so that the const queries can call state() as on a non-const manager.
    mutable ControlManager manager_;
};

}  // namespace

// The caller owns the result; listener is passed on as a bare pointer.
std::unique_ptr<ControlMapAccess> createControlMapAccess(const std::filesystem::path& controlFolder,
                                                         MidiNRPNListener* listener) {
    return std::make_unique<ControlMapStateAccess>(controlFolder, listener);
}

}  // namespace ostinar
