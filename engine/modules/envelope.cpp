#include "engine/modules/envelope.h"

namespace ostinar {

namespace {
constexpr PortSpec kEnvelopePorts[1] = {{kPortSignal, 1, 0}};

int32_t clampCount(int32_t n) { return n < 1 ? 1 : (n > kVoiceSlots ? kVoiceSlots : n); }
}  // namespace

int32_t EnvelopeModule::init(const EnvelopeSettings& config, int32_t /*code*/, int32_t sampleRate) {
    msSamples_ = static_cast<float>(sampleRate) * 0.001f;
    voiceCount_ = clampCount(config.voiceCount);
    envelopeKind_ = config.envelopeKind;
    releaseHold_ = 0;
    in_.clearAll();
    for (int v = 0; v < kVoiceSlots; ++v) {
        stage_[v] = kStageIdle;
        age_[v] = releaseAge_[v] = lastGate_[v] = loopActive_[v] = 0;
    }
    return out_.allocate(kEnvelopePorts, config.history, config.blockSize);
}

void EnvelopeModule::setSampleRate(float sr) { msSamples_ = sr * 0.001f; }

void EnvelopeModule::freeBuffers() { out_.free(); }

void EnvelopeModule::process() {
    if (out_.idle()) return;
    // No stage machine yet: every voice rests Idle with a silent output.
}

int32_t EnvelopeModule::handleMessage(const EnvelopeSettings& s, int32_t localCode) {
    switch (localCode) {
        case 52: voiceCount_ = clampCount(s.voiceCount); break;
        case 53: {
            const int32_t v = s.voice < 0 ? 0 : (s.voice >= voiceCount_ ? voiceCount_ - 1 : s.voice);
            loopActive_[v] = 0;
            stage_[v] = kStageIdle;
            lastGate_[v] = 0;
            break;
        }
        case 55: releaseHold_ = s.releaseHold; break;
        default: break;
    }
    return 0;
}

SignalPort* EnvelopeModule::getOutput(int32_t selector, int32_t voice) {
    if (selector != kOutputSelector && selector != kOutputSelectorAlias) return nullptr;
    return out_.take(0, voice);
}

void EnvelopeModule::releaseOutput(int32_t /*selector*/, int32_t voice) { out_.drop(0, voice); }

void EnvelopeModule::bindInput(const SignalPort* source, int32_t voice) { in_.bind(0, source, voice); }

void EnvelopeModule::clearInput(int32_t voice) { in_.clear(0, voice); }

}  // namespace ostinar
