#include "engine/modules/envelope.h"

namespace ostinar {

namespace {
constexpr PortSpec kEnvelopePorts[1] = {{kPortSignal, 1, 0}};
}  // namespace

int32_t EnvelopeModule::init(const EnvelopeSettings& config, int32_t /*code*/, int32_t sampleRate) {
    core_.init(config, static_cast<float>(sampleRate));
    in_.clearAll();
    monoVoice_ = 0;
    return out_.allocate(kEnvelopePorts, config.history, config.blockSize);
}

void EnvelopeModule::setSampleRate(float sr) { core_.setSampleRate(sr); }

void EnvelopeModule::freeBuffers() { out_.free(); }

void EnvelopeModule::process() {
    if (!out_.active) {
        // Nobody listens: silence the outputs once, then compute nothing.
        if (out_.flushPending && out_.buffers[0][0]) {
            out_.flushPending = 0;
            core_.silenceOutputs(out_.buffers[0]);
        }
        return;
    }
    if (!out_.buffers[0][0]) return;       // not prepared
    EnvelopeGateInput gates[kVoiceSlots];  // the core reads the running slots only
    const int32_t running = core_.runningVoiceCount();
    for (int32_t v = 0; v < running; ++v) gates[v] = gateOf(v);
    core_.process(gates, out_.buffers[0]);
}

int32_t EnvelopeModule::handleMessage(const EnvelopeSettings& s, int32_t localCode) {
    // Silencing takes the gate as already seen: a voice freed or reset while its trigger stays
    // open (a release trigger after the key went up, a key still down at a reset) must not start
    // again at the next block.
    if (localCode == kEnvelopeCodeSilenceVoice) {
        silenceVoiceKeepingGate(s.voice < 0 ? 0 : (s.voice >= kVoiceSlots ? kVoiceSlots - 1 : s.voice));
        return 0;
    }
    return core_.handleMessage(s, localCode);
}

void EnvelopeModule::silenceVoiceKeepingGate(int32_t voice) {
    if (voice < 0 || voice >= kVoiceSlots) return;
    core_.silenceVoice(voice, gateOf(voice).gate);
}

SignalPort* EnvelopeModule::getOutput(int32_t selector, int32_t voice) {
    if (selector != kOutputSelector && selector != kOutputSelectorAlias) return nullptr;
    return out_.take(0, voice);
}

void EnvelopeModule::releaseOutput(int32_t /*selector*/, int32_t voice) { out_.drop(0, voice); }

void EnvelopeModule::bindInput(const SignalPort* source, int32_t voice) { in_.bind(0, source, voice); }

void EnvelopeModule::clearInput(int32_t voice) { in_.clear(0, voice); }

}  // namespace ostinar
