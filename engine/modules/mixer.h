#pragma once
// Sixteen-channel mixer: per channel and voice an audio input, an AM input and an output.
//
// A channel scales its input by its level (decibels, with a polarity switch) times a gain driven
// by its AM input (exponential response on channels 1..12, linear on 13..16), glided with a 0.3 ms
// time constant (engine/dsp/mixer_gain.h), and can saturate the result through the oversampled
// saturator. A chained channel is added into the output of the nearest unchained channel above it
// (its chain head); its own output carries only its own signal.
//
// Only channels whose output is taken, or that are chained towards a taken output, do any work.
// A chain head also runs while any channel chained to it runs, so what is added into it is cleared
// every block rather than piling up in a buffer nobody resets.
#include <cstdint>

#include "engine/dsp/mixer_gain.h"
#include "engine/dsp/saturator.h"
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
    RangeTable exp10Table;  // the engine's 10^x table over [-3, 3)
};

// Module-local codes of MixerModule::handleMessage.
enum MixerLocalCode : int32_t {
    kMixerCodeVoiceCount = 116,    // voiceCount
    kMixerCodeVoiceState = 118,    // voice, voiceState
    kMixerCodeChannel = 119,       // channel, value (dB), invert, saturation
    kMixerCodeAmAmount = 120,      // channel, value
    kMixerCodeChain = 121,         // channel, chain
    kMixerCodeAllVoicesOn = 129,   // mono play modes: every voice below the count runs
    kMixerCodeAllVoicesOff = 130,  // poly: only sounding voices run
};

class MixerModule {
public:
    MixerModule() = default;
    MixerModule(const MixerModule&) = delete;
    MixerModule& operator=(const MixerModule&) = delete;
    ~MixerModule() { freeBuffers(); }

    static constexpr int kChannels = 16;
    static constexpr int32_t kInitCode = kMixerCodeVoiceCount;
    // Channels from this one on answer their AM input linearly.
    static constexpr int kFirstLinearChannel = 12;
    static constexpr float kGainTimeConstantMs = 0.3f;
    // Channel levels are held within what two level curves can ask for; NaN mutes.
    static constexpr float kMinLevelDb = -200.0f;
    static constexpr float kMaxLevelDb = 24.0f;

    int32_t init(const MixerSettings& config, int32_t code, int32_t sampleRate);
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    int32_t handleMessage(const MixerSettings& s, int32_t localCode);
    // What the voice-state code sets, which the render sends for every sounding voice at every block:
    // inline, outside the message switch.
    void setVoiceState(int32_t v, int32_t state) { voices_.set(v, state); }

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
    float level(int32_t channel) const { return level_[clampChannel(channel)]; }
    float gain(int32_t channel, int32_t voice) const { return gain_[clampChannel(channel)][voice]; }

private:
    static int32_t clampChannel(int32_t c) { return c < 0 ? 0 : (c > kChannels - 1 ? kChannels - 1 : c); }
    void computeCoefficients();
    void findActiveChannels(bool (&active)[kChannels]) const;
    void idleChannel(int c);
    void runChannel(int c, bool quiet);
    void finishVoice(int c, int v);
    void silenceVoice(int c, int v);
    // An unplugged voice's block while its buffer is not all silence yet: silence behind the
    // history.
    void silentBlock(int c, int v);

    OutputBank<kChannels> out_;
    InputBank<kChannels> audio_;
    InputBank<kChannels> mod_;
    VoiceStates voices_;
    float sampleRate_ = 0;
    float sampleCoef_ = 0;
    float blockCoef_ = 0;
    RangeTable exp10_;
    RangeTable ownExp10_;  // built when init gets no engine table
    int32_t chainHead_[kVoiceSlots] = {};
    int32_t allVoices_ = 0;
    int32_t channelCount_[kChannels] = {};
    int32_t resetPending_[kChannels] = {};
    int32_t resting_[kChannels] = {};  // every voice silent and cleared, none sounding since
    // Blocks of silence written in a row into each channel's voice buffer; at silentAfter_ the
    // history is silent as well and an unplugged voice has nothing left to write.
    int32_t silentBlocks_[kChannels][kVoiceSlots] = {};
    int32_t silentAfter_ = 1;
    // Chained channels that found nothing to do in any voice and add nothing to their head; they
    // stay so until an input is plugged, the output is taken, the chain or the voice count changes.
    bool settledSilent_[kChannels] = {};
    float level_[kChannels] = {};
    float gain_[kChannels][kVoiceSlots] = {};
    float amTarget_[kChannels] = {};
    float amAmount_[kChannels] = {};
    int32_t chain_[kChannels] = {};
    int32_t saturation_[kChannels] = {};
    OversampledSaturator saturators_[kChannels];
};

}  // namespace ostinar
