#include "plugin/apply/parameter_groups.h"

#include "plugin/params/parameter_names.h"

#include <array>
#include <cstddef>

namespace ostinar {
namespace {

using G = ParameterGroup;
namespace P = param;

// A run of modules of one kind: module m (from firstIndex) owns the ids
// first + m * stride .. first + m * stride + length - 1. Rows start at the
// first module's first id; the table below checks that every stored id falls
// in exactly one row.
struct GroupRow {
    int16_t first;
    int16_t length;
    int16_t modules;
    int16_t stride;
    ParameterGroup group;
    uint8_t firstIndex;
};

constexpr GroupRow one(int16_t first, int16_t length, ParameterGroup g) {
    return {first, length, 1, 0, g, 0};
}
constexpr GroupRow each(int16_t first, int16_t length, int16_t modules, int16_t stride, ParameterGroup g,
                        uint8_t firstIndex = 0) {
    return {first, length, modules, stride, g, firstIndex};
}

constexpr GroupRow kRows[] = {
    // Envelopes: VCA 1 at 0..5, VCA 2 at 8..13, their loop and retrigger switches after 425.
    each(P::TEMPS_ATTAQUE_VCA1, 6, 2, 8, G::VcaEnvelope),
    each(P::BOUCLAGE_VCA1, 2, 2, 2, G::VcaEnvelope),
    each(P::TEMPS_ATTAQUE_AUX1, 4, 6, 4, G::AuxEnvelope),
    each(P::TEMPS_SLOP_AUX1, 4, 6, 4, G::AuxEnvelope),
    each(P::VOLUME_VCA1, 2, 2, 8, G::VcaLevel),
    each(P::CLIP_VCA1, 1, 2, 1, G::VcaLevel),
    // Filters 1..3: cutoff, resonance, gain, type, model, keyboard choice; amounts; sequencer choice.
    each(P::FREQ_FILTRE1, 3, 3, 7, G::FilterKeys),
    each(P::TYPE_FILTRE1, 1, 3, 1, G::FilterKeys),
    each(P::SELECT_FILTRE1, 2, 3, 4, G::FilterKeys),
    each(P::AMOUNT_FM1_FILTRE1, 4, 3, 7, G::FilterMod),
    each(kFilterFourthAmount[0], 1, 3, 4, G::FilterMod),
    each(P::CHOIX_SEQ_FILTRE1, 1, 3, 4, G::FilterSequencer),
    // Oscillators 1..9: width, tune, frequency, chord, range, sync, keyboard choice, interval mode.
    each(P::WIDTH_OSC1, 4, 9, 11, G::Oscillator),
    each(P::RANGE_OSC1, 1, 9, 1, G::Oscillator),
    each(P::SYNC_ON_OSC1, 1, 9, 1, G::Oscillator),
    each(P::CHOIX_KEYB_OSC1, 1, 9, 3, G::Oscillator),
    each(P::RANGE_ACCORD_OSC1, 1, 9, 3, G::Oscillator),
    each(P::AMOUNT_FM1_OSC1, 5, 9, 11, G::OscillatorFm),
    each(P::AMOUNT_PWM1_OSC1, 2, 9, 11, G::OscillatorPwm),
    each(P::CHOIX_SEQ_OSC1, 1, 9, 3, G::OscillatorSequencer),
    one(P::PORTAMENTO, 1, G::Glide),
    one(P::PORTAMENTO_ON, 1, G::Glide),
    one(P::LEGATO, 2, G::Glide),
    one(P::ROUTAGE_PAN_VCA1, 2, G::BusRouting),
    // Filter bank: 14 gains, qualities 2..13, the two bus switches, qualities 1 and 14.
    one(P::RES_GAIN_BANDE1, 26, G::FilterBank),
    one(P::RES_VCA1, 2, G::FilterBank),
    one(P::RES_QUAL_BANDE1, 2, G::FilterBank),
    one(P::RES_VOLUME, 1, G::FilterBankVolume),
    // Mixer channels 1..16: gain, AM gain, clip, invert; links from channel 2 on.
    each(P::GAIN1_SUPERMIXE, 1, 16, 1, G::Mixer),
    each(P::GAIN_AM1_SUPERMIXE, 1, 16, 1, G::Mixer),
    each(P::CLIP1_SUPERMIXE, 1, 16, 1, G::Mixer),
    each(P::INV1_SUPERMIXE, 1, 16, 1, G::Mixer),
    each(P::LINK2_SUPERMIXE, 1, 15, 1, G::Mixer, 1),
    one(P::FREQ_NOISE_PASSE_HAUT, 2, G::Noise),
    each(P::RATE_LFO1, 6, 2, 6, G::Lfo),
    each(P::SYNC_TEMPO_LFO1, 1, 2, 1, G::Lfo),
    one(P::RATE_LFO_SEQUENCEUR, 7, G::SequencerSettings),
    one(P::PROGRESSION_SEQUENCEUR, 2, G::SequencerSettings),
    one(P::TYPE_SORTIE4_SEQUENCEUR, 1, G::SequencerSettings),
    one(kPitchBendWheel, 1, G::PitchBend),
    one(kModulationWheel, 1, G::ModWheel),
    one(P::PAD1_X, 4, G::Pads),
    // Sequencer steps 1..8: three row values, next step, then wait, tie and repeat
    // (every fourth id after 722 is a cable).
    each(P::SORTIE1_PAS1_SEQUENCEUR, 3, 8, 3, G::SequencerStep),
    each(P::SUIVANT_PAS1_SEQUENCEUR, 1, 8, 1, G::SequencerStep),
    each(P::ATTENTE_PAS1_SEQUENCEUR, 3, 8, 4, G::SequencerStep),
    one(P::DELAI_FREQ0, 8, G::Delay),
    one(P::DELAI_VCA1, 2, G::Delay),
    one(P::DELAI_SYNC_TEMPO, 1, G::Delay),
    one(P::CHORUS_PROF, 5, G::Chorus),
    one(P::CHORUS_WET, 1, G::Chorus),
    one(P::CHORUS_TYPE, 1, G::Chorus),
    one(P::CHORUS_DRY, 1, G::ChorusDry),
    one(P::PHASER_SWEEP, 6, G::Phaser),
    one(P::PHASER_TYPE, 1, G::Phaser),
    one(P::CHORUS_PHASER_SELECT, 1, G::EffectChoice),
    one(P::CHORUS_VCA1, 2, G::ModEffectBuses),
    each(P::SUIVEUR1_TEMPS, 2, 4, 2, G::Follower),
    each(P::SUIVEUR1_MODE, 1, 4, 1, G::Follower),
    each(P::SAMPLE1_RATE, 2, 2, 2, G::SampleHold),
    each(P::SAMPLE1_TRIGG, 1, 2, 1, G::SampleHold),
    one(P::RINGMOD_FREQ, 4, G::RingMod),
    one(P::RINGMOD_SURECH, 1, G::RingMod),
    one(P::BODSHIFT_FREQ, 5, G::BodeShifter),
    one(P::BODSHIFT_RANGE, 1, G::BodeShifter),
    one(P::DETUNE_VOIES, 1, G::VoiceDetune),
    one(P::POLYPHONIE, 1, G::PlayMode),
    one(P::FORMANT_VOYELLE, 2, G::FormantVowel),
    each(P::FORMANT1_FREQ, 3, 4, 3, G::FormantBand),
    each(P::FORMANT1_FM_AMOUNT, 3, 4, 3, G::FormantBand),
    one(P::VOLUME_GENERAL, 2, G::Master),
    one(P::COARSE_BENDER_OSC, 2, G::BendRanges),
    one(kReferenceToneSwitch, 1, G::ReferenceTone),
    each(P::ON_LFO_SEQUENCEUR, 1, 2, 1, G::SequencerButton),
    each(P::SET_LIGNE1_SEQUENCEUR, 1, 11, 1, G::SequencerButton, 2),
    each(P::SEUIL_SUIVIT1, 7, 4, 7, G::KeyFollower),
    each(kBankSelector, 1, 3, 1, G::PresetSelector),
    one(P::TEMPS1_TRIGG_DELAI1, 3, G::TriggerDelay),
    one(P::CHOIX_NBR_POLYPHONIE, 1, G::VoiceCount),
    one(P::TRANCHE2U_1, 12, G::StoredOnly),
    one(P::CHOIX_FILTRE1, 3, G::StoredOnly),
    one(P::NBR_NOTES_RELEASE, 1, G::StoredOnly),
};

struct GroupTable {
    std::array<GroupRef, kStoredParameterCount> refs{};
    int conflicts = 0;   // ids claimed by two rows, or rows reaching outside 0..798
    int unassigned = 0;  // stored ids without a group
};

constexpr GroupTable buildGroupTable() {
    GroupTable t;
    const auto claim = [&t](int id, GroupRef ref) {
        if (id < 0 || id >= kStoredParameterCount || t.refs[id].group != G::None) {
            ++t.conflicts;
            return;
        }
        t.refs[id] = ref;
    };
    for (ParameterId id = 0; id < kStoredParameterCount; ++id)
        if (isCableParameter(id)) claim(id, {G::Cable, 0});
    for (const GroupRow& row : kRows)
        for (int m = 0; m < row.modules; ++m)
            for (int k = 0; k < row.length; ++k)
                claim(row.first + m * row.stride + k, {row.group, static_cast<uint8_t>(row.firstIndex + m)});
    for (const GroupRef& r : t.refs)
        if (r.group == G::None) ++t.unassigned;
    return t;
}

constexpr GroupTable kGroupTable = buildGroupTable();
static_assert(kGroupTable.conflicts == 0, "a group row overlaps another or leaves the stored ids");
static_assert(kGroupTable.unassigned == 0, "every stored id belongs to a group");

}  // namespace

GroupRef parameterGroup(ParameterId id) noexcept {
    return isStoredParameter(id) ? kGroupTable.refs[static_cast<size_t>(id)] : GroupRef{};
}

}  // namespace ostinar
