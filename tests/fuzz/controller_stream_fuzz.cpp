// A stream of MIDI controllers as the host hands them over, through an
// instance's control manager: the NRPN and RPN assembly, learning, the ties
// of a configuration and the smoother. Each pair of bytes is a controller and
// its value (any byte: the host's data bytes are not checked); a third byte
// every few pairs drives the editor's side (learn mode, the learn parameter,
// the drain). Whatever arrives, finished NRPNs and bend ranges stay within
// their ranges and every smoothed value stays within its tie's range.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "controlmap/control_manager.h"

namespace {

using namespace ostinar;

void check(bool condition) {
    if (!condition) std::abort();
}

class Instance : public MidiNRPNListener, public ControlMapHandler {
public:
    explicit Instance(ControlManager*& manager) : manager_(manager) {}
    void nrpnReceived(int number, int value) override {
        check(number >= 0 && number <= 16383 && value >= 0 && value <= 127);
        manager_->state().learn(kControllerTypeNrpn, number + 128, value / 127.0f);
        manager_->state().handleControlValue(kControllerTypeNrpn, number + 128, value / 127.0f);
    }
    void pitchBendRangeReceived(int semitones) override { check(semitones >= 0 && semitones <= 96); }
    void setMappedParameter(ParameterId id, float value) override {
        check(id >= 0 && id < 16 && std::isfinite(value) && value >= 0.0f && value <= 1.0f);
        values[id] = value;
    }
    float getMappedParameter(ParameterId id) override { return values[id & 15]; }

private:
    ControlManager*& manager_;
    float values[16] = {};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ControlManager* manager = nullptr;
    Instance instance(manager);
    ControlManager owned(&instance);
    manager = &owned;
    ControlMapState& state = owned.state();
    state.selectConfigurationById(-1);
    state.clearCurrentConfiguration();
    for (int param = 0; param < 8; ++param) state.assign(kControllerTypeCc, 70 + param, param);
    state.assign(kControllerTypeNrpn, 130, 8);
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const int cc = data[i];
        const int value = static_cast<int8_t>(data[i + 1]);
        if (!owned.handleController(cc, value)) {
            const float x = static_cast<float>(value & 0x7F) / 127.0f;
            state.learn(kControllerTypeCc, cc, x);
            state.handleControlValue(kControllerTypeCc, cc, x);
        }
        if (i % 8 == 6 && i + 2 < size) {
            const std::uint8_t editor = data[i + 2];
            state.setLearnMode((editor & 1) != 0);
            if (editor & 2) state.selectLearnParameter(editor >> 4);
            if (editor & 4) state.processPendingAssignments();
        }
        state.tick(&instance);
    }
    return 0;
}
