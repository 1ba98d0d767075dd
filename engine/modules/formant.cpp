#include "engine/modules/formant.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[1] = {{kPortSignal, 0, 0}};
}  // namespace

int32_t FormantModule::init(const FormantSettings& config, int32_t code, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    settings_ = config;
    return initJacks(kPorts, config, code == kInitCode);
}

void FormantModule::process() {
    if (out_.idle()) return;
}

int32_t FormantModule::handleMessage(const FormantSettings& s, int32_t localCode) {
    if (localCode == 132) voices_.setCount(s.voiceCount);
    else if (localCode == 134) voices_.set(s.index, s.voiceState);
    else if (localCode == 135) {
        const int32_t b = s.index < 0 ? 0 : (s.index >= kBands ? kBands - 1 : s.index);
        bandFrequency_[b] = s.frequency;
        bandGain_[b] = s.gainDb;
        bandQ_[b] = s.q < 0.01f ? 0.01f : s.q;
    } else settings_ = s;
    return 0;
}

void FormantModule::getBand(int32_t band, float& frequency, float& gain, float& width) const {
    const int32_t b = band < 0 ? 0 : (band >= kBands ? kBands - 1 : band);
    frequency = bandFrequency_[b];
    gain = bandGain_[b];
    width = bandQ_[b];
}

}  // namespace ostinar
