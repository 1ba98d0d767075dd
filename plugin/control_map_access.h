#pragma once
// What the plug-in object asks of its MIDI control-map state: the id of the
// configuration that travels in the host chunk, and selecting one by id when a
// chunk is restored. The control-map subsystem provides the implementation
// through createControlMapAccess; the plug-in object knows only this interface.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace ostinar {

class ControlMapHandler;
class MidiNRPNListener;

class ControlMapAccess {
public:
    virtual ~ControlMapAccess() = default;
    // This instance's current configuration: true with its id (-1 for one that
    // was never saved), false when none is current.
    virtual bool currentConfigurationId(int32_t& id) const = 0;
    // The process-wide repository's current configuration, as above.
    virtual bool repositoryCurrentId(int32_t& id) const = 0;
    // Makes the configuration with that id current for this instance; a missing
    // id selects the empty configuration.
    virtual void selectConfigurationById(int32_t id) = 0;

    // ---- Import of the old-style MIDI template (constructing thread) ----
    // A new empty configuration of that name becomes current (one of that name
    // already there is selected and cleared).
    virtual void createConfiguration(const std::string& name) = 0;
    // Ties a controller (type 1: controller 0..127; type 2: NRPN + 128) to a
    // parameter in the current configuration.
    virtual void assign(int type, int controllerId, int32_t parameterId) = 0;
    // Keeps the current configuration in the repository.
    virtual void saveCurrentConfiguration() = 0;

    // ---- MIDI side (host's audio thread; never waits: busy state drops the call) ----
    // The NRPN parser sees every controller first; true when it consumed one
    // (finished NRPNs and bend ranges reach `listener`).
    virtual bool handleNrpnController(int controller, int value, MidiNRPNListener& listener) = 0;
    // Whether a parameter is waiting to be learned from the next controller.
    virtual bool isLearning() const = 0;
    // A controller value (type 1: controller 0..127, type 2: NRPN + 128; value
    // 0..1) offered to the parameter being learned.
    virtual void learn(int type, int controllerId, float value) = 0;
    // A controller value for every map entry of that controller.
    virtual void handleControlValue(int type, int controllerId, float value) = 0;
    // One smoothing step: moved parameters go to handler.setMappedParameter.
    virtual void tick(ControlMapHandler& handler) = 0;
};

// The control-map state of a new instance, with the repository's folder.
std::unique_ptr<ControlMapAccess> createControlMapAccess(const std::filesystem::path& controlFolder);

}  // namespace ostinar
