#include "engine/modules/lfo.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[6] = {{kPortSignal, 1, 0}, {kPortSignal, 1, 0}, {kPortSignal, 1, 0}, {kPortSignal, 1, 0}, {kPortSignal, 1, 0}, {kPortTrigger, 1, 1}};
// Block geometry when init is not called with the engine's own configuration.
constexpr int32_t kOwnHistory = 12;
}  // namespace

int32_t LfoModule::init(const LfoSettings& config, int32_t code, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    const bool engineConfig = code == kInitCode;
    voices_.reset(engineConfig ? config.voiceCount : 1);
    settings_ = config;
    in_.clearAll();
    const int32_t history = engineConfig ? config.history : kOwnHistory;
    const int32_t block = engineConfig ? config.blockSize : kBlockSize;
    return out_.allocate(kPorts, history, block);
}

void LfoModule::setSampleRate(float sr) { sampleRate_ = sr; }

void LfoModule::freeBuffers() { out_.free(); }

void LfoModule::process() {
    if (out_.idle()) return;
}

int32_t LfoModule::handleMessage(const LfoSettings& s, int32_t localCode) {
    if (localCode == 5) voices_.setCount(s.voiceCount);
    else if (localCode == 3) voices_.set(s.voice, s.voiceState);
    else settings_ = s;
    return 0;
}

SignalPort* LfoModule::getOutput(int32_t selector, int32_t voice) {
    const int o = selectorIndex(kOutputSelectors, selector);
    return o < 0 ? nullptr : out_.take(o, voice);
}

void LfoModule::releaseOutput(int32_t selector, int32_t voice) {
    const int o = selectorIndex(kOutputSelectors, selector);
    if (o >= 0) out_.drop(o, voice);
}

void LfoModule::bindInput(int32_t slot, const SignalPort* source, int32_t voice) {
    const int i = selectorIndex(kInputSlots, slot);
    if (i >= 0) in_.bind(i, source, voice);
}

void LfoModule::clearInput(int32_t slot, int32_t voice) {
    const int i = selectorIndex(kInputSlots, slot);
    if (i >= 0) in_.clear(i, voice);
}

const SignalPort* LfoModule::port(int32_t selector, int32_t voice) const {
    const int o = selectorIndex(kOutputSelectors, selector);
    return o < 0 ? nullptr : &out_.ports[o][voice];
}

const SignalPort* LfoModule::input(int32_t slot, int32_t voice) const {
    const int i = selectorIndex(kInputSlots, slot);
    return i < 0 ? nullptr : in_.slots[i][voice];
}

int32_t LfoModule::takeTick() {
    const int32_t t = tick_;
    tick_ = 0;
    return t;
}

}  // namespace ostinar
