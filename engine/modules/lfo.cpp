#include "engine/modules/lfo.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[6] = {{kPortSignal, 1, 0}, {kPortSignal, 1, 0}, {kPortSignal, 1, 0},
                                {kPortSignal, 1, 0}, {kPortSignal, 1, 0}, {kPortTrigger, 1, 1}};
}  // namespace

int32_t LfoModule::init(const LfoSettings& config, int32_t code, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    settings_ = config;
    return initJacks(kPorts, config, code == kInitCode);
}

void LfoModule::process() {
    if (out_.idle()) return;
}

int32_t LfoModule::handleMessage(const LfoSettings& s, int32_t localCode) {
    if (localCode == 5)
        voices_.setCount(s.voiceCount);
    else if (localCode == 3)
        voices_.set(s.voice, s.voiceState);
    else
        settings_ = s;
    return 0;
}

int32_t LfoModule::takeTick() {
    const int32_t t = tick_;
    tick_ = 0;
    return t;
}

}  // namespace ostinar
