#include "engine/modules/oscillator.h"

namespace ostinar {

namespace {
// Output order in the bank: ports 1, 2, 3, 4 (signals), 16 (cycle positions), 17 (cycle gate).
constexpr PortSpec kOscillatorPorts[6] = {
    {kPortSignal, 0, 0},        {kPortSignal, 0, 0}, {kPortSignal, 0, 0},
    {kPortSignal, 0, 0},        {kPortCyclePosition, 0, 0},
    {kPortTrigger, 0, 0},
};
}  // namespace

int OscillatorModule::outputIndex(int32_t port) {
    switch (port) {
        case kPortSaw: return 0;
        case kPortSquare: return 1;
        case kPortTriangle: return 2;
        case kPortSine: return 3;
        case kPortSync: return 4;
        case kPortCycleGate: return 5;
        default: return -1;
    }
}

int32_t OscillatorModule::init(const OscillatorSettings& config, int32_t /*code*/, int32_t sampleRate,
                               int32_t index) {
    blockSize_ = kBlockSize;
    historyLength_ = kHistoryLength;
    index_ = index;
    sampleRate_ = static_cast<float>(sampleRate);
    voices_.reset(config.voiceCount > 31 ? 31 : config.voiceCount);
    sine_ = config.sineTable;
    exp16_ = config.exp16Table;
    in_.clearAll();
    if (out_.allocate(kOscillatorPorts, historyLength_, blockSize_) != 0) return 1;
    for (int v = 0; v < kVoiceSlots; ++v) {
        for (int o = 4; o < 6; ++o) {  // cycle ports carry frequency and period once running
            out_.ports[o][v].param1 = 10.0f;
            out_.ports[o][v].param2 = 0.1f;
        }
        baseFrequency_[v] = 1.0f;
        pulseWidth_[v] = 0.1f;
        syncMode_[v] = 0;
    }
    for (auto& a : fmAmount_) a = 1.0f;
    for (auto& a : pwmAmount_) a = 1.0f;
    loRange_ = 0;
    alwaysRun_ = 0;
    return 0;
}

void OscillatorModule::setSampleRate(float sr) { sampleRate_ = sr; }

void OscillatorModule::freeBuffers() { out_.free(); }

void OscillatorModule::process() {
    if (out_.idle()) return;
    // No voice core yet: the taken outputs stay silent.
}

int32_t OscillatorModule::handleMessage(const OscillatorSettings& s, int32_t localCode) {
    switch (localCode) {
        case 3: {
            const int32_t v = voices_.clampVoice(s.voice);
            baseFrequency_[v] = s.frequency;
            pulseWidth_[v] = s.pulseWidth;
            voices_.state[v] = s.voiceState;
            syncMode_[v] = s.syncMode;
            for (int o = 0; o < 4; ++o) out_.ports[o][v].controlRate = s.slowOutputs == 1 ? 1 : 0;
            break;
        }
        case 5: loRange_ = s.loRange; break;
        case 6:
            driftRate_ = s.driftRate;
            driftAmount_ = s.driftAmount;
            break;
        case 7:
            fmAmount_[0] = s.amount1;
            fmAmount_[1] = s.amount2;
            fmAmount_[2] = s.amount3;
            fmAmount_[3] = s.amount4;
            fmAmount_[4] = s.amount5;
            break;
        case 8:
            pwmAmount_[0] = s.amount1;
            pwmAmount_[1] = s.amount2;
            break;
        case 9: {
            const int32_t shared = s.fixedPitch == 1 ? 1 : 0;
            for (int v = 0; v < voices_.voices; ++v) {
                if (shared) voices_.state[v] = kVoiceFree;
                for (auto& row : out_.ports) row[v].shared = shared;
            }
            voices_.state[0] = shared ? kVoiceSounding : kVoiceFree;
            break;
        }
        case 11: voices_.setCount(s.voiceCount); break;
        case 12: alwaysRun_ = 1; break;
        case 13: alwaysRun_ = 0; break;
        default: break;
    }
    return 0;
}

SignalPort* OscillatorModule::getOutput(int32_t port, int32_t voice) {
    const int o = outputIndex(port);
    return o < 0 ? nullptr : out_.take(o, voice);
}

void OscillatorModule::releaseOutput(int32_t port, int32_t voice) {
    const int o = outputIndex(port);
    if (o >= 0) out_.drop(o, voice);
}

void OscillatorModule::bindInput(int32_t slot, const SignalPort* source, int32_t voice) {
    if (slot < kFirstInputSlot || slot > kSyncSlot) return;
    // Hard sync needs cycle positions; any other source leaves the sync slot empty.
    if (slot == kSyncSlot && (source == nullptr || source->kind != kPortCyclePosition)) source = nullptr;
    in_.bind(slot - kFirstInputSlot, source, voice);
}

void OscillatorModule::clearInput(int32_t slot, int32_t voice) {
    if (slot >= kFirstInputSlot && slot <= kSyncSlot) in_.clear(slot - kFirstInputSlot, voice);
}

const SignalPort& OscillatorModule::port(int32_t portSelector, int32_t voice) const {
    return out_.ports[outputIndex(portSelector)][voice];
}

const SignalPort* OscillatorModule::input(int32_t slot, int32_t voice) const {
    return in_.slots[slot - kFirstInputSlot][voice];
}

}  // namespace ostinar
