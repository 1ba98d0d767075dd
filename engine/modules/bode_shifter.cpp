#include "engine/modules/bode_shifter.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[3] = {{kPortSignal, 0, 0}, {kPortSignal, 0, 0}, {kPortSignal, 0, 0}};
// Block geometry when init is not called with the engine's own configuration.
constexpr int32_t kOwnHistory = 12;
}  // namespace

int32_t BodeShifterModule::init(const BodeShifterSettings& config, int32_t code, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    const bool engineConfig = code == kInitCode;
    voices_.reset(engineConfig ? config.voiceCount : 1);
    settings_ = config;
    in_.clearAll();
    const int32_t history = engineConfig ? config.history : kOwnHistory;
    const int32_t block = engineConfig ? config.blockSize : kBlockSize;
    return out_.allocate(kPorts, history, block);
}

void BodeShifterModule::setSampleRate(float sr) { sampleRate_ = sr; }

void BodeShifterModule::freeBuffers() { out_.free(); }

void BodeShifterModule::process() {
    if (out_.idle()) return;
}

int32_t BodeShifterModule::handleMessage(const BodeShifterSettings& s, int32_t localCode) {
    if (localCode == 35) voices_.setCount(s.voiceCount);
    else if (localCode == 36) voices_.set(s.voice, s.voiceState);
    else settings_ = s;
    return 0;
}

SignalPort* BodeShifterModule::getOutput(int32_t selector, int32_t voice) {
    const int o = selectorIndex(kOutputSelectors, selector);
    return o < 0 ? nullptr : out_.take(o, voice);
}

void BodeShifterModule::releaseOutput(int32_t selector, int32_t voice) {
    const int o = selectorIndex(kOutputSelectors, selector);
    if (o >= 0) out_.drop(o, voice);
}

void BodeShifterModule::bindInput(int32_t slot, const SignalPort* source, int32_t voice) {
    const int i = selectorIndex(kInputSlots, slot);
    if (i >= 0) in_.bind(i, source, voice);
}

void BodeShifterModule::clearInput(int32_t slot, int32_t voice) {
    const int i = selectorIndex(kInputSlots, slot);
    if (i >= 0) in_.clear(i, voice);
}

const SignalPort* BodeShifterModule::port(int32_t selector, int32_t voice) const {
    const int o = selectorIndex(kOutputSelectors, selector);
    return o < 0 ? nullptr : &out_.ports[o][voice];
}

const SignalPort* BodeShifterModule::input(int32_t slot, int32_t voice) const {
    const int i = selectorIndex(kInputSlots, slot);
    return i < 0 ? nullptr : in_.slots[i][voice];
}

}  // namespace ostinar
