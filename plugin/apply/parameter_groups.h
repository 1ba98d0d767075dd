#pragma once
// Which module command every stored id belongs to. Changing any id of a group
// re-sends the whole command of that group, built from the stored values of all
// its ids. The lookup is expanded at compile time from the range rows in
// parameter_groups.cpp; the build fails when a row overlaps another or an id is
// left without a group.

#include <cstdint>

#include "plugin/params/parameter_ids.h"

namespace ostinar {

enum class ParameterGroup : uint8_t {
    None,  // not a stored id
    StoredOnly,
    Cable,
    PresetSelector,   // index 0 bank, 1 sub-bank, 2 preset
    SequencerButton,  // index 0..12: ids 358, 359, 368..378
    VcaEnvelope,      // index: VCA 0, 1
    AuxEnvelope,      // index: AUX envelope 0..5
    VcaLevel,         // index: VCA 0, 1
    FilterKeys,       // index: filter 0..2
    FilterMod,
    FilterSequencer,
    Oscillator,  // index: oscillator 0..8
    OscillatorFm,
    OscillatorPwm,
    OscillatorSequencer,
    Glide,
    BusRouting,
    FilterBank,
    FilterBankVolume,
    Mixer,  // index: channel 0..15
    Noise,
    Lfo,  // index: LFO 0, 1
    SequencerSettings,
    PitchBend,
    ModWheel,
    Pads,
    SequencerStep,  // index: step 0..7
    Delay,
    Chorus,
    Phaser,
    ChorusDry,
    EffectChoice,
    ModEffectBuses,
    Follower,    // index: envelope follower 0..3
    SampleHold,  // index: 0, 1
    RingMod,
    BodeShifter,
    VoiceDetune,
    PlayMode,
    FormantVowel,
    FormantBand,  // index: band 0..3
    Master,
    BendRanges,
    ReferenceTone,
    KeyFollower,  // index: keyboard follower 0..3
    TriggerDelay,
    VoiceCount,
};

struct GroupRef {
    ParameterGroup group = ParameterGroup::None;
    uint8_t index = 0;  // the module within its kind, from 0
};

// The group of an id; None for ids outside 0..798.
GroupRef parameterGroup(ParameterId id) noexcept;

}  // namespace ostinar
