// SynthEngine construction, sample-rate change, teardown and the editor read-outs.
#include "engine/synth_engine.h"

#include <cmath>
#include <type_traits>

#include "engine/dsp/one_pole.h"
#include "engine/engine_alloc.h"
#include "engine/module_calls.h"
#include "engine/module_order.h"
#include "engine/tables.h"
#include "engine/voice_state_commands.h"

namespace ostinar {

SynthEngine::SynthEngine() {
    bodeShifterSettings.sampleRate = kPrepareSampleRateHz;
    phaserSettings.dryDb = 1.0f;
    // Nothing is plugged in until a cable is made.
    clearConnections();
    for (auto& s : sources)
        for (auto& p : s.ports) p.data = silentSamples();
}

SynthEngine::~SynthEngine() {
    // The owner calls freeBuffers first; doing it again here is harmless and keeps a forgotten
    // call from leaking.
    freeBuffers();
}

int32_t SynthEngine::setSampleRate(float rate) {
    if (!(rate > 0.0f) || !std::isfinite(rate)) return 1;
    sampleRate = rate;
    invSampleRate = 1.0f / rate;
    samplesPerMs = rate * 0.001f;

    // Every voice free in every module, so each flushes its state in the block below.
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        voiceState[v] = kVoiceFree;
        forEachModule(*this, [this, v](auto& m, int32_t) {
            using M = std::remove_cvref_t<decltype(m)>;
            if constexpr (std::is_same_v<M, EnvelopeModule>) {
                envelopeSettings.voice = v;
                m.handleMessage(envelopeSettings, kEnvelopeCodeSilenceVoice);
            } else if constexpr (FreesVoice<M>) {
                const auto c = freeVoiceCommand(m);
                sendVoiceState(m, this->*c.settings, c.voice, c.state, c.code, v, kVoiceFree);
            }
        });
    }
    forEachModule(*this, [](auto& m, int32_t) { m.process(); });

    forEachModule(*this, [rate](auto& m, int32_t) { m.setSampleRate(rate); });
    forEachBusEffect(*this, [rate](auto& m, int32_t) { m.setSampleRate(rate); });

    computeSmoothing();
    return 0;
}

void SynthEngine::freeBuffers() {
    prepared.store(0, std::memory_order_release);
    forEachModule(*this, [](auto& m, int32_t) { m.freeBuffers(); });
    forEachBusEffect(*this, [](auto& m, int32_t) { m.freeBuffers(); });

    for (RangeTable* t :
         {&sineTable, &exp512Table, &exp8Table, &exp10Table, &exp16Table, &exp64Table, &tangentTable})
        freeRangeTable(*t);
    freeFloats(semitoneTable);
    semitoneTableSize = 0;
    for (float** b : {&bus1Buffer, &bus2Buffer, &bus2Left, &bus2Right}) freeFloats(*b);
    for (int32_t v = 0; v < kVoiceSlots; ++v) vca1Out[v] = vca2Out[v] = nullptr;
    freeEngineSources();

    // Nothing stays buffered for a later preparation to serve.
    outFifo = OutputFifo{};
    extFifo.prepare();
}

void SynthEngine::freeEngineSources() {
    for (auto& s : sources) {
        for (int32_t v = 0; v < kVoiceSlots; ++v) {
            freeFloats(s.buffers[v]);
            s.ports[v].data = silentSamples();
        }
    }
}

void SynthEngine::computeSmoothing() {
    auto coefficient = [this](double ms) {
        return onePoleCoefficient(ms * static_cast<double>(samplesPerMs));
    };
    smoothMedium = coefficient(3.0);
    smoothFast = coefficient(0.1);
    smoothSlow = coefficient(10.0);
    levelSmoothing = coefficient(100.0);
    // Exactly 1 at 44.1 kHz, where the glide step is defined.
    glideRateScale = kPrepareSampleRateHz / sampleRate;
}

void SynthEngine::tellModulesVoiceCount(int32_t count) {
    sendVoiceCount(oscillators, oscillatorSettings, kOscillatorCodeVoiceCount, count);
    sendVoiceCount(filters, filterSettings, kFilterCodeVoiceCount, count);
    sendVoiceCount(envelopes, envelopeSettings, kEnvelopeCodeVoiceCount, count);
    sendVoiceCount(vcas, vcaSettings, kVcaCodeVoiceCount, count);
    sendVoiceCount(mixer, mixerSettings, kMixerCodeVoiceCount, count);
    sendVoiceCount(noise, noiseSettings, kNoiseCodeVoiceCount, count);
    sendVoiceCount(ringMod, ringModSettings, kRingModCodeVoiceCount, count);
    sendVoiceCount(bodeShifter, bodeShifterSettings, kBodeCodeVoiceCount, count);
    sendVoiceCount(formant, formantSettings, kFormantCodeVoiceCount, count);
    sendVoiceCount(sampleHolds, sampleHoldSettings, kSampleHoldCodeVoiceCount, count);
    sendVoiceCount(followers, followerSettings, kFollowerCodeVoiceCount, count);
    sendVoiceCount(lfos, lfoSettings, kLfoCodeVoiceCount, count);
    sendVoiceCount(sequencer, sequencerSettings, kSequencerCodeVoiceCount, count);
    sendVoiceCount(triggerDelay, triggerDelaySettings, kTriggerDelayCodeVoiceCount, count);
}

void SynthEngine::publishReadouts() {
    for (int32_t i = 0; i < kLfoCount; ++i)
        if (lfos[i].takeTick()) readouts_.setLfoTick(i);
    for (int32_t f = 0; f < kFollowerCount; ++f) readouts_.setFollowerGate(f, followers[f].getGate());
    readouts_.setSequencerStep(sequencer.getCurrentStep());
    uint32_t gates = 0;
    for (int32_t v = 0; v < kVoiceSlots; ++v)
        if (sources[kSourceKeyboardGate].gates[v].gate != 0) gates |= 1u << v;
    readouts_.setKeyboardGates(gates);
    EngineReadouts::FormantBand bands[EngineReadouts::kFormantBands];
    for (int32_t b = 0; b < EngineReadouts::kFormantBands; ++b)
        formant.getBand(b, bands[b].frequency, bands[b].gain, bands[b].width);
    readouts_.setFormantBands(bands);
}

int32_t SynthEngine::getEnvFollowerGate(int32_t follower) const {
    if (follower < 0 || follower >= kFollowerCount) return 0;
    return readouts_.followerGate(follower);
}

void SynthEngine::getFormantBand(int32_t band, float& frequency, float& gain, float& width) const {
    const int32_t b =
        band < 0 ? 0 : (band >= EngineReadouts::kFormantBands ? EngineReadouts::kFormantBands - 1 : band);
    const EngineReadouts::FormantBand read = readouts_.formantBand(b);
    frequency = read.frequency;
    gain = read.gain;
    width = read.width;
}

int32_t SynthEngine::isVoiceGateOn(int32_t voice) const {
    if (voice < 0 || voice >= kVoiceSlots) return 0;
    return readouts_.keyboardGate(voice);
}

}  // namespace ostinar
