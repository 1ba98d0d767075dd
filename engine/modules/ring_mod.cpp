#include "engine/modules/ring_mod.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[1] = {{kPortSignal, 0, 0}};
}  // namespace

int32_t RingModModule::init(const RingModSettings& config, int32_t code, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    settings_ = config;
    return initJacks(kPorts, config, code == kInitCode);
}

void RingModModule::process() {
    if (out_.idle()) return;
}

int32_t RingModModule::handleMessage(const RingModSettings& s, int32_t localCode) {
    if (localCode == 35) voices_.setCount(s.voiceCount);
    else if (localCode == 36) voices_.set(s.voice, s.selector);
    else settings_ = s;
    return 0;
}

}  // namespace ostinar
