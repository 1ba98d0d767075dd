#include "engine/modules/formant.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[1] = {{kPortSignal, 0, 0}};
// Block geometry when init is not called with the engine's own configuration.
constexpr int32_t kOwnHistory = 12;
}  // namespace

int32_t FormantModule::init(const FormantSettings& config, int32_t code, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    const bool engineConfig = code == kInitCode;
    voices_.reset(engineConfig ? config.voiceCount : 1);
    settings_ = config;
    in_.clearAll();
    const int32_t history = engineConfig ? config.history : kOwnHistory;
    const int32_t block = engineConfig ? config.blockSize : kBlockSize;
    return out_.allocate(kPorts, history, block);
}

void FormantModule::setSampleRate(float sr) { sampleRate_ = sr; }

void FormantModule::freeBuffers() { out_.free(); }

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

SignalPort* FormantModule::getOutput(int32_t selector, int32_t voice) {
    const int o = selectorIndex(kOutputSelectors, selector);
    return o < 0 ? nullptr : out_.take(o, voice);
}

void FormantModule::releaseOutput(int32_t selector, int32_t voice) {
    const int o = selectorIndex(kOutputSelectors, selector);
    if (o >= 0) out_.drop(o, voice);
}

void FormantModule::bindInput(int32_t slot, const SignalPort* source, int32_t voice) {
    const int i = selectorIndex(kInputSlots, slot);
    if (i >= 0) in_.bind(i, source, voice);
}

void FormantModule::clearInput(int32_t slot, int32_t voice) {
    const int i = selectorIndex(kInputSlots, slot);
    if (i >= 0) in_.clear(i, voice);
}

const SignalPort* FormantModule::port(int32_t selector, int32_t voice) const {
    const int o = selectorIndex(kOutputSelectors, selector);
    return o < 0 ? nullptr : &out_.ports[o][voice];
}

const SignalPort* FormantModule::input(int32_t slot, int32_t voice) const {
    const int i = selectorIndex(kInputSlots, slot);
    return i < 0 ? nullptr : in_.slots[i][voice];
}

void FormantModule::getBand(int32_t band, float& frequency, float& gain, float& width) const {
    const int32_t b = band < 0 ? 0 : (band >= kBands ? kBands - 1 : band);
    frequency = bandFrequency_[b];
    gain = bandGain_[b];
    width = bandQ_[b];
}

}  // namespace ostinar
