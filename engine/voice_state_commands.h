#pragma once
// How each module kind hears of a voice's state: the kind's settings block in the engine, its
// voice and state cells and its local code. The voice pass tells the kinds that take it every
// block; filters and oscillators hear it with their pitches there, and directly only when a
// sample-rate change frees every voice.
#include <cstdint>

#include "engine/module_calls.h"
#include "engine/synth_engine.h"

namespace ostinar {

template <typename Settings>
struct VoiceStateCommand {
    Settings SynthEngine::*settings;
    int32_t Settings::*voice;
    int32_t Settings::*state;
    int32_t code;
};

constexpr VoiceStateCommand<VcaSettings> voiceStateCommand(const VcaModule&) {
    return {&SynthEngine::vcaSettings, &VcaSettings::voice, &VcaSettings::voiceState, kVcaCodeVoiceState};
}
constexpr VoiceStateCommand<MixerSettings> voiceStateCommand(const MixerModule&) {
    return {&SynthEngine::mixerSettings, &MixerSettings::voice, &MixerSettings::voiceState,
            kMixerCodeVoiceState};
}
constexpr VoiceStateCommand<NoiseSettings> voiceStateCommand(const NoiseModule&) {
    return {&SynthEngine::noiseSettings, &NoiseSettings::voice, &NoiseSettings::voiceState,
            kNoiseCodeVoiceState};
}
constexpr VoiceStateCommand<FormantSettings> voiceStateCommand(const FormantModule&) {
    return {&SynthEngine::formantSettings, &FormantSettings::index, &FormantSettings::voiceState,
            kFormantCodeVoiceState};
}
constexpr VoiceStateCommand<RingModSettings> voiceStateCommand(const RingModModule&) {
    return {&SynthEngine::ringModSettings, &RingModSettings::voice, &RingModSettings::selector,
            kRingModCodeVoiceState};
}
constexpr VoiceStateCommand<BodeShifterSettings> voiceStateCommand(const BodeShifterModule&) {
    return {&SynthEngine::bodeShifterSettings, &BodeShifterSettings::voice, &BodeShifterSettings::voiceState,
            kBodeCodeVoiceState};
}
constexpr VoiceStateCommand<SampleHoldSettings> voiceStateCommand(const SampleHoldModule&) {
    return {&SynthEngine::sampleHoldSettings, &SampleHoldSettings::voice, &SampleHoldSettings::voiceState,
            kSampleHoldCodeVoiceState};
}
constexpr VoiceStateCommand<FollowerSettings> voiceStateCommand(const EnvFollowerModule&) {
    return {&SynthEngine::followerSettings, &FollowerSettings::voice, &FollowerSettings::voiceState,
            kFollowerCodeVoiceState};
}
constexpr VoiceStateCommand<LfoSettings> voiceStateCommand(const LfoModule&) {
    return {&SynthEngine::lfoSettings, &LfoSettings::voice, &LfoSettings::voiceState, kLfoCodeVoiceState};
}

// Voice v freed in module m, the way a sample-rate change frees every voice.
constexpr VoiceStateCommand<FilterSettings> freeVoiceCommand(const FilterModule&) {
    return {&SynthEngine::filterSettings, &FilterSettings::voice, &FilterSettings::voiceState,
            kFilterCodeVoiceState};
}
constexpr VoiceStateCommand<OscillatorSettings> freeVoiceCommand(const OscillatorModule&) {
    return {&SynthEngine::oscillatorSettings, &OscillatorSettings::voice, &OscillatorSettings::voiceState,
            kOscillatorCodeVoice};
}

template <typename M>
concept TakesVoiceState = requires(const M& m) {
    voiceStateCommand(m);
};

template <typename M>
requires TakesVoiceState<M>
constexpr auto freeVoiceCommand(const M& m) { return voiceStateCommand(m); }

template <typename M>
concept FreesVoice = requires(const M& m) {
    freeVoiceCommand(m);
};

}  // namespace ostinar
