// Commands of the per-voice modules and their control sources: envelopes,
// filters, oscillators, LFOs, noise, sequencer, sample-and-holds, trigger delay,
// keyboard followers, formant filter, ring modulator, frequency shifter and
// envelope followers. Each builds its module's whole command from the stored
// values of all the module's ids; callers hold the command lock.

#include "plugin/apply/parameter_applier.h"
#include "plugin/apply/value_reading.h"
#include "plugin/params/curves.h"
#include "plugin/params/float_to_int.h"
#include "plugin/params/program_record.h"

namespace ostinar {

using namespace reading;

void ParameterApplier::writeEnvelopeCells(ParameterId attack, ParameterId slope, ParameterId decay,
                                          ParameterId release, ParameterId slopeLevel, ParameterId sustain,
                                          ParameterId loop, ParameterId retrigger) {
  message_.envAttackTime = curveEnvelopeTime(stored(attack));
  message_.envSlopeTime = curveEnvelopeTime(stored(slope));
  message_.envDecayTime = curveEnvelopeTime(stored(decay));
  message_.envReleaseTime = curveReleaseTime(stored(release));
  message_.followerThreshold = 0.0f;
  message_.envSpare1 = 1.0f;
  message_.envSlopeLevel = stored(slopeLevel);
  message_.envSustainLevel = stored(sustain);
  message_.envSpare2 = 0.0f;
  message_.envMode = 1;
  message_.envLoopSwitch = onBelowHalf(stored(loop));
  message_.envRetrigger = onFromHalf(stored(retrigger));
}

void ParameterApplier::applyVcaEnvelope(int vca) {
  const ParameterId b = 8 * vca;
  const ParameterId switches = 425 + 2 * vca;
  writeEnvelopeCells(b, b + 1, b + 2, b + 3, b + 4, b + 5, switches, switches + 1);
  // A release at its very end holds the note until the next one.
  message_.selector = stored(b + 3) == 1.0f ? 1 : 0;
  send(2 + vca);
}

// The AUX envelopes have no slope stage: their slope time and level are pinned
// in the record before the command is built.
void ParameterApplier::applyAuxEnvelope(int aux) {
  const ParameterId b = 16 + 4 * aux;
  const ParameterId extra = 429 + 4 * aux;
  store(extra, 0.0f);
  store(extra + 1, 1.0f);
  writeEnvelopeCells(b, extra, b + 1, b + 2, extra + 1, b + 3, extra + 2, extra + 3);
  send(4 + aux);
}

void ParameterApplier::applyFilterKeys(int filter) {
  const ParameterId f = 40 + 7 * filter;
  const int n = filter + 1;
  const float type = stored(408 + n);
  static constexpr int kPanelTypes[7] = {6, 7, 10, 5, 9, 8, 4};
  switch (choice(stored(449 + 4 * n), 4)) {
    case 0: message_.filterType = kPanelTypes[choice(type, 7)]; break;
    case 1: message_.filterType = 12; break;
    case 2: message_.filterType = 13; break;
    default: message_.filterType = type < 0.5f ? 15 : 14; break;
  }
  message_.filterResonance = curveResonance(stored(f + 1));
  message_.filterCutoff = curveCutoff(stored(f));
  message_.filterResonanceRaw = stored(f + 1);
  message_.filterGainDb = curveGainDb(stored(f + 2));
  message_.keyboardChoice = choice(stored(450 + 4 * n), 5);
  send(16 + n);
}

void ParameterApplier::applyFilterMod(int filter) {
  const ParameterId f = 40 + 7 * filter;
  const int n = filter + 1;
  message_.modAmount1 = curveBipolarAmount(stored(f + 3));
  message_.modAmount2 = curveBipolarAmount(stored(f + 4));
  message_.modAmount3 = curveBipolarAmount(stored(f + 5));
  message_.modAmount4 = curveBipolarAmount(stored(452 + 4 * n));
  message_.modAmount5 = curveBipolarAmount(stored(f + 6));
  send(41 + n);
}

void ParameterApplier::applyFilterSequencer(int filter) {
  const int n = filter + 1;
  message_.sequencerChoice = choice(stored(451 + 4 * n), 5);
  send(95 + n);
}

void ParameterApplier::applyOscillator(int osc) {
  const int n = osc + 1;
  const ParameterId b = 61 + 11 * osc;
  message_.moduleIndex = osc;
  message_.oscWidth = curvePulseWidth(stored(b));
  const int range = choice(stored(390 + n), 6);
  message_.range = range;
  message_.amount = range == 0 ? curveWideTune(stored(b + 1)) : curveFineTune(stored(b + 1));
  message_.oscFrequency = unitRange(stored(b + 2));
  message_.oscChord = unitRange(stored(b + 3));
  message_.oscIntervalSteps = onBelowHalf(stored(495 + 3 * n));
  message_.oscSync = stored(399 + n) < 0.5f ? 2 : 1;
  // Position 0 is a fixed pitch: the follower choice keeps what it was.
  const int keyboard = choice(stored(493 + 3 * n), 6);
  message_.keyboardFollowOn = keyboard == 0 ? 0 : 1;
  if (keyboard > 0) message_.keyboardChoice = keyboard - 1;
  send(16);
}

void ParameterApplier::applyOscillatorFm(int osc) {
  const ParameterId b = 61 + 11 * osc;
  message_.moduleIndex = osc;
  message_.modAmount1 = curveBipolarAmount(stored(b + 4));
  message_.modAmount2 = curveBipolarAmount(stored(b + 5));
  message_.modAmount3 = curveBipolarAmount(stored(b + 6));
  message_.modAmount4 = curveBipolarAmount(stored(b + 7));
  message_.modAmount5 = curveBipolarAmount(stored(b + 8));
  send(46);
}

void ParameterApplier::applyOscillatorPwm(int osc) {
  const ParameterId b = 61 + 11 * osc;
  message_.moduleIndex = osc;
  message_.modAmount1 = curveBipolarAmount(stored(b + 9));
  message_.modAmount2 = curveBipolarAmount(stored(b + 10));
  send(47);
}

void ParameterApplier::applyOscillatorSequencer(int osc) {
  message_.moduleIndex = osc;
  message_.sequencerChoice = choice(stored(494 + 3 * (osc + 1)), 5);
  send(100);
}

void ParameterApplier::applyLfo(int lfo) {
  const ParameterId b = 224 + 6 * lfo;
  const float rate = stored(b);
  message_.lfoWidth = curvePulseWidth(stored(b + 1));
  message_.lfoDelay = curveDelayTime(stored(b + 2));
  message_.lfoFade = curveEnvelopeTime(stored(b + 3));
  message_.modAmount1 = curveBipolarAmount(stored(b + 4));
  message_.modAmount2 = curveBipolarAmount(stored(b + 5));
  switch (choice(stored(385 + lfo), 3)) {
    case 0:  // slow
      message_.rate = curveLfoRate(rate) * 0.05f;
      message_.tempo = 120.0f;
      message_.tempoSync = 0;
      break;
    case 1:  // free
      message_.rate = curveLfoRate(rate);
      message_.tempo = 120.0f;
      message_.tempoSync = 0;
      break;
    default:  // tempo
      message_.tempoRatio1 = saturatingToInt(curveTempoRatio(rate));
      message_.tempo = static_cast<float>(host_.hostTempo());
      message_.tempoSync = 1;
      message_.rate = curveLfoRate(rate);
      break;
  }
  send(83 + lfo);
}

void ParameterApplier::applyNoise() {
  message_.noiseLowPass = curveCutoff(stored(223));
  message_.noiseHighPass = curveCutoff(stored(222));
  send(70);
}

void ParameterApplier::applySequencerSettings() {
  message_.modAmount1 = curveBipolarAmount(stored(242));
  message_.rate = curveLfoRate(stored(236));
  message_.seqSmoothing1 = curveEnvelopeTime(stored(237));
  message_.seqSmoothing2 = curveEnvelopeTime(stored(238));
  message_.seqSmoothing3 = curveEnvelopeTime(stored(239));
  message_.seqSmoothing4 = curveEnvelopeTime(stored(240));
  message_.seqSustain = curveLongTime(stored(241)) * 0.25f;
  message_.seqOutput4Type = choice(stored(718), 12);
  if (writeTempoSync(388)) message_.tempoRatio1 = saturatingToInt(curveTempoRatio(stored(236)));
  message_.seqProgression = onFromHalf(stored(387));
  send(86);
}

void ParameterApplier::applySequencerStep(int step) {
  const ParameterId values = 249 + 3 * step;
  const ParameterId flags = 722 + 4 * step;
  message_.seqIndex = step;
  message_.seqValue1 = bipolar(stored(values));
  message_.seqValue2 = bipolar(stored(values + 1));
  message_.seqValue3 = bipolar(stored(values + 2));
  message_.seqWait = saturatingToInt(7.0f * stored(flags) + 1.0f + 0.5f);
  const int next = choice(stored(360 + step), 10);
  message_.seqNext = next - 1;  // position 0 ends the sequence (-1)
  message_.seqTie = onBelowHalf(stored(flags + 1));
  message_.seqRepeat = onBelowHalf(stored(flags + 2));
  send(85);
}

void ParameterApplier::applySampleHold(int unit) {
  const ParameterId b = 302 + 2 * unit;
  message_.rate = curveLfoRate(stored(b)) * 10.0f;
  message_.glideTime = curveEnvelopeTime(stored(b + 1));
  message_.option = onBelowHalf(stored(379 + unit));
  // No parameter scales the FM input: it works at full depth and the patch
  // scales the modulating signal, never a cell left by another module's command.
  message_.modAmount1 = 1.0f;
  send(118 + unit);
}

void ParameterApplier::applyTriggerDelay() {
  message_.trigDelayTime1 = curveDelayTime(stored(707));
  message_.trigDelayTime2 = curveDelayTime(stored(708));
  message_.trigDelayMode = choice(stored(709), 3);
  send(68);
}

void ParameterApplier::applyKeyFollower(int follower) {
  const ParameterId b = 468 + 7 * follower;
  // Three-way switches: position 0 -> 1, 1 -> 2, 2 -> 0.
  static constexpr int kSwitch[3] = {1, 2, 0};
  message_.followThreshold = note(stored(b));
  message_.followPivot = note(stored(b + 2));
  message_.followSlope = curveKeyFollow(stored(b + 1));
  message_.followTriggerLow = note(stored(b + 3));
  message_.followTriggerHigh = note(stored(b + 4));
  message_.followGlide = kSwitch[choice(stored(b + 5), 3)];
  message_.followBend = kSwitch[choice(stored(b + 6), 3)];
  send(27 + follower);
}

void ParameterApplier::applyFormantVowel() {
  message_.selector = 1;
  message_.filterResonanceRaw = stored(316);
  message_.modAmount4 = curveBipolarAmount(stored(317));
  send(137);
}

void ParameterApplier::applyFormantBand(int band) {
  const ParameterId b = 318 + 3 * band;
  const ParameterId mod = 330 + 3 * band;
  message_.channelIndex = band;
  message_.filterCutoff = curveCutoff(stored(b));
  message_.filterGainDb = curveGainDb(stored(b + 1));
  message_.filterResonance = curveResonance(stored(b + 2));
  message_.modAmount1 = curveBipolarAmount(stored(mod));
  message_.modAmount2 = curveBipolarAmount(stored(mod + 1));
  message_.modAmount3 = curveBipolarAmount(stored(mod + 2));
  send(129);
}

void ParameterApplier::applyRingMod() {
  message_.rate = curveRingModRate(stored(306));
  message_.level = stored(307);
  message_.modAmount1 = curveBipolarAmount(stored(308));
  message_.modAmount2 = curveBipolarAmount(stored(309));
  message_.selector = onBelowHalf(stored(390));
  send(120);
}

void ParameterApplier::applyBodeShifter() {
  const int range = choice(stored(389), 5) + 1;
  message_.level = stored(311);
  message_.range = range;
  message_.rate = curveBodeShift(stored(310), range);
  message_.modAmount1 = curveBipolarAmount(stored(312));
  message_.modAmount2 = curveBipolarAmount(stored(313));
  message_.modAmount3 = curveBipolarAmount(stored(314));
  send(130);
}

void ParameterApplier::applyFollower(int follower) {
  const ParameterId b = 294 + 2 * follower;
  const float mode = stored(758 + follower);
  message_.selector = onFromHalf(mode);
  const float time = curveFollowerTime(stored(b));
  message_.envAttackTime = mode < 0.5f ? time * 0.1f : time;
  message_.followerThreshold = curveLevelDb(stored(b + 1));
  send(114 + follower);
}

}  // namespace ostinar
