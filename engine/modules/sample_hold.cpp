#include "engine/modules/sample_hold.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[1] = {{kPortSignal, 1, 0}};
}  // namespace

int32_t SampleHoldModule::init(const SampleHoldSettings& config, int32_t code, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    settings_ = config;
    return initJacks(kPorts, config, code == kInitCode);
}

void SampleHoldModule::process() {
    if (out_.idle()) return;
}

int32_t SampleHoldModule::handleMessage(const SampleHoldSettings& s, int32_t localCode) {
    if (localCode == 52) voices_.setCount(s.voiceCount);
    else if (localCode == 54) voices_.set(s.voice, s.voiceState);
    else settings_ = s;
    return 0;
}

}  // namespace ostinar
