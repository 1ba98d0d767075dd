/*
 * Defines a flat record that carries the arguments of an engine command, together with the numbers
 * that say which command is meant. A sender writes the code into the selector cell and the
 * arguments into the cells that code uses. The selector is a plain integer while the codes are a
 * scoped enum, so a cast is needed between them. Units that exist several times mostly have
 * consecutive codes, which nthModuleCode steps through by index, and two constants give the ends
 * of the code range.
 */
#pragma once
// The command record and command selectors through which the plug-in drives the engine.
// The plug-in owns one message, zeroes it once and fills only the cells a command needs before each
// dispatch; every other cell keeps the value of an earlier command.
#include <cstdint>

namespace ostinar {

// Every cell has its own zero initialiser, so a default-constructed record is fully defined, and a
// new cell needs one too. Zero does not mean unset: a reader cannot tell a cell nobody filled from
// one deliberately set to 0. The record holds only plain numbers, so a copy shares nothing with
// the original.
struct ModuleMessage {
    float sampleRate = 0;
    // Also read by SynthEngine::prepare, which takes this cell and no other from the record it is
    // given.
    int32_t channels = 0;
    int32_t releaseVoiceLimit = 0;
    int32_t voiceCount = 0;
    // Holds a ModuleCode value as an integer, so it can also carry numbers that name no command.
    int32_t selector = 0;
    int32_t note = 0;
    int32_t velocity = 0;
    float envAttackTime = 0;
    float envSlopeTime = 0;
    float envDecayTime = 0;
    float envReleaseTime = 0;
    float followerThreshold = 0;
    float envSpare1 = 0;
    float envSlopeLevel = 0;
    float envSustainLevel = 0;
    float envSpare2 = 0;
    float vcaLevel = 0;
    int32_t envMode = 0;
    int32_t envLoopSwitch = 0;
    int32_t envRetrigger = 0;
    int32_t moduleIndex = 0;
    int32_t range = 0;
    int32_t keyboardChoice = 0;
    int32_t sequencerChoice = 0;
    int32_t keyboardFollowOn = 0;
    float oscWidth = 0;
    float amount = 0;
    int32_t oscIntervalSteps = 0;
    float oscFrequency = 0;
    float oscChord = 0;
    int32_t oscSync = 0;
    int32_t playMode = 0;
    int32_t glideEveryNote = 0;
    int32_t legatoKeepsGate = 0;
    int32_t filterType = 0;
    float filterResonance = 0;
    float filterCutoff = 0;
    float filterResonanceRaw = 0;
    float filterGainDb = 0;
    int32_t followThreshold = 0;
    int32_t followPivot = 0;
    float followSlope = 0;
    int32_t followTriggerLow = 0;
    int32_t followTriggerHigh = 0;
    int32_t followGlide = 0;
    int32_t followBend = 0;
    float bendRangeOsc = 0;
    float bendRangeFilter = 0;
    float pitchBend = 0;
    float modWheel = 0;
    float aftertouch = 0;
    float glideTime = 0;
    float bandGainDb = 0;
    float bandQ = 0;
    int32_t busSwitch = 0;
    int32_t channelIndex = 0;
    float level = 0;
    int32_t option = 0;
    float bus1Gain = 0;
    float bus2Gain = 0;
    float modAmount1 = 0;
    float modAmount2 = 0;
    float modAmount3 = 0;
    float modAmount4 = 0;
    float modAmount5 = 0;
    float trigDelayTime1 = 0;
    float trigDelayTime2 = 0;
    int32_t trigDelayMode = 0;
    float noiseLowPass = 0;
    float noiseHighPass = 0;
    float delayTime1 = 0;
    float delayTime2 = 0;
    float delayLevel1 = 0;
    float delayLevel2 = 0;
    float delayCross1 = 0;
    float delayCross2 = 0;
    int32_t tempoSync = 0;
    float tempo = 0;
    int32_t tempoRatio1 = 0;
    int32_t tempoRatio2 = 0;
    float wetDb = 0;
    float dryDb = 0;
    int32_t modFxStages = 0;
    float modFxDepth = 0;
    float modFxCentre = 0;
    float modFxRate = 0;
    float modFxSpreadRate = 0;
    float modFxStereo = 0;
    float rate = 0;
    float lfoWidth = 0;
    float lfoDelay = 0;
    float lfoFade = 0;
    int32_t seqIndex = 0;
    float seqValue1 = 0;
    float seqValue2 = 0;
    float seqValue3 = 0;
    int32_t seqWait = 0;
    int32_t seqNext = 0;
    int32_t seqTie = 0;
    int32_t seqRepeat = 0;
    int32_t seqProgression = 0;
    float seqSmoothing1 = 0;
    float seqSmoothing2 = 0;
    float seqSmoothing3 = 0;
    float seqSmoothing4 = 0;
    float seqSustain = 0;
    int32_t seqOutput4Type = 0;
    int32_t oscCommon = 0;
};

// Command selectors. Codes not named here, and every value outside 1..137, do nothing.
enum class ModuleCode : int32_t {
    Note = 1,
    EnvelopeVca1 = 2,
    EnvelopeVca2 = 3,
    // Codes 4 to 9 must stay consecutive and in unit order, because stepping by index relies on
    // it: index 5 from here is 9, EnvelopeAux6.
    EnvelopeAux1 = 4,
    EnvelopeAux2 = 5,
    EnvelopeAux3 = 6,
    EnvelopeAux4 = 7,
    EnvelopeAux5 = 8,
    EnvelopeAux6 = 9,
    Oscillator = 16,
    // The per-filter commands come in runs of four, here 17 to 20, then 42 to 45 and 96 to 99, so
    // one zero-based filter index works as the offset in each run.
    FilterKeys1 = 17,
    FilterKeys2 = 18,
    FilterKeys3 = 19,
    FilterKeys4 = 20,
    MixerChannel = 21,
    MixerLevel = 22,
    MixerFlag = 23,
    PlayMode = 24,
    SampleRate = 26,
    KeyFollower1 = 27,
    KeyFollower2 = 28,
    KeyFollower3 = 29,
    KeyFollower4 = 30,
    Glide = 31,
    BendRanges = 34,
    PitchBend = 36,
    ModWheel = 37,
    Pads = 38,
    ReleaseLimit = 39,
    Aftertouch = 41,
    FilterMod1 = 42,
    FilterMod2 = 43,
    FilterMod3 = 44,
    FilterMod4 = 45,
    OscillatorFm = 46,
    OscillatorPwm = 47,
    Vca1Am = 48,
    Vca2Am = 49,
    BusGainsLeft = 60,
    BusGainsRight = 61,
    FilterBank1Band = 64,
    FilterBank2Band = 65,
    Vca1Level = 66,
    Vca2Level = 67,
    TriggerDelay = 68,
    Noise = 70,
    // The two delays are not neighbours: one step from 73 gives 74, which has no name here, so
    // Delay2 has to be named directly.
    Delay1 = 73,
    Delay2 = 80,
    Chorus1 = 81,
    Chorus2 = 82,
    Lfo1 = 83,
    Lfo2 = 84,
    SequencerStep = 85,
    SequencerSettings = 86,
    SequencerRun = 87,
    SequencerStop = 88,
    SequencerStepAndRow = 89,
    SequencerRow = 90,
    FilterSequencer1 = 96,
    FilterSequencer2 = 97,
    FilterSequencer3 = 98,
    FilterSequencer4 = 99,
    OscillatorSequencer = 100,
    VoiceCount = 101,
    OscillatorCommon = 102,
    ExternalTrigger1 = 103,
    ExternalTrigger2 = 104,
    ReferenceTone = 105,
    Hold = 112,
    Follower1 = 114,
    Follower2 = 115,
    Follower3 = 116,
    Follower4 = 117,
    SampleHold1 = 118,
    SampleHold2 = 119,
    RingMod = 120,
    VoiceSpread = 121,
    Drift = 128,
    FormantBand = 129,
    BodeShifter = 130,
    Phaser1 = 131,
    Phaser2 = 132,
    EffectChoice = 133,
    ModEffect1 = 134,
    ModEffect2 = 135,
    Master = 136,
    FormantVowel = 137,
};

// The code `index` places after `first`, for a run of codes of numbered units (EnvelopeAux1..6).
constexpr ModuleCode nthModuleCode(ModuleCode first, int32_t index) {
    // No range check is made. An index past the end of a run gives a different command: index 12
    // from EnvelopeAux1 is 16, Oscillator.
    return static_cast<ModuleCode>(static_cast<int32_t>(first) + index);
}

inline constexpr int32_t kFirstModuleCode = 1;
// Equal to FormantVowel, but nothing links the two, so a code added above 137 means changing this
// value by hand.
inline constexpr int32_t kLastModuleCode = 137;

}  // namespace ostinar
