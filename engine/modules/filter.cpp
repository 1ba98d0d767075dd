#include "engine/modules/filter.h"

namespace ostinar {

namespace {
constexpr PortSpec kFilterPorts[1] = {{kPortSignal, 0, 0}};
}  // namespace

int32_t FilterModule::init(const FilterSettings& config, int32_t /*code*/, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    voices_.reset(config.voiceCount);
    tables_ = config;
    in_.clearAll();
    for (int v = 0; v < kVoiceSlots; ++v) {
        type_[v] = kInitialType;
        cutoff_[v] = 1000.0f;
    }
    for (auto& a : fmAmount_) a = 1.0f;
    rmAmount_ = 1.0f;
    allVoices_ = 0;
    return out_.allocate(kFilterPorts, config.history, config.blockSize);
}

void FilterModule::setSampleRate(float sr) { sampleRate_ = sr; }

void FilterModule::freeBuffers() { out_.free(); }

void FilterModule::process() {
    if (out_.idle()) return;
    // No filter model yet: the output stays silent.
}

int32_t FilterModule::handleMessage(const FilterSettings& s, int32_t localCode) {
    switch (localCode) {
        case 3: {
            const int32_t v = voices_.clampVoice(s.voice);
            type_[v] = s.type;
            cutoff_[v] = s.cutoff;
            break;
        }
        case 4: voices_.set(s.voice, s.voiceState); break;
        case 5:
            fmAmount_[0] = s.fmAmount1;
            fmAmount_[1] = s.fmAmount2;
            fmAmount_[2] = s.fmAmount3;
            rmAmount_ = s.rmAmount;
            break;
        case 6: voices_.setCount(s.voiceCount); break;
        case 9: allVoices_ = 1; break;
        case 10: allVoices_ = 0; break;
        case 11:
            driftRate_ = s.driftRate;
            driftDepth_ = s.driftDepth;
            break;
        default: break;
    }
    return 0;
}

SignalPort* FilterModule::getOutput(int32_t voice) { return out_.take(0, voice); }

void FilterModule::releaseOutput(int32_t voice) { out_.drop(0, voice); }

void FilterModule::bindInput(int32_t slot, const SignalPort* source, int32_t voice) {
    if (slot >= kFm1Slot && slot <= kRmSlot) in_.bind(slot - kFm1Slot, source, voice);
}

void FilterModule::bindAudioInput(const SignalPort* source, int32_t voice) {
    in_.bind(kAudioSlot - kFm1Slot, source, voice);
}

void FilterModule::clearInput(int32_t slot, int32_t voice) {
    if (slot >= kFm1Slot && slot <= kAudioSlot) in_.clear(slot - kFm1Slot, voice);
}

}  // namespace ostinar
