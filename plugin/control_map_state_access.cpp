// The plug-in's control maps: this instance's ControlMapState behind the
// interface the plug-in object knows. The instance set-up gives the shared
// repository its folder (taken by the first instance only) and follows the
// repository's default configuration when there is one.
//
// NRPN numbers are not assembled here and nothing is learned: controllers and
// NRPNs that reach the plug-in as whole numbers drive their ties directly.

#include <juce_core/juce_core.h>

#include "controlmap/control_map_state.h"
#include "plugin/control_map_access.h"

namespace ostinar {

namespace {

class ControlMapStateAccess final : public ControlMapAccess {
public:
    explicit ControlMapStateAccess(const std::filesystem::path& controlFolder) {
        if (controlFolder.is_absolute())
            state_.repository().setFolder(juce::File(juce::String::fromUTF8(controlFolder.c_str())));
        if (const ControlMap* current = state_.repositoryCurrent())
            state_.selectConfiguration(current->getName());
    }

    bool currentConfigurationId(int32_t& id) const override {
        int current = -1;
        if (!state_.currentId(current)) return false;
        id = current;
        return true;
    }
    bool repositoryCurrentId(int32_t& id) const override {
        const ControlMap* current = state_.repositoryCurrent();
        if (current == nullptr) return false;
        id = current->getId();
        return true;
    }
    void selectConfigurationById(int32_t id) override { state_.selectConfigurationById(id); }

    void createConfiguration(const std::string& name) override {
        state_.createConfiguration(juce::String::fromUTF8(name.c_str()));
    }
    void assign(int type, int controllerId, int32_t parameterId) override {
        state_.assign(type, controllerId, parameterId);
    }
    void saveCurrentConfiguration() override { state_.saveCurrentConfiguration(); }

    bool handleNrpnController(int, int, MidiNRPNListener&) override { return false; }
    bool isLearning() const override { return false; }
    void learn(int, int, float) override {}
    void handleControlValue(int type, int controllerId, float value) override {
        state_.handleControlValue(type, controllerId, value);
    }
    void tick(ControlMapHandler& handler) override { state_.tick(&handler); }

private:
    mutable ControlMapState state_;
};

}  // namespace

std::unique_ptr<ControlMapAccess> createControlMapAccess(const std::filesystem::path& controlFolder) {
    return std::make_unique<ControlMapStateAccess>(controlFolder);
}

}  // namespace ostinar
