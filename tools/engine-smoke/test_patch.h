#pragma once
// The engine's fixed listening patch, built through commands and cables only: oscillator 1's saw
// into VCA 1, the keyboard gate into the VCA 1 envelope. Oscillator 1 follows the keyboard through
// follower 1 (pivot 60, one semitone per note), so note 69 plays 261.62 Hz x 2^(9/12) = 440 Hz.
// The engine smoke tool and the engine's own tests play it.
#include <cstdint>

#include "engine/module_message.h"
#include "engine/synth_engine.h"

namespace ostinar::smoke {

// Output jack of oscillator 1's saw, the keyboard gate; input jacks of VCA 1 and its envelope.
inline constexpr int32_t kOsc1Saw = 0;
inline constexpr int32_t kKeyboardGate = 77;
inline constexpr int32_t kVca1Audio = 132;
inline constexpr int32_t kVca1EnvelopeGate = 136;
inline constexpr int32_t kNoteOnSelector = 3;
inline constexpr int32_t kNoteOffSelector = 4;

struct TestPatchSettings {
    float attackMs = 5.0f;
    float decayMs = 100.0f;
    float sustain = 1.0f;
    float releaseMs = 50.0f;
    float vcaLevelDb = 0.0f;
    int32_t saturation = 0;
};

inline void buildTestPatch(SynthEngine& engine, ModuleMessage& m, const TestPatchSettings& s = {}) {
    // Follower 1: the note itself above a threshold below every note, pivot middle C.
    m.followThreshold = 0;
    m.followPivot = 60;
    m.followSlope = 1.0f;
    m.followTriggerLow = 0;
    m.followTriggerHigh = 127;
    m.followGlide = 0;
    m.followBend = 1;
    engine.dispatchWhileStopped(m, ModuleCode::KeyFollower1);

    // Oscillator 1: unison tuning (step 12 of 24: ratio 1, chord 1), middle range, plain saw.
    m.moduleIndex = 0;
    m.keyboardChoice = 1;
    m.oscWidth = 0.0f;
    m.oscFrequency = 0.5f;
    m.oscChord = 0.5f;
    m.oscIntervalSteps = 0;
    m.range = 3;
    m.amount = 1.0f;
    m.oscSync = 0;
    m.keyboardFollowOn = 1;
    engine.dispatchWhileStopped(m, ModuleCode::Oscillator);

    m.envAttackTime = s.attackMs;
    m.envSlopeTime = 0.0f;
    m.envDecayTime = s.decayMs;
    m.envReleaseTime = s.releaseMs;
    m.envSlopeLevel = 1.0f;
    m.envSustainLevel = s.sustain;
    m.envLoopSwitch = 0;
    m.envRetrigger = 0;
    m.envMode = 0;
    engine.dispatchWhileStopped(m, ModuleCode::EnvelopeVca1);

    m.vcaLevel = s.vcaLevelDb;
    m.option = s.saturation;
    engine.dispatchWhileStopped(m, ModuleCode::Vca1Level);

    // Bus 1 to both sides at unity, bus 2 to neither; master tune 1, master level 0 dB.
    m.bus1Gain = 1.0f;
    m.bus2Gain = 0.0f;
    engine.dispatchWhileStopped(m, ModuleCode::BusGainsLeft);
    engine.dispatchWhileStopped(m, ModuleCode::BusGainsRight);
    m.amount = 1.0f;
    m.level = 0.0f;
    engine.dispatchWhileStopped(m, ModuleCode::Master);

    engine.connectWhileStopped(kOsc1Saw, kVca1Audio);
    engine.connectWhileStopped(kKeyboardGate, kVca1EnvelopeGate);
}

inline void playNote(SynthEngine& engine, ModuleMessage& m, int32_t note, int32_t velocity, bool on) {
    m.note = note;
    m.velocity = velocity;
    m.selector = on ? kNoteOnSelector : kNoteOffSelector;
    engine.dispatchWhileStopped(m, ModuleCode::Note);
}

}  // namespace ostinar::smoke
