// The factory presets as data: values and cables by internal name over the
// default patch, in library order.
#include <array>

#include "tools/factory-presets/design_values.h"
#include "tools/factory-presets/factory_library.h"

namespace ostinar::factory {
namespace {

// What every factory preset shares. The oscillators follow keyboard follower 2
// from the default patch on; here it plays in tune: no threshold, one semitone
// per key, and the pivot at middle C, where an oscillator sits at its base
// pitch (frequency = middle C x 2^((note - pivot) x slope / 12)).
constexpr ValueSetting kCommonValues[] = {
    {"SEUIL_SUIVIT2", 0.0f},
    {"PENTE_SUIVIT2", 0.25f},           // slope 1
    {"PIVOT_SUIVIT2", 60.0f / 127.0f},  // note 60
};

// ---- Init_Saw: one saw, gated at full level. The plain starting point. ----
constexpr VcaEnvelope kInitSawEnvelopes[] = {
    {1, 0.12f, 0.0f, kOn, 0.1f, 0.72f},
};
constexpr CableSetting kInitSawCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"},
    {"INPUT_VCA1", "OUT_OSC1_SAW"},
};

// ---- Pulse_Lead: a narrow pulse whose width opens with an envelope and then
// wobbles from a second oscillator in the sub-audio range. ----
constexpr VcaEnvelope kPulseLeadEnvelopes[] = {
    {1, 0.15f, 0.5f, 0.8f, 0.12f, 0.68f},
};
constexpr ValueSetting kPulseLeadValues[] = {
    {"WIDTH_OSC1", 0.22f},
    {"AMOUNT_PWM1_OSC1", 0.8f},
    {"AMOUNT_PWM2_OSC1", 0.62f},
    // Osc 2 as a slow modulator: the lowest range, tuned a few octaves up.
    {"RANGE_OSC2", range(0)},
    {"TUNE_OSC2", 0.7f},
    {"TEMPS_ATTAQUE_AUX1", 0.55f},
    {"TEMPS_DECAY_AUX1", 0.6f},
    {"NIVEAU_SUSTAIN_AUX1", 0.4f},
    {"TEMPS_RELEASE_AUX1", 0.15f},
};
constexpr CableSetting kPulseLeadCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"},
    {"IN_TRIGG_ADSR_AUX1", "OUT_TRIGG_CLAVIER"},
    {"INPUT_VCA1", "OUT_OSC1_SQR"},
    {"IN_PWM1_OSC1", "OUT_ADSR1_OUTPUT"},
    {"IN_PWM2_OSC1", "OUT_OSC2_TRI"},
};

// ---- Drift_Pad: two saws a few cents apart through both VCAs, panned apart,
// with a slow swell and a long fade. ----
constexpr VcaEnvelope kDriftPadEnvelopes[] = {
    {1, 0.68f, 0.0f, kOn, 0.3f, 0.66f},
    {2, 0.7f, 0.0f, kOn, 0.32f, 0.66f},
};
constexpr ValueSetting kDriftPadValues[] = {
    {"TUNE_OSC1", 0.28f},
    {"TUNE_OSC2", 0.72f},
    {"ROUTAGE_PAN_VCA1", 0.25f},
    {"ROUTAGE_PAN_VCA2", 0.75f},
};
constexpr CableSetting kDriftPadCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"},
    {"IN_TRIGG_ADSR_VCA2", "OUT_TRIGG_CLAVIER"},
    {"INPUT_VCA1", "OUT_OSC1_SAW"},
    {"INPUT_VCA2", "OUT_OSC2_SAW"},
};

// ---- Sync_Lead: osc 1 an octave and a fifth above osc 2 and hard-synced to
// it; an envelope on its pitch sweeps the sync formant down after each note. ----
constexpr VcaEnvelope kSyncLeadEnvelopes[] = {
    {1, 0.12f, 0.55f, 0.85f, 0.12f, 0.74f},
};
constexpr ValueSetting kSyncLeadValues[] = {
    {"RANGE_OSC1", range(4)},      {"ACCORD_OSC1", semitones(7)}, {"AMOUNT_FM1_OSC1", 0.75f},
    {"TEMPS_ATTAQUE_AUX1", 0.05f}, {"TEMPS_DECAY_AUX1", 0.62f},   {"NIVEAU_SUSTAIN_AUX1", 0.15f},
    {"TEMPS_RELEASE_AUX1", 0.15f},
};
constexpr CableSetting kSyncLeadCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"},
    {"IN_TRIGG_ADSR_AUX1", "OUT_TRIGG_CLAVIER"},
    {"INPUT_VCA1", "OUT_OSC1_SAW"},
    {"IN_SYNC_OSC1", "OUT_OSC2_SYNCHRO"},
    {"IN_FM1_OSC1", "OUT_ADSR1_OUTPUT"},
};

// ---- FM_Bell: a sine carrier frequency-modulated by a sine at an
// inharmonic ratio (two octaves less a tone), struck and left to ring. ----
constexpr VcaEnvelope kFmBellEnvelopes[] = {
    {1, 0.1f, 0.72f, 0.0f, 0.3f, 0.68f},
};
constexpr ValueSetting kFmBellValues[] = {
    {"RANGE_OSC2", range(5)},
    {"ACCORD_OSC2", semitones(-2)},
    {"AMOUNT_FM1_OSC1", 0.88f},
};
constexpr CableSetting kFmBellCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"},
    {"INPUT_VCA1", "OUT_OSC1_SIN"},
    {"IN_FM1_OSC1", "OUT_OSC2_SIN"},
};

// ---- Filter_Bass: a saw through the resonant ladder low-pass, which follows
// the keys and has an envelope of its own: each note opens it by three
// octaves and lets it settle back, darker, while held. Mono, with a short
// glide between tied notes. The filter bank lifts the lows and the growl
// around 1 kHz and takes the top off. ----
constexpr VcaEnvelope kFilterBassEnvelopes[] = {
    {1, 0.05f, 0.5f, 0.7f, 0.1f, 0.78f},
};
constexpr ValueSetting kFilterBassValues[] = {
    {"SELECT_FILTRE1", position(1, 4)},  // the ladder
    {"FREQ_FILTRE1", 0.3f},              // 1 kHz at middle C, following the keys
    {"RES_FILTRE1", 0.15f},
    {"CHOIX_KEYB_FILTRE1", kFollower2},
    {"AMOUNT_FM1_FILTRE1", 0.86f},  // the envelope's peak opens it 3.5 octaves
    {"TEMPS_ATTAQUE_AUX1", 0.03f},
    {"TEMPS_DECAY_AUX1", 0.47f},  // 140 ms
    {"NIVEAU_SUSTAIN_AUX1", 0.1f},
    {"TEMPS_RELEASE_AUX1", 0.1f},
    {"PORTAMENTO", 0.3f},  // 22 ms
    {"LEGATO", kOn},       // glide only from a held note
    {"RES_VCA1", kSwitchOn},
    {"RES_VOLUME", 0.625f},       // -6 dB: makes up for the bank's doubling of the bus
    {"RES_GAIN_BANDE1", 0.7f},    // +4 dB shelf below 80 Hz
    {"RES_GAIN_BANDE8", 0.65f},   // +3 dB at 1 kHz
    {"RES_GAIN_BANDE14", 0.44f},  // -4 dB shelf above 6.4 kHz
};
constexpr CableSetting kFilterBassCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"}, {"IN_TRIGG_ADSR_AUX1", "OUT_TRIGG_CLAVIER"},
    {"INPUT_FILTRE1", "OUT_OSC1_SAW"},           {"IN_FM1_FILTRE1", "OUT_ADSR1_OUTPUT"},
    {"INPUT_VCA1", "OUT_FILT1_OUTPUT"},
};

// ---- Sweep_Pad: eight voices of two saws a few cents apart, each through its
// own low-pass, both swept together by a slow LFO that fades in after each
// note; panned apart, then the three-tap chorus and a stereo delay whose
// repeats cross from side to side. ----
constexpr VcaEnvelope kSweepPadEnvelopes[] = {
    {1, 0.62f, 0.0f, kOn, 0.3f, 0.44f},
    {2, 0.63f, 0.0f, kOn, 0.31f, 0.44f},
};
constexpr ValueSetting kSweepPadValues[] = {
    {"POLYPHONIE", kPoly},
    {"CHOIX_NBR_POLYPHONIE", 0.54f},  // 8 voices
    {"TUNE_OSC1", 0.294f},            // 7 cents flat
    {"TUNE_OSC2", 0.706f},            // 7 cents sharp
    {"FREQ_FILTRE1", 0.3f},           // 1 kHz at middle C, the sweep's centre
    {"FREQ_FILTRE2", 0.3f},
    {"RES_FILTRE1", 0.03f},
    {"RES_FILTRE2", 0.03f},
    {"CHOIX_KEYB_FILTRE1", kFollower2},
    {"CHOIX_KEYB_FILTRE2", kFollower2},
    // The LFO comes in on FM 2, the modulation input every face of the
    // filter shows (the multimode face has no FM 1).
    {"AMOUNT_FM2_FILTRE1", 0.7f},  // +-1.35 octaves at the LFO's extremes
    {"AMOUNT_FM2_FILTRE2", 0.7f},
    {"SYNC_TEMPO_LFO1", position(1, 3)},  // free rate
    {"RATE_LFO1", 0.2222f},               // 0.3 Hz
    {"FADE_LFO1", 0.6f},                  // in over half a second
    {"ROUTAGE_PAN_VCA1", 0.2f},
    {"ROUTAGE_PAN_VCA2", 0.8f},
    {"CHORUS_PHASER_SELECT", kSwitchOn},  // the chorus, not the phaser
    {"CHORUS_VCA1", kSwitchOn},
    {"CHORUS_VCA2", kSwitchOn},
    {"CHORUS_TYPE", 1.0f},  // three taps
    {"CHORUS_PROF", 0.15f},
    {"CHORUS_DELAI", 0.6f},        // 10 ms
    {"CHORUS_RATE", 0.1125f},      // 0.5 Hz
    {"CHORUS_STEREO_RATE", 0.1f},  // 0.02 Hz
    {"CHORUS_STEREO_PROF", 0.4f},
    {"CHORUS_DRY", 0.75f},  // 0 dB
    {"CHORUS_WET", 0.7f},   // -2.4 dB
    {"DELAI_VCA1", kSwitchOn},
    {"DELAI_VCA2", kSwitchOn},
    {"DELAI_SYNC_TEMPO", kSwitchOff},  // times in milliseconds
    {"DELAI_FREQ0", 0.375f},           // 375 ms on the left
    {"DELAI_FREQ1", 0.5f},             // 500 ms on the right
    {"DELAI_LEVEL0", 0.45f},           // -19.6 dB back into its own side
    {"DELAI_LEVEL1", 0.45f},
    {"DELAI_CROSS0", 0.5f},  // -12 dB into the other side
    {"DELAI_CROSS1", 0.5f},
    {"DELAI_DRY", 0.75f},  // 0 dB
    {"DELAI_WET", 0.62f},  // -6.2 dB
};
constexpr CableSetting kSweepPadCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"}, {"IN_TRIGG_ADSR_VCA2", "OUT_TRIGG_CLAVIER"},
    {"INPUT_FILTRE1", "OUT_OSC1_SAW"},           {"INPUT_FILTRE2", "OUT_OSC2_SAW"},
    {"IN_FM2_FILTRE1", "OUT_LFO1_SIN"},          {"IN_FM2_FILTRE2", "OUT_LFO1_SIN"},
    {"INPUT_VCA1", "OUT_FILT1_OUTPUT"},          {"INPUT_VCA2", "OUT_FILT2_OUTPUT"},
};

// ---- Ladder_Seq: a held key starts an eight-step pattern in sixteenths of
// the host's tempo, a pedal on the key's note between an octave, a fifth, a
// seventh and a minor third; releasing the key stops it. Each step plucks the
// resonant ladder filter, which follows the pattern's pitch; the phaser
// turns slowly over it. ----
constexpr VcaEnvelope kLadderSeqEnvelopes[] = {
    {1, 0.05f, 0.0f, kOn, 0.1f, 0.72f},
};
constexpr ValueSetting kLadderSeqValues[] = {
    {"SYNC_TEMPO_SEQUENCEUR", kSwitchOn},
    {"RATE_LFO_SEQUENCEUR", 0.65f},       // four steps a beat
    {"TEMPS_SUSTAIN_SEQUENCEUR", 0.24f},  // each step's trigger lasts 60 ms
    {"SORTIE1_PAS1_SEQUENCEUR", stepSemitones(0)},
    {"SORTIE1_PAS2_SEQUENCEUR", stepSemitones(12)},
    {"SORTIE1_PAS3_SEQUENCEUR", stepSemitones(0)},
    {"SORTIE1_PAS4_SEQUENCEUR", stepSemitones(7)},
    {"SORTIE1_PAS5_SEQUENCEUR", stepSemitones(0)},
    {"SORTIE1_PAS6_SEQUENCEUR", stepSemitones(10)},
    {"SORTIE1_PAS7_SEQUENCEUR", stepSemitones(0)},
    {"SORTIE1_PAS8_SEQUENCEUR", stepSemitones(3)},
    {"SUIVANT_PAS1_SEQUENCEUR", goToStep(2)},
    {"SUIVANT_PAS2_SEQUENCEUR", goToStep(3)},
    {"SUIVANT_PAS3_SEQUENCEUR", goToStep(4)},
    {"SUIVANT_PAS4_SEQUENCEUR", goToStep(5)},
    {"SUIVANT_PAS5_SEQUENCEUR", goToStep(6)},
    {"SUIVANT_PAS6_SEQUENCEUR", goToStep(7)},
    {"SUIVANT_PAS7_SEQUENCEUR", goToStep(8)},
    {"SUIVANT_PAS8_SEQUENCEUR", goToStep(1)},
    {"CHOIX_SEQ_OSC1", kSequencerRow1},
    {"SELECT_FILTRE1", position(1, 4)},  // the ladder
    {"FREQ_FILTRE1", 0.24f},             // 520 Hz at middle C
    {"RES_FILTRE1", 0.3f},
    {"CHOIX_KEYB_FILTRE1", kFollower2},
    {"CHOIX_SEQ_FILTRE1", kSequencerRow1},
    {"AMOUNT_FM1_FILTRE1", 0.8f},  // each pluck opens it 2.25 octaves
    {"TEMPS_ATTAQUE_AUX1", 0.03f},
    {"TEMPS_DECAY_AUX1", 0.42f},
    {"NIVEAU_SUSTAIN_AUX1", 0.0f},
    {"TEMPS_RELEASE_AUX1", 0.08f},
    {"CHORUS_PHASER_SELECT", kSwitchOff},  // the phaser, not the chorus
    {"CHORUS_VCA1", kSwitchOn},
    {"PHASER_SWEEP", 0.275f},  // around 800 Hz
    {"PHASER_AMOUNT", 0.6f},
    {"PHASER_RATE", 0.055f},  // 0.15 Hz
    {"PHASER_RES", 0.4f},
    {"PHASER_STEREO_PROF", 0.5f},
    {"PHASER_WET", 0.7f},
    {"CHORUS_DRY", 0.75f},
};
constexpr CableSetting kLadderSeqCables[] = {
    {"IN_TRIGG_ADSR_VCA1", "OUT_TRIGG_CLAVIER"},
    {"INPUT_TRIG_ON_LFO_SEQUENCEUR", "OUT_TRIGG_CLAVIER"},
    {"INPUT_TRIG_OFF_LFO_SEQUENCEUR", "OUT_TRIGG_OFF_CLAVIER"},
    {"IN_TRIGG_ADSR_AUX1", "OUT_SEQUENCE_TRIGG"},
    {"INPUT_FILTRE1", "OUT_OSC1_SAW"},
    {"IN_FM1_FILTRE1", "OUT_ADSR1_OUTPUT"},
    {"INPUT_VCA1", "OUT_FILT1_OUTPUT"},
};

constexpr std::array kPresets = {
    PresetDesign{"Init_Saw", kInitSawEnvelopes, {}, kInitSawCables},
    PresetDesign{"Pulse_Lead", kPulseLeadEnvelopes, kPulseLeadValues, kPulseLeadCables},
    PresetDesign{"Drift_Pad", kDriftPadEnvelopes, kDriftPadValues, kDriftPadCables},
    PresetDesign{"Sync_Lead", kSyncLeadEnvelopes, kSyncLeadValues, kSyncLeadCables},
    PresetDesign{"FM_Bell", kFmBellEnvelopes, kFmBellValues, kFmBellCables},
    PresetDesign{"Filter_Bass", kFilterBassEnvelopes, kFilterBassValues, kFilterBassCables},
    PresetDesign{"Sweep_Pad", kSweepPadEnvelopes, kSweepPadValues, kSweepPadCables},
    PresetDesign{"Ladder_Seq", kLadderSeqEnvelopes, kLadderSeqValues, kLadderSeqCables},
};

}  // namespace

std::span<const PresetDesign> factoryPresets() { return kPresets; }

std::span<const ValueSetting> sharedValues() { return kCommonValues; }

}  // namespace ostinar::factory
