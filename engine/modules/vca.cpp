#include "engine/modules/vca.h"

#include <cmath>

namespace ostinar {

namespace {
constexpr PortSpec kVcaPorts[1] = {{kPortSignal, 0, 0}};
}  // namespace

int32_t VcaModule::init(const VcaSettings& config, int32_t /*code*/, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    voices_.reset(config.voiceCount);
    in_.clearAll();
    active_ = flushPending_ = inputCount_ = outputCount_ = 0;
    amAmount_ = 0;
    targetLevel_ = 0;
    saturation_ = 0;
    allVoices_ = 0;
    return out_.allocate(kVcaPorts, config.history, config.blockSize);
}

void VcaModule::setSampleRate(float sr) { sampleRate_ = sr; }

void VcaModule::freeBuffers() { out_.free(); }

void VcaModule::process() {
    if (!active_) {
        if (flushPending_) {
            flushPending_ = 0;
            for (int v = 0; v < kVoiceSlots; ++v) out_.silenceVoice(v);
        }
        return;
    }
    // No gain kernel yet: the output stays silent.
}

int32_t VcaModule::handleMessage(const VcaSettings& s, int32_t localCode) {
    switch (localCode) {
        case 100: voices_.setCount(s.voiceCount); break;
        case 101: voices_.set(s.voice, s.voiceState); break;
        case 102: amAmount_ = s.amAmount; break;
        case 103: saturation_ = s.saturation; break;
        case 104: allVoices_ = 1; break;
        case 105: allVoices_ = 0; break;
        case 112: targetLevel_ = static_cast<float>(std::pow(10.0, static_cast<double>(s.levelDb) * 0.05)); break;
        default: break;
    }
    return 0;
}

void VcaModule::wake() {
    if (inputCount_ > 0 && outputCount_ > 0) {
        active_ = 1;
        flushPending_ = 1;
    }
}

SignalPort* VcaModule::getBusOutput(int32_t /*selector*/, int32_t voice) {
    ++outputCount_;
    wake();
    return &out_.ports[0][voice];
}

void VcaModule::bindInput(int32_t selector, const SignalPort* source, int32_t voice) {
    if (selector == kAudioSlot) in_.bind(0, source, voice);
    ++inputCount_;
    wake();
}

void VcaModule::clearInput(int32_t selector, int32_t voice) {
    if (selector == kAudioSlot) in_.clear(0, voice);
    --inputCount_;
    if (inputCount_ <= 0) {
        inputCount_ = 0;
        active_ = 0;
    }
}

void VcaModule::bindCvInput(int32_t selector, const SignalPort* source, int32_t voice) {
    if (selector == kEnvelopeSlot) in_.bind(1, source, voice);
    else if (selector == kAmSlot) in_.bind(2, source, voice);
}

void VcaModule::clearCvInput(int32_t selector, int32_t voice) {
    if (selector == kEnvelopeSlot) in_.clear(1, voice);
    else if (selector == kAmSlot) in_.clear(2, voice);
}

}  // namespace ostinar
