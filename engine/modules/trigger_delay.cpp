#include "engine/modules/trigger_delay.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[2] = {{kPortTrigger, 0, 0}, {kPortTrigger, 0, 0}};
constexpr int32_t kOwnHistory = 12;
}  // namespace

int32_t TriggerDelayModule::init(const TriggerDelaySettings& config, int32_t code, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    const bool engineConfig = code == kInitCode;
    voices_.reset(engineConfig ? config.voiceCount : 1);
    in_.clearAll();
    time_[0] = time_[1] = 0;
    delayBlocks_[0] = delayBlocks_[1] = 0;
    mode_ = 0;
    return out_.allocate(kPorts, engineConfig ? config.history : kOwnHistory,
                         engineConfig ? config.blockSize : kBlockSize);
}

void TriggerDelayModule::setSampleRate(float sr) { sampleRate_ = sr; }

void TriggerDelayModule::freeBuffers() { out_.free(); }

void TriggerDelayModule::process() {
    if (out_.idle()) return;
}

int32_t TriggerDelayModule::handleMessage(const TriggerDelaySettings& s, int32_t localCode) {
    if (localCode == 128) {
        voices_.setCount(s.voiceCount);
    } else if (localCode == 130) {
        time_[0] = s.time1;
        time_[1] = s.time2;
        delayBlocks_[0] = static_cast<int32_t>(s.time1);
        delayBlocks_[1] = static_cast<int32_t>(s.time2);
        mode_ = s.mode;
    }
    return 0;
}

SignalPort* TriggerDelayModule::getOutput(int32_t selector, int32_t voice) {
    if (selector != kOutput1 && selector != kOutput2) return nullptr;
    return out_.take(selector - 1, voice);
}

void TriggerDelayModule::releaseOutput(int32_t voice) {
    // One count for both outputs: drop it on whichever port still holds one.
    out_.drop(out_.counts[0][voice] > 0 ? 0 : 1, voice);
}

void TriggerDelayModule::bindInput(int32_t slot, const SignalPort* source, int32_t voice) {
    if (slot == kInput1 || slot == kInput2) in_.bind(slot - 1, source, voice);
}

void TriggerDelayModule::clearInput(int32_t slot, int32_t voice) {
    if (slot == kInput1 || slot == kInput2) in_.clear(slot - 1, voice);
}

}  // namespace ostinar
