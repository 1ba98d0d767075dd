#include "engine/modules/noise.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[6] = {{kPortSignal, 0, 0}, {kPortSignal, 0, 0}, {kPortSignal, 0, 0}, {kPortSignal, 0, 0}, {kPortSignal, 0, 0}, {kPortSignal, 0, 0}};
}  // namespace

int32_t NoiseModule::init(const NoiseSettings& config, int32_t code, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    settings_ = config;
    return initJacks(kPorts, config, code == kInitCode);
}

void NoiseModule::process() {
    if (out_.idle()) return;
}

int32_t NoiseModule::handleMessage(const NoiseSettings& s, int32_t localCode) {
    if (localCode == 36) voices_.setCount(s.voiceCount);
    else if (localCode == 38) voices_.set(s.voice, s.voiceState);
    else settings_ = s;
    return 0;
}

}  // namespace ostinar
