#include "engine/modules/bode_shifter.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[3] = {{kPortSignal, 0, 0}, {kPortSignal, 0, 0}, {kPortSignal, 0, 0}};
}  // namespace

int32_t BodeShifterModule::init(const BodeShifterSettings& config, int32_t code, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    settings_ = config;
    return initJacks(kPorts, config, code == kInitCode);
}

void BodeShifterModule::process() {
    if (out_.idle()) return;
}

int32_t BodeShifterModule::handleMessage(const BodeShifterSettings& s, int32_t localCode) {
    if (localCode == 35)
        voices_.setCount(s.voiceCount);
    else if (localCode == 36)
        voices_.set(s.voice, s.voiceState);
    else
        settings_ = s;
    return 0;
}

}  // namespace ostinar
