// Oscillator commands and the pitch-wide ones: the oscillator's tuning, range and keyboard
// settings, its FM/PWM amounts and sequencer row, bend ranges and the pitch bend itself, drift,
// and the voice spread (per-voice detune and bus balance from the logistic map).
#include <cmath>

#include "engine/dispatch_commands.h"
#include "engine/float_index.h"
#include "engine/synth_engine.h"

namespace ostinar::commands {

namespace {

constexpr int32_t kLastStep = 24;      // semitoneSteps / intervalSteps: 25 entries
constexpr int32_t kLastBendStep = 47;  // bendSteps: 1..48 semitones
constexpr float kMaxPulseWidth = 0.5f;
constexpr float kDriftRate = 2e-6f;
constexpr float kDriftScale = 10.0f;

// Range 0 is the lowest range (ten octaves down, for control-rate use); 1..5 are octave steps.
constexpr float kRangeFactor[6] = {1.0f / 1024.0f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f};

int32_t oscillatorCount(const SynthEngine& e) {
    return e.oscCount < 1 ? kOscillatorCount
                          : (e.oscCount > kOscillatorCount ? kOscillatorCount : e.oscCount);
}

// The oscillator a command names: moduleIndex clamped to the oscillators that exist.
int32_t oscillatorIndex(const SynthEngine& e, const ModuleMessage& m) {
    const int32_t last = oscillatorCount(e) - 1;
    return m.moduleIndex < 0 ? 0 : (m.moduleIndex > last ? last : m.moduleIndex);
}

// The bend factor for a keyboard choice: ratio^(sign x bend) when the choice is a follower
// (1..4) whose bend is on, else 1.
float bendFactor(const SynthEngine& e, int32_t keyboardChoice, float ratio, float bend) {
    if (keyboardChoice < 1 || keyboardChoice > kKeyFollowerCount) return 1.0f;
    const KeyboardFollower& f = e.keyFollowers[keyboardChoice - 1];
    if (f.bendOn == 0) return 1.0f;
    return std::pow(ratio, f.bendSign * bend);
}

}  // namespace

void oscillator(SynthEngine& e, ModuleMessage& m, int32_t) {
    const int32_t i = oscillatorIndex(e, m);
    e.oscKeyboardChoice[i] = m.keyboardChoice;

    // Pulse width 0..0.5 (NaN reads as 0); the clamped value goes back to the sender too.
    const float w = m.oscWidth >= 0.0f ? (m.oscWidth <= kMaxPulseWidth ? m.oscWidth : kMaxPulseWidth) : 0.0f;
    m.oscWidth = w;
    e.oscWidth[i] = w;

    const int32_t step = unitIndex(m.oscFrequency, kLastStep);
    const float r = m.oscIntervalSteps == 0 ? e.semitoneSteps[step] : e.intervalSteps[step];
    const float chord = e.semitoneSteps[unitIndex(m.oscChord, kLastStep)];
    e.oscTuneRatio[i] = r;
    if (m.range >= 0 && m.range <= 5) {
        e.oscTuneRatio[i] = r * kRangeFactor[m.range] * chord;
        e.oscAmount[i] = m.amount;
        e.oscLowRange[i] = m.range == 0 ? 1 : 0;
    }
    e.oscSync[i] = m.oscSync;

    e.oscillatorSettings.loRange = e.oscLowRange[i];
    e.oscillators[i].handleMessage(e.oscillatorSettings, kOscillatorCodeRange);

    e.oscKeyboardFollow[i] = m.keyboardFollowOn;
    e.oscillatorSettings.fixedPitch = m.keyboardFollowOn != 0 ? 0 : 1;
    e.oscillators[i].handleMessage(e.oscillatorSettings, kOscillatorCodeFixedPitch);
}

void oscillatorFm(SynthEngine& e, ModuleMessage& m, int32_t) {
    OscillatorSettings& s = e.oscillatorSettings;
    s.amount1 = m.modAmount1;
    s.amount2 = m.modAmount2;
    s.amount3 = m.modAmount3;
    s.amount4 = m.modAmount4;
    s.amount5 = m.modAmount5;
    e.oscillators[oscillatorIndex(e, m)].handleMessage(s, kOscillatorCodeFmAmounts);
}

void oscillatorPwm(SynthEngine& e, ModuleMessage& m, int32_t) {
    OscillatorSettings& s = e.oscillatorSettings;
    s.amount1 = m.modAmount1;
    s.amount2 = m.modAmount2;
    e.oscillators[oscillatorIndex(e, m)].handleMessage(s, kOscillatorCodePwmAmounts);
}

void oscillatorSequencer(SynthEngine& e, ModuleMessage& m, int32_t) {
    changeSequencerChoice(e, e.oscSequencerChoice[oscillatorIndex(e, m)], m.sequencerChoice);
}

void oscillatorCommon(SynthEngine& e, ModuleMessage& m, int32_t) {
    e.oscillatorSettings.common = m.oscCommon;
    const int32_t n = oscillatorCount(e);
    for (int32_t i = 0; i < n; ++i)
        e.oscillators[i].handleMessage(e.oscillatorSettings, kOscillatorCodeCommon);
}

void bendRanges(SynthEngine& e, ModuleMessage& m, int32_t) {
    e.bendRatioFilter = m.bendRangeFilter;
    e.bendRatioOsc = e.bendSteps[unitIndex(m.bendRangeOsc, kLastBendStep)];
}

void pitchBend(SynthEngine& e, ModuleMessage& m, int32_t) {
    const float b = m.pitchBend;
    for (int32_t i = 0; i < kOscillatorCount; ++i)
        e.oscBendFactor[i] = bendFactor(e, e.oscKeyboardChoice[i], e.bendRatioOsc, b);
    for (int32_t k = 0; k < kFilterCount; ++k)
        e.filterBendFactor[k] = bendFactor(e, e.filterKeys[k].keyboardChoice, e.bendRatioFilter, b);
}

void voiceSpread(SynthEngine& e, ModuleMessage& m, int32_t) {
    // Each voice slot takes the next value of the logistic map, which carries on from the last
    // spread: repeating the command gives new offsets, in the same sequence in every run.
    const float s = m.amount;
    const float a = 0.1f * s + 0.01f;
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        e.spreadState = 4.0 * e.spreadParameter * e.spreadState * (1.0 - e.spreadState);
        const double x = e.spreadState;
        e.voiceDetune[v] =
            1.0f + static_cast<float>(v) * (1.0f / 32.0f) * s * 0.22f + static_cast<float>(x * 1e-4);
        e.voiceBus1Gain[v] = static_cast<float>(0.5 + static_cast<double>(a) * x);
        e.voiceBus2Gain[v] = static_cast<float>(0.5 - static_cast<double>(a) * x);
    }
}

void drift(SynthEngine& e, ModuleMessage& m, int32_t) {
    const float depth = m.amount * kDriftScale;
    e.oscillatorSettings.driftRate = kDriftRate;
    e.oscillatorSettings.driftAmount = depth;
    const int32_t n = oscillatorCount(e);
    for (int32_t i = 0; i < n; ++i)
        e.oscillators[i].handleMessage(e.oscillatorSettings, kOscillatorCodeDrift);
    // The fourth filter has no drift.
    e.filterSettings.driftRate = kDriftRate;
    e.filterSettings.driftDepth = depth;
    for (int32_t k = 0; k < 3; ++k) e.filters[k].handleMessage(e.filterSettings, kFilterCodeDrift);
}

}  // namespace ostinar::commands
