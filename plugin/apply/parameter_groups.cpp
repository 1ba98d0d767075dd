#include "plugin/apply/parameter_groups.h"

#include <array>
#include <cstddef>

namespace ostinar {
namespace {

using G = ParameterGroup;

// A run of modules of one kind: module m (from firstIndex) owns the ids
// first + m * stride .. first + m * stride + length - 1.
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
    each(0, 6, 2, 8, G::VcaEnvelope),
    each(425, 2, 2, 2, G::VcaEnvelope),
    each(16, 4, 6, 4, G::AuxEnvelope),
    each(429, 4, 6, 4, G::AuxEnvelope),
    each(6, 2, 2, 8, G::VcaLevel),
    each(354, 1, 2, 1, G::VcaLevel),
    // Filters 1..3: cutoff, resonance, gain, type, model, keyboard choice; amounts; sequencer choice.
    each(40, 3, 3, 7, G::FilterKeys),
    each(409, 1, 3, 1, G::FilterKeys),
    each(453, 2, 3, 4, G::FilterKeys),
    each(43, 4, 3, 7, G::FilterMod),
    each(456, 1, 3, 4, G::FilterMod),
    each(455, 1, 3, 4, G::FilterSequencer),
    // Oscillators 1..9: width, tune, frequency, chord, range, sync, keyboard choice, interval mode.
    each(61, 4, 9, 11, G::Oscillator),
    each(391, 1, 9, 1, G::Oscillator),
    each(400, 1, 9, 1, G::Oscillator),
    each(496, 1, 9, 3, G::Oscillator),
    each(498, 1, 9, 3, G::Oscillator),
    each(65, 5, 9, 11, G::OscillatorFm),
    each(70, 2, 9, 11, G::OscillatorPwm),
    each(497, 1, 9, 3, G::OscillatorSequencer),
    one(160, 1, G::Glide),
    one(357, 1, G::Glide),
    one(382, 2, G::Glide),
    one(161, 2, G::BusRouting),
    // Filter bank: 14 gains, qualities 2..13, the two bus switches, qualities 1 and 14.
    one(163, 26, G::FilterBank),
    one(352, 2, G::FilterBank),
    one(524, 2, G::FilterBank),
    one(189, 1, G::FilterBankVolume),
    // Mixer channels 1..16: gain, AM gain, clip, invert; links from channel 2 on.
    each(190, 1, 16, 1, G::Mixer),
    each(206, 1, 16, 1, G::Mixer),
    each(541, 1, 16, 1, G::Mixer),
    each(557, 1, 16, 1, G::Mixer),
    each(526, 1, 15, 1, G::Mixer, 1),
    one(222, 2, G::Noise),
    each(224, 6, 2, 6, G::Lfo),
    each(385, 1, 2, 1, G::Lfo),
    one(236, 7, G::SequencerSettings),
    one(387, 2, G::SequencerSettings),
    one(718, 1, G::SequencerSettings),
    one(243, 1, G::PitchBend),
    one(244, 1, G::ModWheel),
    one(245, 4, G::Pads),
    // Sequencer steps 1..8: three row values, next step, then wait, tie and repeat
    // (every fourth id after 722 is a cable).
    each(249, 3, 8, 3, G::SequencerStep),
    each(360, 1, 8, 1, G::SequencerStep),
    each(722, 3, 8, 4, G::SequencerStep),
    one(273, 8, G::Delay),
    one(350, 2, G::Delay),
    one(384, 1, G::Delay),
    one(281, 5, G::Chorus),
    one(287, 1, G::Chorus),
    one(348, 1, G::Chorus),
    one(286, 1, G::ChorusDry),
    one(288, 6, G::Phaser),
    one(349, 1, G::Phaser),
    one(424, 1, G::EffectChoice),
    one(346, 2, G::ModEffectBuses),
    each(294, 2, 4, 2, G::Follower),
    each(758, 1, 4, 1, G::Follower),
    each(302, 2, 2, 2, G::SampleHold),
    each(379, 1, 2, 1, G::SampleHold),
    one(306, 4, G::RingMod),
    one(390, 1, G::RingMod),
    one(310, 5, G::BodeShifter),
    one(389, 1, G::BodeShifter),
    one(315, 1, G::VoiceDetune),
    one(381, 1, G::PlayMode),
    one(316, 2, G::FormantVowel),
    each(318, 3, 4, 3, G::FormantBand),
    each(330, 3, 4, 3, G::FormantBand),
    one(342, 2, G::Master),
    one(344, 2, G::BendRanges),
    one(356, 1, G::ReferenceTone),
    each(358, 1, 2, 1, G::SequencerButton),
    each(368, 1, 11, 1, G::SequencerButton, 2),
    each(468, 7, 4, 7, G::KeyFollower),
    each(696, 1, 3, 1, G::PresetSelector),
    one(707, 3, G::TriggerDelay),
    one(798, 1, G::VoiceCount),
    one(412, 12, G::StoredOnly),
    one(465, 3, G::StoredOnly),
    one(523, 1, G::StoredOnly),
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
