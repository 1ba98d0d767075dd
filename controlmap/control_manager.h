#pragma once
// What one plug-in instance owns of the control maps: the NRPN and RPN parser
// (its base), and the instance's control-map state with its smoother. It
// lives as long as the instance; its state holds the instance's reference to
// the shared repository.

#include "controlmap/control_map_state.h"
#include "controlmap/midi_nrpn_handler.h"

namespace ostinar {

class ControlManager : public MidiNRPNHandler {
public:
    explicit ControlManager(MidiNRPNListener* listener) : MidiNRPNHandler(listener) {}
    ~ControlManager() override = default;

    ControlMapState& state() { return state_; }
    const ControlMapState& state() const { return state_; }

private:
    ControlMapState state_;
};

}  // namespace ostinar
