#pragma once
// Sixteen-channel mixer: per channel and voice an audio input, an AM input and an output; a chained
// channel adds into the channel before it. The mixer runs every block; until its mixing is wired in,
// every output is silent.
#include <cstdint>

#include "engine/modules/module_jacks.h"

namespace ostinar {

struct MixerSettings {
    int32_t voiceCount = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    int32_t voice = 0;
    int32_t channel = 0;
    int32_t voiceState = 0;
    float value = 0;
    int32_t unread = 0;
    int32_t chain = 0;
    int32_t invert = 0;
    int32_t saturation = 0;
};

class MixerModule {
public:
    static constexpr int kChannels = 16;
    static constexpr int32_t kInitCode = 116;

    int32_t init(const MixerSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const MixerSettings& s, int32_t localCode);

    SignalPort* getOutput(int32_t port, int32_t voice);
    void releaseOutput(int32_t port, int32_t voice);
    void bindInput(int32_t slot, const SignalPort* source, int32_t voice);
    void clearInput(int32_t slot, int32_t voice);
    void bindModInput(int32_t slot, const SignalPort* source, int32_t voice);
    void clearModInput(int32_t slot, int32_t voice);

    int32_t channelConnections(int32_t channel) const { return channelCount_[clampChannel(channel)]; }
    const SignalPort& port(int32_t channel, int32_t voice) const { return out_.ports[channel][voice]; }
    const SignalPort* audioInput(int32_t ch, int32_t v) const { return audio_.slots[ch][v]; }
    const SignalPort* modInput(int32_t ch, int32_t v) const { return mod_.slots[ch][v]; }

private:
    static int32_t clampChannel(int32_t c) { return c < 0 ? 0 : (c > kChannels - 1 ? kChannels - 1 : c); }

    OutputBank<kChannels> out_;
    InputBank<kChannels> audio_;
    InputBank<kChannels> mod_;
    VoiceStates voices_;
    float sampleRate_ = 0;
    int32_t channelCount_[kChannels] = {};
    int32_t resetPending_[kChannels] = {};
    float level_[kChannels] = {};
    float amTarget_[kChannels] = {};
    int32_t chain_[kChannels] = {};
    int32_t saturation_[kChannels] = {};
    int32_t allVoices_ = 0;
};

}  // namespace ostinar
