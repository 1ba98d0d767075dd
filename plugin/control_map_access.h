#pragma once
// What the plug-in object asks of its MIDI control maps: the id of the
// configuration that travels in the host chunk and selecting one by id when a
// chunk is restored, the MIDI and audio paths, and the instance's control-map
// state for the editor and the start-up import. The control-map subsystem
// provides the implementation through createControlMapAccess.

#include <cstdint>
#include <filesystem>
#include <memory>

namespace ostinar {

class ControlMapHandler;
class ControlMapState;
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

    // The instance's state: configurations, ties and learning (editor thread
    // and the constructing thread).
    virtual ControlMapState& state() = 0;

    // ---- MIDI side (host's audio thread; never waits: busy state drops the call) ----
    // The NRPN parser sees every controller first; true when it consumed one
    // (finished NRPNs and bend ranges reach the instance's listener).
    virtual bool handleNrpnController(int controller, int value) = 0;
    // Whether learn mode is on.
    virtual bool isLearning() const = 0;
    // A controller value (type 1: controller 0..127, type 2: NRPN + 128; value
    // 0..1) offered to the parameter being learned.
    virtual void learn(int type, int controllerId, float value) = 0;
    // A controller value for every map entry of that controller.
    virtual void handleControlValue(int type, int controllerId, float value) = 0;
    // One smoothing step: moved parameters go to handler.setMappedParameter.
    virtual void tick(ControlMapHandler& handler) = 0;
};

// The control maps of a new instance, with the repository's folder; finished
// NRPNs and bend ranges go to listener.
std::unique_ptr<ControlMapAccess> createControlMapAccess(const std::filesystem::path& controlFolder,
                                                         MidiNRPNListener* listener);

}  // namespace ostinar
