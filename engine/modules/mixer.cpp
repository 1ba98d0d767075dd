#include "engine/modules/mixer.h"

#include <cmath>

namespace ostinar {

namespace {
constexpr PortSpec kMixerPorts[MixerModule::kChannels] = {};
}  // namespace

int32_t MixerModule::init(const MixerSettings& config, int32_t code, int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    const bool engineConfig = code == kInitCode;
    voices_.reset(engineConfig ? config.voiceCount : 1);
    audio_.clearAll();
    mod_.clearAll();
    for (int c = 0; c < kChannels; ++c) {
        channelCount_[c] = resetPending_[c] = chain_[c] = saturation_[c] = 0;
        level_[c] = amTarget_[c] = 0;
    }
    allVoices_ = 0;
    return out_.allocate(kMixerPorts, engineConfig ? config.history : 12, engineConfig ? config.blockSize : kBlockSize);
}

void MixerModule::setSampleRate(float sr) { sampleRate_ = sr; }

void MixerModule::freeBuffers() { out_.free(); }

void MixerModule::process() {
    // No mixing yet: a channel whose cables all went is silenced once; the rest stays silent.
    for (int c = 0; c < kChannels; ++c) {
        if (resetPending_[c] && channelCount_[c] == 0) {
            resetPending_[c] = 0;
            for (int v = 0; v < kVoiceSlots; ++v) {
                if (float* p = out_.samples(c, v))
                    for (int i = -out_.history; i < out_.block; ++i) p[i] = 0.0f;
            }
        }
    }
}

int32_t MixerModule::handleMessage(const MixerSettings& s, int32_t localCode) {
    const int32_t c = clampChannel(s.channel);
    switch (localCode) {
        case 116: voices_.setCount(s.voiceCount); break;
        case 118: voices_.set(s.voice, s.voiceState); break;
        case 119: {
            const float level = static_cast<float>(std::pow(10.0, static_cast<double>(s.value) * 0.05));
            level_[c] = s.invert ? -level : level;
            saturation_[c] = s.saturation;
            break;
        }
        case 120: amTarget_[c] = s.value * 4.0f; break;
        case 121:
            if (s.channel > 0) chain_[c] = s.chain;
            break;
        case 129: allVoices_ = 1; break;
        case 130: allVoices_ = 0; break;
        default: break;
    }
    return 0;
}

SignalPort* MixerModule::getOutput(int32_t port, int32_t voice) {
    const int32_t c = clampChannel(port);
    ++channelCount_[c];
    resetPending_[c] = 1;
    return &out_.ports[c][voice];
}

void MixerModule::releaseOutput(int32_t port, int32_t /*voice*/) {
    const int32_t c = clampChannel(port);
    if (channelCount_[c] > 0) --channelCount_[c];
}

void MixerModule::bindInput(int32_t slot, const SignalPort* source, int32_t voice) {
    audio_.bind(clampChannel(slot), source, voice);
}
void MixerModule::clearInput(int32_t slot, int32_t voice) { audio_.clear(clampChannel(slot), voice); }
void MixerModule::bindModInput(int32_t slot, const SignalPort* source, int32_t voice) {
    mod_.bind(clampChannel(slot), source, voice);
}
void MixerModule::clearModInput(int32_t slot, int32_t voice) { mod_.clear(clampChannel(slot), voice); }

}  // namespace ostinar
