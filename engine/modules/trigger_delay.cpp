#include "engine/modules/trigger_delay.h"

#include <cmath>

#include "engine/float_index.h"

namespace ostinar {

namespace {
constexpr PortSpec kPorts[2] = {{kPortTrigger, 0, 0}, {kPortTrigger, 0, 0}};
constexpr int32_t kOwnHistory = 12;
constexpr float kMsPerSecond = 1000.0f;
// Far beyond any time the panel offers (a few seconds); keeps the block count an int.
constexpr int32_t kMaxDelayBlocks = 1 << 30;

const GateRecord* triggerOf(const SignalPort* p) { return p ? p->gateRecord() : nullptr; }
}  // namespace

int32_t TriggerDelayModule::init(const TriggerDelaySettings& config, int32_t code, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    const bool engineConfig = code == kInitCode;
    voices_.reset(engineConfig ? config.voiceCount : 1);
    in_.clearAll();
    time_[0] = time_[1] = 0;
    delayBlocks_[0] = delayBlocks_[1] = 0;
    mode_ = kTriggerDelaySeparate;
    for (auto& row : counter_)
        for (auto& c : row) c = 0;
    return out_.allocate(kPorts, engineConfig ? config.history : kOwnHistory,
                         engineConfig ? config.blockSize : kBlockSize);
}

void TriggerDelayModule::setSampleRate(float sr) {
    sampleRate_ = sr;
    computeDelays();
}

void TriggerDelayModule::computeDelays() {
    const float blocksPerMs =
        sampleRate_ / (kMsPerSecond * static_cast<float>(out_.block > 0 ? out_.block : kBlockSize));
    for (int k = 0; k < 2; ++k)
        delayBlocks_[k] = saturatingInt(std::nearbyint(time_[k] * blocksPerMs), 0, kMaxDelayBlocks);
}

void TriggerDelayModule::freeBuffers() { out_.free(); }

int32_t TriggerDelayModule::countTowards(const GateRecord* source, int32_t& counter, int32_t delay) {
    if (!source) return 0;
    if (!source->gate) {
        counter = 0;
        return 0;
    }
    return advance(counter, delay);
}

int32_t TriggerDelayModule::advance(int32_t& counter, int32_t delay) {
    if (counter <= delay) ++counter;  // stops counting once open, so a long gate never overflows
    return counter > delay ? 1 : 0;
}

void TriggerDelayModule::process() {
    const int32_t n = voices_.voices;
    if (!out_.active) {
        for (int32_t v = 0; v < n; ++v) counter_[0][v] = counter_[1][v] = 0;
        return;
    }
    int32_t anyOn[2] = {0, 0};
    for (int32_t v = 0; v < n; ++v) {
        const GateRecord* in1 = triggerOf(in_.slots[0][v]);
        GateRecord& g1 = out_.gates[0][v];
        GateRecord& g2 = out_.gates[1][v];
        g1.gate = countTowards(in1, counter_[0][v], delayBlocks_[0]);
        switch (mode_) {
            case kTriggerDelaySeparate:
                g2.gate = countTowards(triggerOf(in_.slots[1][v]), counter_[1][v], delayBlocks_[1]);
                break;
            case kTriggerDelayParallel:
                g2.gate = countTowards(in1, counter_[1][v], delayBlocks_[1]);
                break;
            case kTriggerDelaySeries:
                // Output 2 counts only while output 1 is open; input 1 closing closes both.
                g2.gate = 0;
                if (in1 && !in1->gate)
                    counter_[1][v] = 0;
                else if (in1 && g1.gate)
                    g2.gate = advance(counter_[1][v], delayBlocks_[1]);
                break;
            default:
                break;  // an unknown mode leaves output 2 as it is
        }
        anyOn[0] |= g1.gate;
        anyOn[1] |= g2.gate;
    }
    out_.gates[0][0].anyGate = anyOn[0];
    out_.gates[1][0].anyGate = anyOn[1];
}

int32_t TriggerDelayModule::handleMessage(const TriggerDelaySettings& s, int32_t localCode) {
    if (localCode == kTriggerDelayCodeVoiceCount) {
        voices_.setCount(s.voiceCount);
    } else if (localCode == kTriggerDelayCodeSettings) {
        time_[0] = s.time1;
        time_[1] = s.time2;
        mode_ = s.mode;
        computeDelays();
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
