#include "engine/modules/sequencer.h"

namespace ostinar {

namespace {
constexpr PortSpec kValue{kPortSignal, 1, 1};
constexpr PortSpec kTrigger{kPortTrigger, 1, 1};
constexpr PortSpec kPorts[13] = {kValue,   kValue,   kValue,   kValue,   kTrigger, kTrigger, kTrigger,
                                 kTrigger, kTrigger, kTrigger, kTrigger, kTrigger, kTrigger};
constexpr int32_t kOwnHistory = 12;
}  // namespace

int32_t SequencerModule::init(const SequencerSettings& config, int32_t code, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    const bool engineConfig = code == kInitCode;
    voices_.reset(engineConfig ? config.voiceCount : 1);
    settings_ = config;
    in_.clearAll();
    direct_.clearAll();
    step_ = row_ = startRequest_ = stopRequest_ = triggerInputCount_ = 0;
    for (auto& r : rowValues_) r = 0;
    return out_.allocate(kPorts, engineConfig ? config.history : kOwnHistory,
                         engineConfig ? config.blockSize : kBlockSize);
}

void SequencerModule::setSampleRate(float sr) { sampleRate_ = sr; }

void SequencerModule::freeBuffers() { out_.free(); }

void SequencerModule::process() {
    if (out_.idle()) return;
}

int32_t SequencerModule::handleMessage(const SequencerSettings& s, int32_t localCode) {
    switch (localCode) {
        case 16:
            startRequest_ = 1;
            break;
        case 17:
            stopRequest_ = 1;
            break;
        case 18:
            voices_.setCount(s.voiceCount);
            break;
        case 22:
            if (s.index >= 0 && s.index < kSteps) step_ = s.index;
            break;
        case 23:
            if (s.index >= 0 && s.index < 3) row_ = s.index;
            break;
        default:
            settings_ = s;
            break;
    }
    return 0;
}

SignalPort* SequencerModule::getOutput(int32_t selector, int32_t voice) {
    const int o = selectorIndex(kOutputSelectors, selector);
    return o < 0 ? nullptr : out_.take(o, voice);
}

void SequencerModule::releaseOutput(int32_t selector, int32_t voice) {
    const int o = selectorIndex(kOutputSelectors, selector);
    if (o >= 0) out_.drop(o, voice);
}

void SequencerModule::bindInput(int32_t slot, const SignalPort* source, int32_t voice) {
    const int i = selectorIndex(kInputSlots, slot);
    if (i < 0) return;
    in_.bind(i, source, voice);
    if (i >= kFirstCountedInput) ++triggerInputCount_;
}

void SequencerModule::clearInput(int32_t slot, int32_t voice) {
    const int i = selectorIndex(kInputSlots, slot);
    if (i < 0) return;
    in_.clear(i, voice);
    if (i >= kFirstCountedInput && triggerInputCount_ > 0) --triggerInputCount_;
}

void SequencerModule::bindDirectInput(const SignalPort* source, int32_t voice) {
    direct_.bind(0, source, voice);
}

void SequencerModule::clearDirectInput(int32_t voice) { direct_.clear(0, voice); }

void SequencerModule::addUser() {
    ++out_.connectionTotal;
    out_.active = 1;
    out_.flushPending = 1;
}

void SequencerModule::removeUser() {
    if (out_.connectionTotal > 0) --out_.connectionTotal;
    if (out_.connectionTotal <= 0) out_.active = 0;
}

float SequencerModule::rowValue(int32_t row) const {
    return row >= 1 && row <= 4 ? rowValues_[row - 1] : 0.0f;
}

const SignalPort* SequencerModule::port(int32_t selector, int32_t voice) const {
    const int o = selectorIndex(kOutputSelectors, selector);
    return o < 0 ? nullptr : &out_.ports[o][voice];
}

const SignalPort* SequencerModule::input(int32_t slot, int32_t voice) const {
    const int i = selectorIndex(kInputSlots, slot);
    return i < 0 ? nullptr : in_.slots[i][voice];
}

}  // namespace ostinar
