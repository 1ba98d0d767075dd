// The per-voice control pass and the module calls of a block: which modules are active, the
// voice states, aftertouch, voice notifications, glide and followers, the keyboard pitches of
// filters and oscillators (and the fixed pitches of oscillators that do not follow the keyboard),
// then every module's process in its fixed order.
#include "engine/module_calls.h"
#include "engine/render_steps.h"

namespace ostinar::render_steps {

namespace {

constexpr float kFixedPitchHz = 500.0f;

// The frequency a sequencer row choice (1..4) multiplies a pitch by; 1 for no row.
inline float sequencerFactor(const SynthEngine& e, int32_t choice) {
    return choice >= 1 && choice <= 4 ? e.sequencer.rowValue(choice) : 1.0f;
}

void notifyVoice(SynthEngine& e, const ActiveModules& a, int32_t v) {
    const int32_t state = e.voiceState[v];
    for (int32_t k = 0; k < kVcaCount; ++k)
        if (a.vca[k])
            sendVoiceState(e.vcas[k], e.vcaSettings, &VcaSettings::voice, &VcaSettings::voiceState,
                           kVcaCodeVoiceState, v, state);
    sendVoiceState(e.mixer, e.mixerSettings, &MixerSettings::voice, &MixerSettings::voiceState,
                   kMixerCodeVoiceState, v, state);
    if (a.noise)
        sendVoiceState(e.noise, e.noiseSettings, &NoiseSettings::voice, &NoiseSettings::voiceState,
                       kNoiseCodeVoiceState, v, state);
    if (a.formant)
        sendVoiceState(e.formant, e.formantSettings, &FormantSettings::index, &FormantSettings::voiceState,
                       kFormantCodeVoiceState, v, state);
    if (a.ringMod)
        sendVoiceState(e.ringMod, e.ringModSettings, &RingModSettings::voice, &RingModSettings::selector,
                       kRingModCodeVoiceState, v, state);
    if (a.bode)
        sendVoiceState(e.bodeShifter, e.bodeShifterSettings, &BodeShifterSettings::voice,
                       &BodeShifterSettings::voiceState, kBodeCodeVoiceState, v, state);
    for (int32_t k = 0; k < kSampleHoldCount; ++k)
        if (a.sampleHold[k])
            sendVoiceState(e.sampleHolds[k], e.sampleHoldSettings, &SampleHoldSettings::voice,
                           &SampleHoldSettings::voiceState, kSampleHoldCodeVoiceState, v, state);
    for (int32_t k = 0; k < kFollowerCount; ++k)
        if (a.follower[k])
            sendVoiceState(e.followers[k], e.followerSettings, &FollowerSettings::voice,
                           &FollowerSettings::voiceState, kFollowerCodeVoiceState, v, state);
    for (int32_t k = 0; k < kLfoCount; ++k)
        if (a.lfo[k])
            sendVoiceState(e.lfos[k], e.lfoSettings, &LfoSettings::voice, &LfoSettings::voiceState,
                           kLfoCodeVoiceState, v, state);
}

void sendFilterPitches(SynthEngine& e, const ActiveModules& a, int32_t v) {
    FilterSettings& s = e.filterSettings;
    for (int32_t k = 0; k < kFilterCount; ++k) {
        if (!a.filter[k]) continue;
        const FilterKeyRecord& key = e.filterKeys[k];
        float f = e.followerFrequency(key.cutoff, key.keyboardChoice, v);
        f *= sequencerFactor(e, key.sequencerChoice);
        f *= e.filterBendFactor[k] * e.masterTune;
        s.voice = v;
        s.cutoff = f;
        s.resonance = key.resonance;
        s.width = key.width;
        s.type = key.type;
        s.gainDb = key.gainDb;
        e.filters[k].handleMessage(s, kFilterCodePitch);
        s.voiceState = e.voiceState[v];
        e.filters[k].handleMessage(s, kFilterCodeVoiceState);
    }
}

void sendOscillatorPitches(SynthEngine& e, const ActiveModules& a, int32_t v) {
    OscillatorSettings& s = e.oscillatorSettings;
    for (int32_t i = 0; i < kOscillatorCount; ++i) {
        if (!a.oscillator[i] || e.oscKeyboardFollow[i] != 1) continue;
        float f = e.followerFrequency(e.middleC, e.oscKeyboardChoice[i], v);
        f *= sequencerFactor(e, e.oscSequencerChoice[i]);
        f *= e.oscBendFactor[i] * e.oscTuneRatio[i] * e.oscAmount[i] * e.voiceDetune[v] * e.masterTune;
        s.voice = v;
        s.frequency = f;
        s.voiceState = e.voiceState[v];
        s.pulseWidth = e.oscWidth[i];
        s.syncMode = e.oscSync[i];
        s.loRange = e.oscLowRange[i];
        e.oscillators[i].handleMessage(s, kOscillatorCodeVoice);
    }
}

inline bool resting(int32_t stage) { return stage == kStageFinished || stage == kStageIdle; }

}  // namespace

ActiveModules askModules(const SynthEngine& e) {
    ActiveModules a{};
    for (int32_t k = 0; k < kVcaCount; ++k) a.vca[k] = e.vcas[k].isActive() != 0;
    a.noise = e.noise.isActive() != 0;
    a.formant = e.formant.isActive() != 0;
    a.ringMod = e.ringMod.isActive() != 0;
    a.bode = e.bodeShifter.isActive() != 0;
    for (int32_t k = 0; k < kSampleHoldCount; ++k) a.sampleHold[k] = e.sampleHolds[k].isActive() != 0;
    for (int32_t k = 0; k < kFollowerCount; ++k) a.follower[k] = e.followers[k].isActive() != 0;
    for (int32_t k = 0; k < kLfoCount; ++k) a.lfo[k] = e.lfos[k].isActive() != 0;
    for (int32_t k = 0; k < kFilterCount; ++k) a.filter[k] = e.filters[k].isActive() != 0;
    for (int32_t k = 0; k < kOscillatorCount; ++k) a.oscillator[k] = e.oscillators[k].isActive() != 0;
    return a;
}

void sendFixedPitches(SynthEngine& e) {
    OscillatorSettings& s = e.oscillatorSettings;
    for (int32_t i = 0; i < kOscillatorCount; ++i) {
        if (e.oscKeyboardFollow[i] != 0) continue;
        s.voice = 0;
        s.frequency = kFixedPitchHz * e.oscBendFactor[i] * e.oscTuneRatio[i] * e.oscAmount[i] * e.masterTune;
        s.pulseWidth = e.oscWidth[i];
        s.voiceState = kVoiceSounding;
        s.syncMode = e.oscSync[i];
        s.loRange = e.oscLowRange[i];
        e.oscillators[i].handleMessage(s, kOscillatorCodeVoice);
    }
}

// Voice states from the two VCA envelopes, then, for every voice that is sounding or just fell
// silent (every voice in the all-voices mode), aftertouch, notifications and keyboard pitches.
void voicePass(SynthEngine& e, const ActiveModules& a) {
    EngineSource& aftertouch = e.sources[kSourceAftertouch];
    for (int32_t v = 0; v < e.activeVoices; ++v) {
        bool touched = false;
        const bool quiet = resting(e.envelopes[0].getStage(v)) && resting(e.envelopes[1].getStage(v));
        if (!quiet) {
            e.voiceState[v] = kVoiceSounding;
            touched = true;
        } else {
            if (e.voiceState[v] == kVoiceSounding) {
                e.voiceState[v] = kVoiceFree;
                e.envelopeSettings.voice = v;
                sendTo(e.envelopes, e.envelopeSettings, kEnvelopeCodeSilenceVoice);
                touched = true;
            }
            e.aftertouchValue[v] = 0.0f;
            e.aftertouchTarget[v] = 0.0f;
        }
        if (!touched && e.allVoicesEachBlock == 0) continue;

        if (aftertouch.connected()) {
            e.aftertouchValue[v] = glideToward(e.aftertouchValue[v], e.aftertouchTarget[v], e.smoothMedium);
            fillSourceBlock(aftertouch.buffers[v], e.historyLength, e.blockSize, e.aftertouchValue[v]);
        } else {
            e.aftertouchValue[v] = 0.0f;
        }
        notifyVoice(e, a, v);
        // Glide and keyboard followers feed the pitches sent next.
        e.updateVoiceControl(v);
        sendFilterPitches(e, a, v);
        sendOscillatorPitches(e, a, v);
    }
}

void processModules(SynthEngine& e, const ActiveModules& a) {
    for (int32_t k = 2; k < kEnvelopeCount; ++k) e.envelopes[k].process();
    for (int32_t i = 0; i < kOscillatorCount; ++i)
        if (a.oscillator[i]) e.oscillators[i].process();
    for (int32_t k = 0; k < kFilterCount; ++k)
        if (a.filter[k]) e.filters[k].process();
    e.mixer.process();
    if (a.noise) e.noise.process();
    if (a.formant) e.formant.process();
    if (a.ringMod) e.ringMod.process();
    if (a.bode) e.bodeShifter.process();
    for (int32_t k = 0; k < kSampleHoldCount; ++k)
        if (a.sampleHold[k]) e.sampleHolds[k].process();
    for (int32_t k = 0; k < kFollowerCount; ++k)
        if (a.follower[k]) e.followers[k].process();
    // A VCA that stopped since the last block still has to silence its outputs once: its process
    // does only that while inactive, so it is called either way.
    for (auto& vca : e.vcas) vca.process();
}

}  // namespace ostinar::render_steps
