#pragma once
// The patch's modules in render order, written once: every walk over them (which are active,
// voice notifications, process calls, the every-module test) goes through these.
//
// The control stage feeds the per-voice control pass (LFOs, sequencer, trigger delay, the two VCA
// envelopes); the voice stage follows it (auxiliary envelopes, oscillators, filters, mixer, noise,
// formant filter, ring modulator, frequency shifter, sample-and-holds, envelope followers, VCAs).
// `f(module, k)` is called with each module and its index within its kind; Engine is SynthEngine
// or const SynthEngine.
#include <cstdint>

#include "engine/engine_constants.h"

namespace ostinar {

template <typename Engine, typename F>
void forEachControlModule(Engine& e, F&& f) {
    for (int32_t k = 0; k < kLfoCount; ++k) f(e.lfos[k], k);
    f(e.sequencer, 0);
    f(e.triggerDelay, 0);
    // The envelopes that drive the VCAs run with the control sources.
    for (int32_t k = 0; k < kVcaEnvelopeCount; ++k) f(e.envelopes[k], k);
}

template <typename Engine, typename F>
void forEachVoiceModule(Engine& e, F&& f) {
    for (int32_t k = kVcaEnvelopeCount; k < kEnvelopeCount; ++k) f(e.envelopes[k], k);
    for (int32_t k = 0; k < kOscillatorCount; ++k) f(e.oscillators[k], k);
    for (int32_t k = 0; k < kFilterCount; ++k) f(e.filters[k], k);
    f(e.mixer, 0);
    f(e.noise, 0);
    f(e.formant, 0);
    f(e.ringMod, 0);
    f(e.bodeShifter, 0);
    for (int32_t k = 0; k < kSampleHoldCount; ++k) f(e.sampleHolds[k], k);
    for (int32_t k = 0; k < kFollowerCount; ++k) f(e.followers[k], k);
    for (int32_t k = 0; k < kVcaCount; ++k) f(e.vcas[k], k);
}

template <typename Engine, typename F>
void forEachModule(Engine& e, F&& f) {
    forEachControlModule(e, f);
    forEachVoiceModule(e, f);
}

// The bus effects, which follow the VCAs: each bus's filter bank, delay, chorus and phaser.
template <typename Engine, typename F>
void forEachBusEffect(Engine& e, F&& f) {
    for (int32_t k = 0; k < kBusCount; ++k) f(e.filterBanks[k], k);
    for (int32_t k = 0; k < kBusCount; ++k) f(e.delays[k], k);
    for (int32_t k = 0; k < kBusCount; ++k) f(e.choruses[k], k);
    for (int32_t k = 0; k < kBusCount; ++k) f(e.phasers[k], k);
}

}  // namespace ostinar
