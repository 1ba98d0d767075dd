// Commands of the per-voice modules and their control sources: envelopes,
// filters, oscillators, LFOs, noise, sequencer, sample-and-holds, trigger delay,
// keyboard followers, formant filter, ring modulator, frequency shifter and
// envelope followers. Each builds its module's whole command from the stored
// values of all the module's ids; callers hold the writers' order.

#include "plugin/apply/parameter_applier.h"
#include "plugin/apply/value_reading.h"
#include "plugin/params/curves.h"
#include "plugin/params/float_to_int.h"
#include "plugin/params/parameter_names.h"
#include "plugin/params/program_record.h"

namespace ostinar {

using namespace reading;

// Turns stored parameter values into engine commands for the voice modules. An apply method reads
// its values with stored(), shapes them with a curve or reduces them to a switch or position,
// writes the results into the shared message_, and ends by passing a module code to send(). Cells
// are reused between modules and keep their contents until overwritten, so they must be filled
// before send() and mean something only together with the code. Callers pass indexes from 0, while
// the parameter names count from 1, hence n. This helper fills the cells common to both envelope
// kinds and leaves the sending to applyVcaEnvelope and applyAuxEnvelope.
void ParameterApplier::writeEnvelopeCells(ParameterId attack, ParameterId slope, ParameterId decay,
                                          ParameterId release, ParameterId slopeLevel, ParameterId sustain,
                                          ParameterId loop, ParameterId retrigger) {
    message_.envAttackTime = curveEnvelopeTime(stored(attack));
    message_.envSlopeTime = curveEnvelopeTime(stored(slope));
    message_.envDecayTime = curveEnvelopeTime(stored(decay));
    // Release goes through a curve of its own, so equal stored values for decay and release need
    // not give equal times.
    message_.envReleaseTime = curveReleaseTime(stored(release));
    // applyFollower writes this same cell, so it is set back here rather than left at a follower's
    // threshold.
    message_.followerThreshold = 0.0f;
    message_.envSpare1 = 1.0f;
    message_.envSlopeLevel = stored(slopeLevel);
    message_.envSustainLevel = stored(sustain);
    message_.envSpare2 = 0.0f;
    message_.envMode = 1;
    // The two switches read in opposite senses: a stored 0.2 turns the loop on but leaves
    // retrigger off.
    message_.envLoopSwitch = onBelowHalf(stored(loop));
    message_.envRetrigger = onFromHalf(stored(retrigger));
}

// Adds a hold flag in selector to the common cells before sending. The flag needs a stored release
// of exactly 1.0: at 0.99 it is 0 and the release is an ordinary timed one.
void ParameterApplier::applyVcaEnvelope(int vca) {
    const int n = vca + 1;
    writeEnvelopeCells(param::TEMPS_ATTAQUE_VCA(n), param::TEMPS_SLOP_VCA(n), param::TEMPS_DECAY_VCA(n),
                       param::TEMPS_RELEASE_VCA(n), param::NIVEAU_SLOP_VCA(n), param::NIVEAU_SUSTAIN_VCA(n),
                       param::BOUCLAGE_VCA(n), param::RETRIGG_VCA(n));
    // A release at its very end holds the note until the next one.
    message_.selector = stored(param::TEMPS_RELEASE_VCA(n)) == 1.0f ? 1 : 0;
    send(nthModuleCode(ModuleCode::EnvelopeVca1, vca));
}

// The AUX envelopes have no slope stage: their slope time and level are pinned
// in the record before the command is built.
void ParameterApplier::applyAuxEnvelope(int aux) {
    const int n = aux + 1;
    // Both stores must come before writeEnvelopeCells, which reads these ids back through
    // stored(). They also change the record itself, so whatever value was held there is replaced
    // whenever this envelope is applied.
    store(param::TEMPS_SLOP_AUX(n), 0.0f);
    store(param::NIVEAU_SLOP_AUX(n), 1.0f);
    writeEnvelopeCells(param::TEMPS_ATTAQUE_AUX(n), param::TEMPS_SLOP_AUX(n), param::TEMPS_DECAY_AUX(n),
                       param::TEMPS_RELEASE_AUX(n), param::NIVEAU_SLOP_AUX(n), param::NIVEAU_SUSTAIN_AUX(n),
                       param::BOUCLAGE_AUX(n), param::RETRIGG_AUX(n));
    send(nthModuleCode(ModuleCode::EnvelopeAux1, aux));
}

// The engine's filter type comes from two parameters: the selector picks a family, and the type
// parameter is then read in a way that depends on that family.
void ParameterApplier::applyFilterKeys(int filter) {
    const int n = filter + 1;
    const float type = stored(param::TYPE_FILTRE(n));
    // Indexed by panel position, with engine type numbers that do not follow the panel's order:
    // position 0 gives 6, position 3 gives 5 and position 6 gives 4. The size must stay equal to
    // the count passed to choice() below, or the index could leave the table.
    static constexpr int kPanelTypes[7] = {6, 7, 10, 5, 9, 8, 4};
    switch (choice(stored(param::SELECT_FILTRE(n)), 4)) {
        case 0:
            message_.filterType = kPanelTypes[choice(type, 7)];
            break;
        case 1:
            // This family and the next have a single type, so the stored type value has no effect
            // on them.
            message_.filterType = 12;
            break;
        case 2:
            message_.filterType = 13;
            break;
        default:
            // Here the type value that has seven positions in the first family acts as a two-way
            // switch: 0.2 gives 15, and 0.5 or more gives 14.
            message_.filterType = type < 0.5f ? 15 : 14;
            break;
    }
    message_.filterResonance = curveResonance(stored(param::RES_FILTRE(n)));
    message_.filterCutoff = curveCutoff(stored(param::FREQ_FILTRE(n)));
    // The same resonance value travels twice, shaped in filterResonance and unshaped here, so both
    // cells must be refreshed together.
    message_.filterResonanceRaw = stored(param::RES_FILTRE(n));
    message_.filterGainDb = curveGainDb(stored(param::GAIN_FILTRE(n)));
    message_.keyboardChoice = choice(stored(param::CHOIX_KEYB_FILTRE(n)), 5);
    send(nthModuleCode(ModuleCode::FilterKeys1, filter));
}

void ParameterApplier::applyFilterMod(int filter) {
    const int n = filter + 1;
    // The fourth amount of each filter has no internal name.
    message_.modAmount1 = curveBipolarAmount(stored(param::AMOUNT_FM1_FILTRE(n)));
    message_.modAmount2 = curveBipolarAmount(stored(param::AMOUNT_FM2_FILTRE(n)));
    message_.modAmount3 = curveBipolarAmount(stored(param::AMOUNT_FM3_FILTRE(n)));
    // This table is indexed by the filter number from 0, unlike the parameter names on either
    // side, which take n.
    message_.modAmount4 = curveBipolarAmount(stored(kFilterFourthAmount[filter]));
    message_.modAmount5 = curveBipolarAmount(stored(param::AMOUNT_RES_FILTRE(n)));
    send(nthModuleCode(ModuleCode::FilterMod1, filter));
}

void ParameterApplier::applyFilterSequencer(int filter) {
    const int n = filter + 1;
    message_.sequencerChoice = choice(stored(param::CHOIX_SEQ_FILTRE(n)), 5);
    send(nthModuleCode(ModuleCode::FilterSequencer1, filter));
}

// All oscillators share one module code, so moduleIndex tells the engine which one is meant. The
// filters, by contrast, have a code per unit from nthModuleCode.
void ParameterApplier::applyOscillator(int osc) {
    const int n = osc + 1;
    message_.moduleIndex = osc;
    message_.oscWidth = curvePulseWidth(stored(param::WIDTH_OSC(n)));
    const int range = choice(stored(param::RANGE_OSC(n)), 6);
    message_.range = range;
    const float tune = stored(param::TUNE_OSC(n));
    // The range position decides how the tune knob is read: position 0 uses the wide curve and the
    // other five use the fine one. A change of range therefore alters the amount even when the
    // knob has not moved, which is why both are sent together.
    message_.amount = range == 0 ? curveWideTune(tune) : curveFineTune(tune);
    message_.oscFrequency = unitRange(stored(param::FREQ_OSC(n)));
    message_.oscChord = unitRange(stored(param::ACCORD_OSC(n)));
    message_.oscIntervalSteps = onBelowHalf(stored(param::RANGE_ACCORD_OSC(n)));
    // The cell takes 2 or 1, not an on/off flag: a stored 0.3 gives 2 and 0.5 gives 1.
    message_.oscSync = stored(param::SYNC_ON_OSC(n)) < 0.5f ? 2 : 1;
    // Position 0 is a fixed pitch: the follower choice keeps what it was.
    const int keyboard = choice(stored(param::CHOIX_KEYB_OSC(n)), 6);
    message_.keyboardFollowOn = keyboard == 0 ? 0 : 1;
    // Positions 1 to 5 become follower numbers 0 to 4, so position 3 sends follow on with follower
    // 2.
    if (keyboard > 0) message_.keyboardChoice = keyboard - 1;
    send(ModuleCode::Oscillator);
}

void ParameterApplier::applyOscillatorFm(int osc) {
    const int n = osc + 1;
    message_.moduleIndex = osc;
    message_.modAmount1 = curveBipolarAmount(stored(param::AMOUNT_FM1_OSC(n)));
    message_.modAmount2 = curveBipolarAmount(stored(param::AMOUNT_FM2_OSC(n)));
    message_.modAmount3 = curveBipolarAmount(stored(param::AMOUNT_FM3_OSC(n)));
    message_.modAmount4 = curveBipolarAmount(stored(param::AMOUNT_FM4_OSC(n)));
    message_.modAmount5 = curveBipolarAmount(stored(param::AMOUNT_FM5_OSC(n)));
    send(ModuleCode::OscillatorFm);
}

// Uses the same first two amount cells as applyOscillatorFm; the module code is what makes them
// pulse width amounts here.
void ParameterApplier::applyOscillatorPwm(int osc) {
    const int n = osc + 1;
    message_.moduleIndex = osc;
    message_.modAmount1 = curveBipolarAmount(stored(param::AMOUNT_PWM1_OSC(n)));
    message_.modAmount2 = curveBipolarAmount(stored(param::AMOUNT_PWM2_OSC(n)));
    send(ModuleCode::OscillatorPwm);
}

void ParameterApplier::applyOscillatorSequencer(int osc) {
    message_.moduleIndex = osc;
    message_.sequencerChoice = choice(stored(param::CHOIX_SEQ_OSC(osc + 1)), 5);
    send(ModuleCode::OscillatorSequencer);
}

// One rate knob serves three modes. Slow and free turn it into a frequency, while tempo mode also
// turns it into a ratio to the host's tempo.
void ParameterApplier::applyLfo(int lfo) {
    const int n = lfo + 1;
    const float rate = stored(param::RATE_LFO(n));
    message_.lfoWidth = curvePulseWidth(stored(param::WIDTH_LFO(n)));
    message_.lfoDelay = curveDelayTime(stored(param::DELAI_LFO(n)));
    message_.lfoFade = curveEnvelopeTime(stored(param::FADE_LFO(n)));
    message_.modAmount1 = curveBipolarAmount(stored(param::AMOUNT_FM_LFO(n)));
    message_.modAmount2 = curveBipolarAmount(stored(param::AMOUNT_PWM_LFO(n)));
    switch (choice(stored(param::SYNC_TEMPO_LFO(n)), 3)) {
        case 0:  // slow
            // Slow mode runs at a twentieth of the free rate: where the curve gives 10, the cell
            // gets 0.5.
            message_.rate = curveLfoRate(rate) * 0.05f;
            // Without tempo sync a fixed tempo is sent, so the command does not depend on the
            // host.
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
            // The host's tempo is read at the moment the command is built, so a later tempo change
            // reaches this LFO only when the command is built again.
            message_.tempo = static_cast<float>(host_.hostTempo());
            message_.tempoSync = 1;
            message_.rate = curveLfoRate(rate);
            break;
    }
    send(nthModuleCode(ModuleCode::Lfo1, lfo));
}

void ParameterApplier::applyNoise() {
    message_.noiseLowPass = curveCutoff(stored(param::FREQ_NOISE_PASSE_BAS));
    message_.noiseHighPass = curveCutoff(stored(param::FREQ_NOISE_PASSE_HAUT));
    send(ModuleCode::Noise);
}

// The rate knob is always sent as a frequency, and is sent as a tempo ratio as well when
// writeTempoSync reports that sync is on.
void ParameterApplier::applySequencerSettings() {
    message_.modAmount1 = curveBipolarAmount(stored(param::AMOUNT_FM_LFO_SEQUENCEUR));
    message_.rate = curveLfoRate(stored(param::RATE_LFO_SEQUENCEUR));
    message_.seqSmoothing1 = curveEnvelopeTime(stored(param::LISSAGE1_SEQUENCEUR));
    message_.seqSmoothing2 = curveEnvelopeTime(stored(param::LISSAGE2_SEQUENCEUR));
    message_.seqSmoothing3 = curveEnvelopeTime(stored(param::LISSAGE3_SEQUENCEUR));
    message_.seqSmoothing4 = curveEnvelopeTime(stored(param::LISSAGE4_SEQUENCEUR));
    // The sustain time is a quarter of what the long time curve gives, so a curve result of 8 is
    // sent as 2.
    message_.seqSustain = curveLongTime(stored(param::TEMPS_SUSTAIN_SEQUENCEUR)) * 0.25f;
    message_.seqOutput4Type = choice(stored(param::TYPE_SORTIE4_SEQUENCEUR), 12);
    if (writeTempoSync(param::SYNC_TEMPO_SEQUENCEUR))
        message_.tempoRatio1 = saturatingToInt(curveTempoRatio(stored(param::RATE_LFO_SEQUENCEUR)));
    message_.seqProgression = onFromHalf(stored(param::PROGRESSION_SEQUENCEUR));
    send(ModuleCode::SequencerSettings);
}

void ParameterApplier::applySequencerStep(int step) {
    const int n = step + 1;
    message_.seqIndex = step;
    message_.seqValue1 = bipolar(stored(param::SORTIE1_PAS_SEQUENCEUR(n)));
    message_.seqValue2 = bipolar(stored(param::SORTIE2_PAS_SEQUENCEUR(n)));
    message_.seqValue3 = bipolar(stored(param::SORTIE3_PAS_SEQUENCEUR(n)));
    // Maps 0..1 to a whole number from 1 to 8; the added 0.5 makes the conversion round instead of
    // cut. A stored 0 gives 1.5 and so 1, 0.5 gives 5, and 1 gives 8.5 and so 8.
    message_.seqWait = saturatingToInt(7.0f * stored(param::ATTENTE_PAS_SEQUENCEUR(n)) + 1.0f + 0.5f);
    const int next = choice(stored(param::SUIVANT_PAS_SEQUENCEUR(n)), 10);
    // The other positions name a step counted from 0, as seqIndex does: position 1 leads to step 0
    // and position 9 to step 8.
    message_.seqNext = next - 1;  // position 0 ends the sequence (-1)
    message_.seqTie = onBelowHalf(stored(param::LIAISON_PAS_SEQUENCEUR(n)));
    message_.seqRepeat = onBelowHalf(stored(param::REPET_PAS_SEQUENCEUR(n)));
    send(ModuleCode::SequencerStep);
}

void ParameterApplier::applySampleHold(int unit) {
    const int n = unit + 1;
    // Ten times the LFO curve, so a curve result of 2 is sent as 20.
    message_.rate = curveLfoRate(stored(param::SAMPLE_RATE(n))) * 10.0f;
    message_.glideTime = curveEnvelopeTime(stored(param::SAMPLE_GLIDE(n)));
    message_.option = onBelowHalf(stored(param::SAMPLE_TRIGG(n)));
    // No parameter scales the FM input: it works at full depth and the patch
    // scales the modulating signal, never a cell left by another module's command.
    message_.modAmount1 = 1.0f;
    send(nthModuleCode(ModuleCode::SampleHold1, unit));
}

void ParameterApplier::applyTriggerDelay() {
    message_.trigDelayTime1 = curveDelayTime(stored(param::TEMPS1_TRIGG_DELAI1));
    message_.trigDelayTime2 = curveDelayTime(stored(param::TEMPS2_TRIGG_DELAI1));
    message_.trigDelayMode = choice(stored(param::MODE_TRIGG_DELAI1), 3);
    send(ModuleCode::TriggerDelay);
}

void ParameterApplier::applyKeyFollower(int follower) {
    const int n = follower + 1;
    // Three-way switches: position 0 -> 1, 1 -> 2, 2 -> 0.
    static constexpr int kSwitch[3] = {1, 2, 0};
    message_.followThreshold = note(stored(param::SEUIL_SUIVIT(n)));
    message_.followPivot = note(stored(param::PIVOT_SUIVIT(n)));
    message_.followSlope = curveKeyFollow(stored(param::PENTE_SUIVIT(n)));
    message_.followTriggerLow = note(stored(param::SEUIL_INF_TRIG(n)));
    message_.followTriggerHigh = note(stored(param::SEUIL_SUP_TRIG(n)));
    // The position count given to choice() matches the size of kSwitch and keeps the index inside
    // it; the same holds for the bend switch.
    message_.followGlide = kSwitch[choice(stored(param::PORTAMENTO_SUIVIT(n)), 3)];
    message_.followBend = kSwitch[choice(stored(param::PITCH_BEND_SUIVIT(n)), 3)];
    send(nthModuleCode(ModuleCode::KeyFollower1, follower));
}

// The vowel position travels unshaped in filterResonanceRaw, and its modulation depth in
// modAmount4, with modAmount1 to 3 left unwritten. The cell names come from the filter commands,
// so go by the module code when reading them.
void ParameterApplier::applyFormantVowel() {
    message_.selector = 1;
    message_.filterResonanceRaw = stored(param::FORMANT_VOYELLE);
    message_.modAmount4 = curveBipolarAmount(stored(param::FORMANT_VM_AMOUNT));
    send(ModuleCode::FormantVowel);
}

// Bands share one module code and are told apart by channelIndex. A band's six values go out
// together, so changing one of them re-sends the other five from the record.
void ParameterApplier::applyFormantBand(int band) {
    const int n = band + 1;
    message_.channelIndex = band;
    message_.filterCutoff = curveCutoff(stored(param::FORMANT_FREQ(n)));
    message_.filterGainDb = curveGainDb(stored(param::FORMANT_GAIN(n)));
    message_.filterResonance = curveResonance(stored(param::FORMANT_RES(n)));
    message_.modAmount1 = curveBipolarAmount(stored(param::FORMANT_FM_AMOUNT(n)));
    message_.modAmount2 = curveBipolarAmount(stored(param::FORMANT_GM_AMOUNT(n)));
    message_.modAmount3 = curveBipolarAmount(stored(param::FORMANT_RM_AMOUNT(n)));
    send(ModuleCode::FormantBand);
}

void ParameterApplier::applyRingMod() {
    message_.rate = curveRingModRate(stored(param::RINGMOD_FREQ));
    message_.level = stored(param::RINGMOD_DEPTH);
    message_.modAmount1 = curveBipolarAmount(stored(param::RINGMOD_FM_AMOUNT));
    message_.modAmount2 = curveBipolarAmount(stored(param::RINGMOD_DEPTH_AMOUNT));
    // The switch is on in the lower half of its range, so a stored 0 sends it on.
    message_.selector = onBelowHalf(stored(param::RINGMOD_SURECH));
    send(ModuleCode::RingMod);
}

void ParameterApplier::applyBodeShifter() {
    // Sent as 1 to 5 rather than 0 to 4. The same number goes to curveBodeShift, because the shift
    // a given knob position stands for depends on the range; rate and range must therefore be
    // recomputed together.
    const int range = choice(stored(param::BODSHIFT_RANGE), 5) + 1;
    message_.level = stored(param::BODSHIFT_DEPTH);
    message_.range = range;
    message_.rate = curveBodeShift(stored(param::BODSHIFT_FREQ), range);
    message_.modAmount1 = curveBipolarAmount(stored(param::BODSHIFT_FM_AMOUNT1));
    message_.modAmount2 = curveBipolarAmount(stored(param::BODSHIFT_FM_AMOUNT2));
    message_.modAmount3 = curveBipolarAmount(stored(param::BODSHIFT_FM_AMOUNT3));
    send(ModuleCode::BodeShifter);
}

void ParameterApplier::applyFollower(int follower) {
    const int n = follower + 1;
    const float mode = stored(param::SUIVEUR_MODE(n));
    message_.selector = onFromHalf(mode);
    const float time = curveFollowerTime(stored(param::SUIVEUR_TEMPS(n)));
    // Below half, the mode shortens the attack to a tenth of the set time: 0.2 becomes 0.02. From
    // half up the time is used as it is, and selector is on for that same half.
    message_.envAttackTime = mode < 0.5f ? time * 0.1f : time;
    message_.followerThreshold = curveLevelDb(stored(param::SUIVEUR_SEUIL(n)));
    send(nthModuleCode(ModuleCode::Follower1, follower));
}

}  // namespace ostinar
