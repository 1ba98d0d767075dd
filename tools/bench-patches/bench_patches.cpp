#include "tools/bench-patches/bench_patches.h"

#include <array>
#include <iterator>
#include <span>
#include <stdexcept>

#include "tools/factory-presets/design_values.h"

namespace ostinar::benchpatch {
namespace {

using factory::CableSetting;
using factory::kFollower2;
using factory::kOn;
using factory::kPoly;
using factory::kSwitchOff;
using factory::kSwitchOn;
using factory::position;
using factory::PresetDesign;
using factory::ValueSetting;
using factory::VcaEnvelope;

// Poly play over all 32 voices (the fourteenth step of the voice count).
constexpr ValueSetting kThirtyTwoVoices[] = {
    {"POLYPHONIE", kPoly},
    {"CHOIX_NBR_POLYPHONIE", 1.0f},
};

constexpr float kLadder = position(1, 4);  // a filter's family switch: the ladder low-pass

// ---- Bench_Full ----
constexpr VcaEnvelope kFullEnvelopes[] = {
    {1, 0.1f, 0.0f, kOn, 0.2f, 0.6f},
    {2, 0.12f, 0.0f, kOn, 0.22f, 0.6f},
};
constexpr ValueSetting kFullValues[] = {
    {"POLYPHONIE", kPoly},
    {"CHOIX_NBR_POLYPHONIE", 1.0f},
    // Nine oscillators a few cents to a few semitones apart.
    {"TUNE_OSC1", 0.49f},
    {"TUNE_OSC2", 0.53f},
    {"TUNE_OSC3", 0.47f},
    {"TUNE_OSC4", 0.55f},
    {"TUNE_OSC5", 0.45f},
    {"TUNE_OSC6", 0.52f},
    {"TUNE_OSC7", 0.48f},
    {"TUNE_OSC8", 0.56f},
    {"TUNE_OSC9", 0.44f},
    // The even oscillators play pulses whose width LFO 1 moves.
    {"WIDTH_OSC2", 0.3f},
    {"WIDTH_OSC4", 0.35f},
    {"WIDTH_OSC6", 0.4f},
    {"WIDTH_OSC8", 0.45f},
    {"AMOUNT_PWM1_OSC2", 0.7f},
    {"AMOUNT_PWM1_OSC4", 0.7f},
    {"AMOUNT_PWM1_OSC6", 0.7f},
    {"AMOUNT_PWM1_OSC8", 0.7f},
    // FM from each oscillator's neighbour, and vibrato and the sequencer on oscillator 1.
    {"AMOUNT_FM1_OSC1", 0.6f},
    {"AMOUNT_FM1_OSC3", 0.6f},
    {"AMOUNT_FM1_OSC5", 0.6f},
    {"AMOUNT_FM1_OSC7", 0.6f},
    {"AMOUNT_FM1_OSC9", 0.6f},
    {"AMOUNT_FM2_OSC1", 0.55f},
    {"AMOUNT_FM3_OSC1", 0.55f},
    // Mixer channels at -12 dB, so that the ten inputs sum to about full scale.
    {"GAIN1_SUPERMIXE", 0.5f},
    {"GAIN2_SUPERMIXE", 0.5f},
    {"GAIN3_SUPERMIXE", 0.5f},
    {"GAIN4_SUPERMIXE", 0.5f},
    {"GAIN5_SUPERMIXE", 0.5f},
    {"GAIN6_SUPERMIXE", 0.5f},
    {"GAIN7_SUPERMIXE", 0.5f},
    {"GAIN8_SUPERMIXE", 0.5f},
    {"GAIN9_SUPERMIXE", 0.5f},
    {"GAIN10_SUPERMIXE", 0.5f},
    // Filter 1 the biquad low-pass, filters 2 and 3 the ladder; all follow the keys.
    {"FREQ_FILTRE1", 0.35f},
    {"FREQ_FILTRE2", 0.3f},
    {"FREQ_FILTRE3", 0.32f},
    {"RES_FILTRE1", 0.2f},
    {"RES_FILTRE2", 0.3f},
    {"RES_FILTRE3", 0.25f},
    {"SELECT_FILTRE2", kLadder},
    {"SELECT_FILTRE3", kLadder},
    {"CHOIX_KEYB_FILTRE1", kFollower2},
    {"CHOIX_KEYB_FILTRE2", kFollower2},
    {"CHOIX_KEYB_FILTRE3", kFollower2},
    {"AMOUNT_FM1_FILTRE1", 0.65f},
    {"AMOUNT_FM1_FILTRE2", 0.75f},
    {"AMOUNT_FM1_FILTRE3", 0.75f},
    {"TEMPS_ATTAQUE_AUX1", 0.05f},
    {"TEMPS_DECAY_AUX1", 0.5f},
    {"NIVEAU_SUSTAIN_AUX1", 0.3f},
    {"TEMPS_RELEASE_AUX1", 0.1f},
    {"SYNC_TEMPO_LFO1", position(1, 3)},
    {"RATE_LFO1", 0.3f},
    {"SYNC_TEMPO_LFO2", position(1, 3)},
    {"RATE_LFO2", 0.45f},
    // The sequencer loops four steps while a key is held.
    {"SYNC_TEMPO_SEQUENCEUR", kSwitchOn},
    {"RATE_LFO_SEQUENCEUR", 0.6f},
    {"SORTIE1_PAS1_SEQUENCEUR", factory::stepSemitones(0)},
    {"SORTIE1_PAS2_SEQUENCEUR", factory::stepSemitones(3)},
    {"SORTIE1_PAS3_SEQUENCEUR", factory::stepSemitones(7)},
    {"SORTIE1_PAS4_SEQUENCEUR", factory::stepSemitones(5)},
    {"SUIVANT_PAS1_SEQUENCEUR", factory::goToStep(2)},
    {"SUIVANT_PAS2_SEQUENCEUR", factory::goToStep(3)},
    {"SUIVANT_PAS3_SEQUENCEUR", factory::goToStep(4)},
    {"SUIVANT_PAS4_SEQUENCEUR", factory::goToStep(1)},
    {"ROUTAGE_PAN_VCA1", 0.3f},
    {"ROUTAGE_PAN_VCA2", 0.7f},
    // Filter bank, chorus and delay on both buses.
    {"RES_VCA1", kSwitchOn},
    {"RES_VCA2", kSwitchOn},
    {"RES_GAIN_BANDE1", 0.6f},
    {"RES_GAIN_BANDE8", 0.6f},
    {"CHORUS_PHASER_SELECT", kSwitchOn},
    {"CHORUS_VCA1", kSwitchOn},
    {"CHORUS_VCA2", kSwitchOn},
    {"CHORUS_TYPE", 1.0f},
    {"CHORUS_PROF", 0.15f},
    {"CHORUS_DELAI", 0.6f},
    {"CHORUS_RATE", 0.11f},
    {"CHORUS_WET", 0.7f},
    {"DELAI_VCA1", kSwitchOn},
    {"DELAI_VCA2", kSwitchOn},
    {"DELAI_SYNC_TEMPO", kSwitchOff},
    {"DELAI_FREQ0", 0.375f},
    {"DELAI_FREQ1", 0.5f},
    {"DELAI_LEVEL0", 0.45f},
    {"DELAI_LEVEL1", 0.45f},
    {"DELAI_WET", 0.6f},
};
constexpr CableSetting kFullCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"},
    {"IN_TRIGG_ADSR_VCA2", "OUT_TRIGG_CLAVIER"},
    {"IN_TRIGG_ADSR_AUX1", "OUT_TRIGG_CLAVIER"},
    {"INPUT_TRIG_ON_LFO_SEQUENCEUR", "OUT_TRIGG_CLAVIER"},
    {"INPUT_TRIG_OFF_LFO_SEQUENCEUR", "OUT_TRIGG_OFF_CLAVIER"},
    // Saws from the odd oscillators, pulses from the even ones, into mixer channels 1..9, and
    // pink noise into channel 10.
    {"INPUT1_SUPERMIXE", "OUT_OSC1_SAW"},
    {"INPUT2_SUPERMIXE", "OUT_OSC2_SQR"},
    {"INPUT3_SUPERMIXE", "OUT_OSC3_SAW"},
    {"INPUT4_SUPERMIXE", "OUT_OSC4_SQR"},
    {"INPUT5_SUPERMIXE", "OUT_OSC5_SAW"},
    {"INPUT6_SUPERMIXE", "OUT_OSC6_SQR"},
    {"INPUT7_SUPERMIXE", "OUT_OSC7_SAW"},
    {"INPUT8_SUPERMIXE", "OUT_OSC8_SQR"},
    {"INPUT9_SUPERMIXE", "OUT_OSC9_SAW"},
    {"INPUT10_SUPERMIXE", "OUT_NOISE_PINK0"},
    {"IN_FM1_OSC1", "OUT_OSC2_SIN"},
    {"IN_FM1_OSC3", "OUT_OSC4_SIN"},
    {"IN_FM1_OSC5", "OUT_OSC6_SIN"},
    {"IN_FM1_OSC7", "OUT_OSC8_SIN"},
    {"IN_FM1_OSC9", "OUT_OSC1_SIN"},
    {"IN_FM2_OSC1", "OUT_LFO2_SIN"},
    {"IN_FM3_OSC1", "OUT_SEQUENCE_OUTPUT1"},
    {"IN_PWM1_OSC2", "OUT_LFO1_TRI"},
    {"IN_PWM1_OSC4", "OUT_LFO1_TRI"},
    {"IN_PWM1_OSC6", "OUT_LFO1_TRI"},
    {"IN_PWM1_OSC8", "OUT_LFO1_TRI"},
    // Every mixer channel sums into output 1 (the default links), which goes through the biquad
    // and a ladder into VCA 1, and through the other ladder and the formant filter into VCA 2.
    {"INPUT_FILTRE1", "OUT_SUPERMIXE_OUTPUT1"},
    {"INPUT_FILTRE3", "OUT_FILT1_OUTPUT"},
    {"INPUT_VCA1", "OUT_FILT3_OUTPUT"},
    {"INPUT_FILTRE2", "OUT_SUPERMIXE_OUTPUT1"},
    {"INPUT_AUDIO_FORMANT", "OUT_FILT2_OUTPUT"},
    {"INPUT_VCA2", "OUT_FORMANT"},
    {"IN_FM1_FILTRE1", "OUT_LFO1_SIN"},
    {"IN_FM1_FILTRE2", "OUT_ADSR1_OUTPUT"},
    {"IN_FM1_FILTRE3", "OUT_ADSR1_OUTPUT"},
};

// ---- Bench_Saw ----
constexpr VcaEnvelope kSawEnvelopes[] = {
    {1, 0.1f, 0.0f, kOn, 0.1f, 0.6f},
};
constexpr CableSetting kSawCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"},
    {"INPUT_VCA1", "OUT_OSC1_SAW"},
};

// ---- Bench_TwoOsc ----
// The two mixer channels at -3.4 dB each.
constexpr ValueSetting kTwoOscValues[] = {
    {"POLYPHONIE", kPoly},         {"CHOIX_NBR_POLYPHONIE", 1.0f}, {"TUNE_OSC1", 0.49f},
    {"TUNE_OSC2", 0.51f},          {"GAIN1_SUPERMIXE", 0.68f},     {"GAIN2_SUPERMIXE", 0.68f},
    {"FREQ_FILTRE1", 0.3f},        {"RES_FILTRE1", 0.2f},          {"CHOIX_KEYB_FILTRE1", kFollower2},
    {"AMOUNT_FM1_FILTRE1", 0.75f}, {"TEMPS_ATTAQUE_AUX1", 0.05f},  {"TEMPS_DECAY_AUX1", 0.5f},
    {"NIVEAU_SUSTAIN_AUX1", 0.3f}, {"TEMPS_RELEASE_AUX1", 0.1f},
};
constexpr CableSetting kTwoOscCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"}, {"IN_TRIGG_ADSR_AUX1", "OUT_TRIGG_CLAVIER"},
    {"INPUT1_SUPERMIXE", "OUT_OSC1_SAW"},        {"INPUT2_SUPERMIXE", "OUT_OSC2_SAW"},
    {"INPUT_FILTRE1", "OUT_SUPERMIXE_OUTPUT1"},  {"IN_FM1_FILTRE1", "OUT_ADSR1_OUTPUT"},
    {"INPUT_VCA1", "OUT_FILT1_OUTPUT"},
};

// ---- Bench_Ladder ----
constexpr ValueSetting kLadderValues[] = {
    {"POLYPHONIE", kPoly},  {"CHOIX_NBR_POLYPHONIE", 1.0f}, {"SELECT_FILTRE1", kLadder},
    {"FREQ_FILTRE1", 0.3f}, {"RES_FILTRE1", 0.3f},          {"CHOIX_KEYB_FILTRE1", kFollower2},
};
constexpr CableSetting kLadderCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"},
    {"INPUT_FILTRE1", "OUT_OSC1_SAW"},
    {"INPUT_VCA1", "OUT_FILT1_OUTPUT"},
};

// ---- Bench_SawLow and Bench_SawHigh ----
// The plain saw at the bottom of its range and at the top, where the held chord's upper notes reach
// the highest frequency an oscillator plays: its edges come at every few samples.
constexpr ValueSetting kSawLowValues[] = {
    {"POLYPHONIE", kPoly},
    {"CHOIX_NBR_POLYPHONIE", 1.0f},
    {"RANGE_OSC1", factory::range(0)},
    {"FREQ_OSC1", 0.0f},
};
constexpr ValueSetting kSawHighValues[] = {
    {"POLYPHONIE", kPoly},
    {"CHOIX_NBR_POLYPHONIE", 1.0f},
    {"RANGE_OSC1", factory::range(5)},
    {"FREQ_OSC1", 1.0f},
};

// ---- Bench_SyncFm and Bench_SyncFmFree ----
// A sync and FM loop: oscillator 7 at the top of its range, hard-synced to oscillator 9 in the
// lowest range, whose pitch oscillator 7's square moves by the full FM amount. Both play a fixed
// pitch, so they run with no note held. The free twin is the same patch without its sync cable.
constexpr ValueSetting kSyncFmValues[] = {
    {"RANGE_OSC7", factory::range(5)},
    {"FREQ_OSC7", 1.0f},
    {"WIDTH_OSC7", 0.25f},  // a pulse a tenth of the cycle wide
    {"CHOIX_KEYB_OSC7", 0.0f},
    {"RANGE_OSC9", factory::range(0)},
    {"CHOIX_KEYB_OSC9", 0.0f},
    {"AMOUNT_FM1_OSC9", 1.0f},
};
constexpr CableSetting kSyncFmCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"},
    {"INPUT_VCA1", "OUT_OSC7_SAW"},
    {"IN_FM1_OSC9", "OUT_OSC7_SQR"},
    {"IN_SYNC_OSC7", "OUT_OSC9_SYNCHRO"},
};
constexpr std::span<const CableSetting> kSyncFmFreeCables{kSyncFmCables, std::size(kSyncFmCables) - 1};

constexpr std::array kPatches = {
    PresetDesign{"Bench_Full", kFullEnvelopes, kFullValues, kFullCables},
    PresetDesign{"Bench_Saw", kSawEnvelopes, kThirtyTwoVoices, kSawCables},
    PresetDesign{"Bench_SawLow", kSawEnvelopes, kSawLowValues, kSawCables},
    PresetDesign{"Bench_SawHigh", kSawEnvelopes, kSawHighValues, kSawCables},
    PresetDesign{"Bench_TwoOsc", kSawEnvelopes, kTwoOscValues, kTwoOscCables},
    PresetDesign{"Bench_Ladder", kSawEnvelopes, kLadderValues, kLadderCables},
    PresetDesign{"Bench_SyncFm", kSawEnvelopes, kSyncFmValues, kSyncFmCables},
    PresetDesign{"Bench_SyncFmFree", kSawEnvelopes, kSyncFmValues, kSyncFmFreeCables},
};

}  // namespace

std::span<const PresetDesign> benchPatches() { return kPatches; }

std::vector<std::uint8_t> benchChunk(const std::string& name) {
    for (const PresetDesign& design : kPatches)
        if (design.name == name) return factory::presetChunk(design);
    throw std::runtime_error("no bench patch named " + name);
}

}  // namespace ostinar::benchpatch
