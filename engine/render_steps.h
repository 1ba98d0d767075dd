#pragma once
// The steps of one rendered block, shared by the files of the render: render.cpp runs them in
// their fixed order, render_sources.cpp fills the control-rate engine sources,
// render_voices.cpp does the per-voice control pass and calls the modules, render_buses.cpp
// turns the VCA outputs into the stereo output.
#include <cstdint>
#include <cstring>

#include "engine/dsp/block_history.h"
#include "engine/dsp/one_pole.h"
#include "engine/dsp/saturator.h"
#include "engine/synth_engine.h"

namespace ostinar::render_steps {

// No bus, effect input or output sample leaves this range; NaN becomes 0. Far beyond any level a
// patch plays at, it only keeps a runaway value from reaching the host.
inline constexpr float kSignalLimit = 1.0e6f;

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

// Moves the last `history` samples of a buffer in front of the block.
inline void keepHistory(float* buffer, int32_t history, int32_t block) {
    if (buffer) keepBlockHistory(buffer, history, block);
}

inline void clampBlock(float* x, int32_t n) { clampFiniteBlock(x, kSignalLimit, x, n); }

// render_voices.cpp
ActiveModules askModules(const SynthEngine& e);
void sendFixedPitches(SynthEngine& e);
void voicePass(SynthEngine& e, const ActiveModules& a);
void processModules(SynthEngine& e, const ActiveModules& a);

// render_sources.cpp
void fillSourceBlock(float* buffer, int32_t history, int32_t block, float value);
void renderControlValue(SynthEngine& e, EngineSourceId id, float& value, float target);
void renderExternalInput(SynthEngine& e);

// render_buses.cpp
struct EndDetector {
    float& level;
    int32_t& loud;
    int32_t& endGate;
    EngineSource& trigger;
};

void renderTone(SynthEngine& e, float* tone);
void renderBus(SynthEngine& e, int32_t k, bool vcaRunning, EndDetector detector, float* left, float* right);
void copyBusOutput(SynthEngine& e, EngineSourceId id, const float* block);
void applyMasterGain(SynthEngine& e, float* left, float* right);

}  // namespace ostinar::render_steps
