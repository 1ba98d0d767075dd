#pragma once
// Scaling curves: from a stored normalised value (nominally 0..1) to the unit the
// engine expects. Shared by parameter application and the editor's value texts.
// Most are piecewise linear with fixed single-precision coefficients; values
// outside 0..1 follow the outermost segment, nothing is clamped. All are pure,
// allocation-free and safe on the audio thread.

namespace ostinar {

float curveReleaseTime(float x);   // 2..70,000 ms
float curveCutoff(float x);        // 20..22,045 Hz
float curveResonance(float x);     // 0..20
float curveGainDb(float x);        // -60..+24 dB
float curveLevelDb(float x);       // -100..+12 dB
float curvePulseWidth(float x);    // 0..0.5
float curveLfoRate(float x);       // 0.00625..20 Hz
float curveModRate(float x);       // 1e-7..15 Hz
float curveRingModRate(float x);   // 0.01..5,000 Hz
float curveDelayTime(float x);     // 0..3,000 ms
float curveChorusDelay(float x);   // 0..30 ms
float curveLongTime(float x);      // 0..5,000 ms
float curveFollowerTime(float x);  // 2..300

// Bipolar around 0.5 (0.5 itself is the centre).
float curveFineTune(float x);       // frequency ratio 0.9405369..1.0594631
float curveWideTune(float x);       // frequency ratio 1/32..32
float curveBipolarAmount(float x);  // -1..+1 with a dead zone around 0

float curveEnvelopeTime(float x);  // 14^(4x) - 1 ms: 0 .. 38,415
float curveKeyFollow(float x);     // 0..4, snapping to 0.5, 1, 2, 3, 4
// -8..-2, 1, 2..9: a negative -n means one n-th of the tempo, a positive n times it.
float curveTempoRatio(float x);
// Frequency shift in Hz; range 1..5 as chosen by the shifter's range switch.
float curveBodeShift(float x, int range);
// The shifter's range switch value (0..1) to its range 1..5.
int bodeShiftRange(float v);

// Inverses, from engine values back to stored values.
float curveCutoffInverse(float hz);
float curveResonanceInverse(float r);
float curveGainDbInverse(float dB);

// Step formulas: semitone steps -12..+12 truncated and rounded, pitch-bend range 1..48.
int semitoneSteps(float x);
int roundedSemitoneSteps(float x);
int pitchBendRangeSemitones(float x);

}  // namespace ostinar
