// One internal block of the whole patch. The caller (the pulls) holds the engine lock and the
// flush-to-zero scope.
//
// Order of a block:
//   control sources (LFOs, sequencer, trigger delay, the two VCA envelopes, mod wheel, external
//   audio, pads, fixed-pitch oscillators) -> per-voice control pass (voice states, aftertouch,
//   voice notifications, glide and followers, keyboard pitches of filters and oscillators) ->
//   every module -> bus 1 and bus 2 (voice sums, end-of-sound detectors, filter bank, stereo
//   gains, chorus or phaser, delay) -> bus outputs -> master gain -> one-block trigger flags.
//
// Nothing here allocates, locks or waits. A bus runs only while its VCA envelope is in use (the
// VCA's audio input holds a cable); a VCA that has stopped contributes nothing to its bus.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/dsp/saturator.h"
#include "engine/module_calls.h"
#include "engine/synth_engine.h"

namespace ostinar {

namespace {

constexpr float kTinyGuard = 1e-25f;
// Reference tone: 440 Hz at a quarter of full scale from the shared sine table.
constexpr float kToneHz = 440.0f;
constexpr float kToneLevel = 0.25f;
constexpr float kFixedPitchHz = 500.0f;
constexpr float kGainSettled = 1e-4f;
// No bus, effect input or output sample leaves this range; NaN becomes 0. Far beyond any level a
// patch plays at, it only keeps a runaway value from reaching the host.
constexpr float kSignalLimit = 1.0e6f;

// Local codes of the per-voice notifications and pitch commands.
constexpr int32_t kEnvelopeSilenceVoice = 53;
constexpr int32_t kVcaVoiceState = 101;
constexpr int32_t kMixerVoiceState = 118;
constexpr int32_t kNoiseVoiceState = 38;
constexpr int32_t kFormantVoiceState = 134;
constexpr int32_t kRingModVoiceState = 36;
constexpr int32_t kBodeVoiceState = 36;
constexpr int32_t kSampleHoldVoiceState = 54;
constexpr int32_t kFollowerVoiceState = 38;
constexpr int32_t kLfoVoiceState = 3;
constexpr int32_t kFilterPitch = 3;
constexpr int32_t kFilterVoiceState = 4;
constexpr int32_t kOscillatorPitch = 3;

// The activity of every module, asked once at the start of the block.
struct ActiveModules {
    bool vca[kVcaCount];
    bool noise, formant, ringMod, bode;
    bool sampleHold[kSampleHoldCount];
    bool follower[kFollowerCount];
    bool lfo[kLfoCount];
    bool filter[kFilterCount];
    bool oscillator[kOscillatorCount];
};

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

// One smoothing step toward `target`, kept out of the subnormal range.
inline float glideToward(float value, float target, float coefficient) {
    value -= (value - target) * coefficient;
    value += kTinyGuard;
    value -= kTinyGuard;
    return value;
}

// Moves the last `history` samples of a buffer in front of the block.
inline void keepHistory(float* buffer, int32_t history, int32_t block) {
    if (buffer && history > 0)
        std::memmove(buffer, buffer + block, static_cast<std::size_t>(history) * sizeof(float));
}

// A control-rate engine source: history kept, the block filled with one value.
void fillSourceBlock(float* buffer, int32_t history, int32_t block, float value) {
    if (!buffer) return;
    keepHistory(buffer, history, block);
    std::fill(buffer + history, buffer + history + block, value);
}

// Mod wheel and pads: smoothed once per block while their source is connected, else at rest.
void renderControlValue(SynthEngine& e, EngineSourceId id, float& value, float target) {
    EngineSource& src = e.sources[id];
    if (!src.connected()) {
        if (id == kSourceModWheel) value = 0.0f;
        return;
    }
    value = glideToward(value, target, e.smoothFast);
    fillSourceBlock(src.buffers[0], e.historyLength, e.blockSize, value);
}

void renderExternalInput(SynthEngine& e) {
    float* blocks[2] = {nullptr, nullptr};
    const EngineSourceId ids[2] = {kSourceExternalLeft, kSourceExternalRight};
    for (int32_t c = 0; c < 2; ++c) {
        EngineSource& src = e.sources[ids[c]];
        if (!src.connected() || !src.buffers[0]) continue;
        keepHistory(src.buffers[0], e.historyLength, e.blockSize);
        blocks[c] = src.buffers[0] + e.historyLength;
    }
    // Reads the connected channels and advances the read index whether or not any is connected.
    e.extFifo.readBlock(blocks[0], blocks[1]);
    if (blocks[0] && blocks[0][0] != 0.0f) e.extActivityLeft.store(1, std::memory_order_relaxed);
    if (blocks[1] && blocks[1][0] != 0.0f) e.extActivityRight.store(1, std::memory_order_relaxed);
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
        e.oscillators[i].handleMessage(s, kOscillatorPitch);
    }
}

// The frequency a sequencer row choice (1..4) multiplies a pitch by; 1 for no row.
inline float sequencerFactor(const SynthEngine& e, int32_t choice) {
    return choice >= 1 && choice <= 4 ? e.sequencer.rowValue(choice) : 1.0f;
}

void notifyVoice(SynthEngine& e, const ActiveModules& a, int32_t v) {
    const int32_t state = e.voiceState[v];
    for (int32_t k = 0; k < kVcaCount; ++k)
        if (a.vca[k]) sendVoiceState(e.vcas[k], e.vcaSettings, &VcaSettings::voice, &VcaSettings::voiceState,
                                     kVcaVoiceState, v, state);
    sendVoiceState(e.mixer, e.mixerSettings, &MixerSettings::voice, &MixerSettings::voiceState, kMixerVoiceState, v,
                   state);
    if (a.noise)
        sendVoiceState(e.noise, e.noiseSettings, &NoiseSettings::voice, &NoiseSettings::voiceState, kNoiseVoiceState,
                       v, state);
    if (a.formant)
        sendVoiceState(e.formant, e.formantSettings, &FormantSettings::index, &FormantSettings::voiceState,
                       kFormantVoiceState, v, state);
    if (a.ringMod)
        sendVoiceState(e.ringMod, e.ringModSettings, &RingModSettings::voice, &RingModSettings::selector,
                       kRingModVoiceState, v, state);
    if (a.bode)
        sendVoiceState(e.bodeShifter, e.bodeShifterSettings, &BodeShifterSettings::voice,
                       &BodeShifterSettings::voiceState, kBodeVoiceState, v, state);
    for (int32_t k = 0; k < kSampleHoldCount; ++k)
        if (a.sampleHold[k])
            sendVoiceState(e.sampleHolds[k], e.sampleHoldSettings, &SampleHoldSettings::voice,
                           &SampleHoldSettings::voiceState, kSampleHoldVoiceState, v, state);
    for (int32_t k = 0; k < kFollowerCount; ++k)
        if (a.follower[k])
            sendVoiceState(e.followers[k], e.followerSettings, &FollowerSettings::voice, &FollowerSettings::voiceState,
                           kFollowerVoiceState, v, state);
    for (int32_t k = 0; k < kLfoCount; ++k)
        if (a.lfo[k])
            sendVoiceState(e.lfos[k], e.lfoSettings, &LfoSettings::voice, &LfoSettings::voiceState, kLfoVoiceState, v,
                           state);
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
        e.filters[k].handleMessage(s, kFilterPitch);
        s.voiceState = e.voiceState[v];
        e.filters[k].handleMessage(s, kFilterVoiceState);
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
        e.oscillators[i].handleMessage(s, kOscillatorPitch);
    }
}

inline bool resting(int32_t stage) { return stage == kStageFinished || stage == kStageIdle; }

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
                sendTo(e.envelopes, e.envelopeSettings, kEnvelopeSilenceVoice);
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

// The sine table has one guard entry after its 8192, so i + 1 is always readable for i in
// 0..8191. The phase stays in [0, 8192): a step that lands exactly on or just past the end
// wraps to a small positive position, never a negative one.
void renderTone(SynthEngine& e, float* tone) {
    const float* table = e.sineTable.data;
    const auto size = static_cast<float>(e.sineTable.size);
    const float step = size * e.invSampleRate * kToneHz;
    float phase = e.tonePhase;
    if (!(phase >= 0.0f && phase < size)) phase = 0.0f;
    for (int32_t j = 0; j < e.blockSize; ++j) {
        phase += step;
        while (phase >= size) phase -= size;
        if (phase < 0.0f) phase = 0.0f;
        const auto i = static_cast<int32_t>(phase);
        const float f = phase - static_cast<float>(i);
        tone[j] = ((1.0f - f) * table[i] + f * table[i + 1]) * kToneLevel;
    }
    e.tonePhase = phase;
}

inline void clampBlock(float* x, int32_t n) {
    for (int32_t j = 0; j < n; ++j) x[j] = clampFinite(x[j], kSignalLimit);
}

// Adds every sounding voice of one VCA into its bus, each at its own bus gain.
void sumVoices(const SynthEngine& e, const float* const* voiceOut, const float* voiceGain, float* bus) {
    const int32_t n = e.blockSize;
    for (int32_t v = 0; v < e.activeVoices; ++v) {
        if (e.voiceState[v] != kVoiceSounding || !voiceOut[v]) continue;
        const float* x = voiceOut[v];
        const float g = voiceGain[v];
        for (int32_t j = 0; j < n; ++j) {
            float s = bus[j] + x[j] * g;
            s += kTinyGuard;
            s -= kTinyGuard;
            bus[j] = s;
        }
    }
}

struct EndDetector {
    float& level;
    int32_t& loud;
    int32_t& endGate;
    EngineSource& trigger;
};

// End of sound: the level of the bus sum rising above 2^-3 arms the detector; decaying into the
// window [2^-3.75, 2^-3.5) raises the end trigger, leaving the window lowers it.
void detectEndOfSound(SynthEngine& e, EndDetector d, const float* bus) {
    int32_t event = 0;
    float level = d.level;
    for (int32_t j = 0; j < e.blockSize; ++j) {
        level -= (level - std::fabs(bus[j])) * e.levelSmoothing;
        if (level < e.endThresholdLow) {
            d.loud = 0;
            event = 1;
        }
        if (level < e.endThresholdMid) {
            if (d.loud) event = 2;
        } else if (level > e.endThresholdHigh) {
            d.loud = 1;
            event = 1;
        }
    }
    d.level = level;
    if (event == 1 && d.endGate) {
        d.endGate = 0;
        gateOff(d.trigger.gates, e.currentVoice, e.activeVoices);
    } else if (event == 2 && !d.endGate) {
        d.endGate = 1;
        gateOn(d.trigger.gates, e.currentVoice);
    }
}

// A smoothed gain that a runaway command value would otherwise turn into NaN forever: non-finite
// targets mute, and a smoothed value that went non-finite restarts from its target.
inline float finiteOrZero(float x) { return std::isfinite(x) ? x : 0.0f; }

// bus x (left gain, right gain), the gains gliding per sample while they are unsettled.
void applyStereoGains(SynthEngine& e, const float* bus, float gainLeft, float gainRight, float& nowLeft,
                      float& nowRight, float* left, float* right) {
    const int32_t n = e.blockSize;
    gainLeft = finiteOrZero(gainLeft);
    gainRight = finiteOrZero(gainRight);
    if (!std::isfinite(nowLeft)) nowLeft = gainLeft;
    if (!std::isfinite(nowRight)) nowRight = gainRight;
    if (std::fabs(nowLeft - gainLeft) > kGainSettled || std::fabs(nowRight - gainRight) > kGainSettled) {
        float l = nowLeft, r = nowRight;
        for (int32_t j = 0; j < n; ++j) {
            l = glideToward(l, gainLeft, e.smoothSlow);
            r = glideToward(r, gainRight, e.smoothSlow);
            left[j] = bus[j] * l;
            right[j] = bus[j] * r;
        }
        nowLeft = l;
        nowRight = r;
    } else {
        nowLeft = gainLeft;
        nowRight = gainRight;
        for (int32_t j = 0; j < n; ++j) {
            left[j] = bus[j] * gainLeft;
            right[j] = bus[j] * gainRight;
        }
    }
}

// One VCA bus from its voice sum (already holding the reference tone, if on) to stereo.
void renderBus(SynthEngine& e, int32_t k, bool vcaRunning, EndDetector detector, float* left, float* right) {
    float* bus = k == 0 ? e.bus1Buffer : e.bus2Buffer;
    const int32_t n = e.blockSize;
    if (vcaRunning) sumVoices(e, k == 0 ? e.vca1Out : e.vca2Out, k == 0 ? e.voiceBus1Gain : e.voiceBus2Gain, bus);
    clampBlock(bus, n);
    if (detector.trigger.connected()) detectEndOfSound(e, detector, bus);
    const bool bank = e.filterBankOn[k] != 0;
    if (bank) {
        e.filterBanks[k].process(bus, n);
        clampBlock(bus, n);
    }
    const float boost = bank ? 2.0f : 1.0f;
    applyStereoGains(e, bus, e.busGain[2 * k] * boost, e.busGain[2 * k + 1] * boost, e.busGainNow[2 * k],
                     e.busGainNow[2 * k + 1], left, right);
    if (e.modEffectOn[k]) {
        if (e.chorusNotPhaser == 1) e.choruses[k].process(bus, left, right, n);
        else e.phasers[k].process(bus, left, right, n);
    }
    if (e.delayOn[k]) e.delays[k].process(left, right, left, right, n);
}

void copyBusOutput(SynthEngine& e, EngineSourceId id, const float* block) {
    EngineSource& src = e.sources[id];
    if (!src.connected() || !src.buffers[0]) return;
    keepHistory(src.buffers[0], e.historyLength, e.blockSize);
    std::memcpy(src.buffers[0] + e.historyLength, block, static_cast<std::size_t>(e.blockSize) * sizeof(float));
}

void applyMasterGain(SynthEngine& e, float* left, float* right) {
    const int32_t n = e.blockSize;
    const float target = finiteOrZero(e.masterGain);
    if (!std::isfinite(e.masterGainNow)) e.masterGainNow = target;
    if (std::fabs(e.masterGainNow - target) > kGainSettled) {
        float m = e.masterGainNow;
        for (int32_t j = 0; j < n; ++j) {
            m = glideToward(m, target, e.smoothSlow);
            left[j] *= m;
            right[j] *= m;
        }
        e.masterGainNow = m;
        return;
    }
    e.masterGainNow = target;
    if (target == 0.0f) {
        std::fill(left, left + n, 0.0f);
        std::fill(right, right + n, 0.0f);
        return;
    }
    for (int32_t j = 0; j < n; ++j) {
        left[j] *= target;
        right[j] *= target;
    }
}

}  // namespace

void SynthEngine::renderBlock(float* left, float* right) {
    if (!isPrepared()) return;
    const int32_t n = blockSize;
    const ActiveModules active = askModules(*this);

    // Control sources.
    for (auto& lfo : lfos) lfo.process();
    notesPending.store(0, std::memory_order_relaxed);
    sequencer.process();
    triggerDelay.process();
    envelopes[0].process();
    envelopes[1].process();
    renderControlValue(*this, kSourceModWheel, modWheelValue, modWheelTarget);
    renderExternalInput(*this);
    for (int32_t p = 0; p < 4; ++p)
        renderControlValue(*this, static_cast<EngineSourceId>(kSourcePad1X + p), padValue[p], padTarget[p]);
    sendFixedPitches(*this);

    voicePass(*this, active);
    processModules(*this, active);

    // Buses. Each runs only while its VCA envelope is in use.
    std::fill(bus1Buffer, bus1Buffer + n, 0.0f);
    std::fill(bus2Buffer, bus2Buffer + n, 0.0f);
    const bool bus1On = envelopes[0].isActive() != 0;
    const bool bus2On = envelopes[1].isActive() != 0;
    if (toneOn == 1) {
        renderTone(*this, bus2Left);  // bus 2's stereo buffers are free until bus 2 renders
        if (bus1On) std::copy(bus2Left, bus2Left + n, bus1Buffer);
        if (bus2On) std::copy(bus2Left, bus2Left + n, bus2Buffer);
    }
    bus1Idle = 1;
    if (bus1On) {
        renderBus(*this, 0, active.vca[0], {bus1Level, bus1Loud, bus1EndGate, sources[kSourceEndTrigger1]}, left,
                  right);
        bus1Idle = 0;
    } else {
        std::fill(left, left + n, 0.0f);
        std::fill(right, right + n, 0.0f);
    }
    bus2Idle = 1;
    if (bus2On) {
        renderBus(*this, 1, active.vca[1], {bus2Level, bus2Loud, bus2EndGate, sources[kSourceEndTrigger2]},
                  bus2Left, bus2Right);
        for (int32_t j = 0; j < n; ++j) {
            left[j] += bus2Left[j];
            right[j] += bus2Right[j];
        }
        bus2Idle = 0;
    }
    clampBlock(left, n);
    clampBlock(right, n);
    copyBusOutput(*this, kSourceBusLeft, left);
    copyBusOutput(*this, kSourceBusRight, right);
    if (bus1Idle && bus2Idle) {
        std::fill(left, left + n, 0.0f);
        std::fill(right, right + n, 0.0f);
    }
    applyMasterGain(*this, left, right);
    clampBlock(left, n);
    clampBlock(right, n);

    // The one-block trigger flags end here, unless a note command arrived during the block.
    finishVoicesForBlock();
}

}  // namespace ostinar
