// Module settings commands: each copies its message cells into the settings block of the module
// kind and sends the kind's local code to the instance the command names. The settings blocks are
// shared by all instances of a kind, so cells written for one stay visible to the next command.
#include "engine/dispatch_commands.h"
#include "engine/synth_engine.h"

namespace ostinar::commands {

namespace {}  // namespace

// The route table passes index 0 to 7, and the index alone decides whether this is a VCA envelope.
// Every time and level is rewritten from the message before the send, because the block still
// holds whatever the last addressed envelope was given.
void envelope(SynthEngine& e, ModuleMessage& m, int32_t index) {
    EnvelopeSettings& s = e.envelopeSettings;
    s.attackTime = m.envAttackTime;
    s.slopeTime = m.envSlopeTime;
    s.decayTime = m.envDecayTime;
    s.releaseTime = m.envReleaseTime;
    s.slopeLevel = m.envSlopeLevel;
    s.sustainLevel = m.envSustainLevel;
    s.loop = m.envLoopSwitch;
    s.retrigger = m.envRetrigger;
    const bool vcaEnvelope = index < kVcaEnvelopeCount;
    // VCA envelopes get the constants 0, 1 and 0 here instead of message cells. Without them the
    // shared block would carry over the values of the last non-VCA envelope.
    s.unread1 = vcaEnvelope ? 0.0f : m.followerThreshold;
    s.unread2 = vcaEnvelope ? 1.0f : m.envSpare1;
    s.unread3 = vcaEnvelope ? 0.0f : m.envSpare2;
    s.mode = m.envMode;
    e.envelopes[index].handleMessage(s, kEnvelopeCodeSettings);
    // The VCA envelopes also carry their release hold; it belongs to the envelope named.
    if (vcaEnvelope) {
        // Goes out under a second local code, after the settings. A non-VCA envelope skips this,
        // so the block keeps the hold of the last VCA envelope addressed.
        s.releaseHold = m.selector;
        e.envelopes[index].handleMessage(s, kEnvelopeCodeReleaseHold);
    }
}

// The record's sequencerChoice is left alone on purpose: filterSequencer owns it, and its old
// value is needed to keep the sequencer's user count right.
void filterKeys(SynthEngine& e, ModuleMessage& m, int32_t filter) {
    // No module call: the render hands these cells to the filter per voice.
    FilterKeyRecord& k = e.filterKeys[filter];
    k.type = m.filterType;
    k.resonance = m.filterResonance;
    k.cutoff = m.filterCutoff;
    k.width = m.filterResonanceRaw;
    k.gainDb = m.filterGainDb;
    k.keyboardChoice = m.keyboardChoice;
}

void filterModulation(SynthEngine& e, ModuleMessage& m, int32_t filter) {
    FilterSettings& s = e.filterSettings;
    s.fmAmount1 = m.modAmount1;
    s.fmAmount2 = m.modAmount2;
    s.fmAmount3 = m.modAmount3;
    s.rmAmount = m.modAmount4;
    s.spareAmount = m.modAmount5;
    e.filters[filter].handleMessage(s, kFilterCodeAmounts);
}

// Hands over the stored choice by reference, so that the old value can be compared with the new
// one and then replaced.
void filterSequencer(SynthEngine& e, ModuleMessage& m, int32_t filter) {
    changeSequencerChoice(e, e.filterKeys[filter].sequencerChoice, m.sequencerChoice);
}

// Only a crossing between zero and non-zero changes the user count. For example 0 to 2 adds a
// user, 2 to 3 changes nothing, 3 to 0 removes the user, and a repeated value never counts twice.
void changeSequencerChoice(SynthEngine& e, int32_t& stored, int32_t value) {
    if (stored == 0 && value != 0)
        e.sequencer.addUser();
    else if (stored != 0 && value == 0)
        e.sequencer.removeUser();
    // Must come after both tests, which read the old choice. Storing a choice anywhere else
    // without this function would leave the user count out of step.
    stored = value;
}

// The block has one value cell for both the channel level and the AM amount; the local code sent
// with it tells the mixer which one is meant.
void mixerChannel(SynthEngine& e, ModuleMessage& m, int32_t) {
    MixerSettings& s = e.mixerSettings;
    s.channel = m.channelIndex;
    s.value = m.level;
    s.invert = m.selector;
    s.saturation = m.option;
    e.mixer.handleMessage(s, kMixerCodeChannel);
}

// Uses the same value cell as mixerChannel under another code. Invert and saturation stay as the
// last channel command left them.
void mixerLevel(SynthEngine& e, ModuleMessage& m, int32_t) {
    e.mixerSettings.channel = m.channelIndex;
    e.mixerSettings.value = m.level;
    e.mixer.handleMessage(e.mixerSettings, kMixerCodeAmAmount);
}

// Reads the option cell as the chain flag, where mixerChannel reads the same cell as saturation.
void mixerFlag(SynthEngine& e, ModuleMessage& m, int32_t) {
    e.mixerSettings.channel = m.channelIndex;
    e.mixerSettings.chain = m.option;
    e.mixer.handleMessage(e.mixerSettings, kMixerCodeChain);
}

void vcaAm(SynthEngine& e, ModuleMessage& m, int32_t vca) {
    e.vcaSettings.amAmount = m.modAmount1;
    e.vcas[vca].handleMessage(e.vcaSettings, kVcaCodeAmAmount);
}

// Level and saturation have separate local codes, so one command makes two calls to the same VCA.
void vcaLevel(SynthEngine& e, ModuleMessage& m, int32_t vca) {
    e.vcaSettings.levelDb = m.vcaLevel;
    e.vcas[vca].handleMessage(e.vcaSettings, kVcaCodeLevel);
    e.vcaSettings.saturation = m.option;
    e.vcas[vca].handleMessage(e.vcaSettings, kVcaCodeSaturation);
}

void filterBankBand(SynthEngine& e, ModuleMessage& m, int32_t bus) {
    FilterBankSettings& s = e.filterBankSettings;
    s.band = m.moduleIndex;
    s.gainDb = m.bandGainDb;
    s.quality = m.bandQ;
    e.filterBanks[bus].handleMessage(s, kFilterBankCodeBand);
    // The switch belongs to the whole bus, not to the band: whichever band command arrives last
    // decides whether the bank is on.
    e.filterBankOn[bus] = m.busSwitch;
}

void triggerDelay(SynthEngine& e, ModuleMessage& m, int32_t) {
    TriggerDelaySettings& s = e.triggerDelaySettings;
    s.time1 = m.trigDelayTime1;
    s.time2 = m.trigDelayTime2;
    s.mode = m.trigDelayMode;
    e.triggerDelay.handleMessage(s, kTriggerDelayCodeSettings);
}

void noise(SynthEngine& e, ModuleMessage& m, int32_t) {
    e.noiseSettings.lowPassFrequency = m.noiseLowPass;
    e.noiseSettings.highPassFrequency = m.noiseHighPass;
    e.noise.handleMessage(e.noiseSettings, kNoiseCodeFilters);
}

// Bus 0 comes from the Delay1 route and bus 1 from the Delay2 route, whose row starts at instance
// 1.
void delay(SynthEngine& e, ModuleMessage& m, int32_t bus) {
    DelaySettings& s = e.delaySettings;
    s.timeLeftMs = m.delayTime1;
    s.timeRightMs = m.delayTime2;
    s.feedbackLeftDb = m.delayLevel1;
    s.feedbackRightDb = m.delayLevel2;
    // Each side's cross feedback is the other side's cell.
    s.crossIntoLeftDb = m.delayCross2;
    s.crossIntoRightDb = m.delayCross1;
    s.beatMultiplierLeft = m.tempoRatio1;
    s.beatMultiplierRight = m.tempoRatio2;
    s.tempoSync = m.tempoSync;
    s.tempo = m.tempo;
    s.wetDb = m.wetDb;
    // The second delay has no dry control: it keeps the dry level the first one last set.
    if (bus == 0) s.dryDb = m.dryDb;
    e.delays[bus].handleMessage(s, kDelayCodeSettings);
    // The switch is an engine field outside the settings block, so a delay that is switched off
    // still receives its new settings.
    e.delayOn[bus] = m.busSwitch;
}

// Sets parameters without switching anything on: modEffectSwitch holds the on state per bus, and
// effectChoice holds the choice between chorus and phaser.
void chorus(SynthEngine& e, ModuleMessage& m, int32_t bus) {
    ChorusSettings& s = e.chorusSettings;
    s.taps = m.modFxStages;
    s.rate = m.modFxRate;
    s.depth = m.modFxDepth;
    s.spreadRate = m.modFxSpreadRate;
    s.spreadAmount = m.modFxStereo;
    // The same message cell is a delay in milliseconds here and a centre frequency in hertz in
    // phaser, so a message filled for one does not suit the other.
    s.delayMs = m.modFxCentre;
    s.wetDb = m.wetDb;
    s.dryDb = m.dryDb;
    e.choruses[bus].handleMessage(s, kChorusCodeSettings);
}

void phaser(SynthEngine& e, ModuleMessage& m, int32_t bus) {
    PhaserSettings& s = e.phaserSettings;
    s.stages = m.modFxStages;
    s.centreHz = m.modFxCentre;
    s.rate = m.modFxRate;
    s.depth = m.modFxDepth;
    // Feedback travels in the filter resonance cell; the modFx cells read here have none for it.
    s.feedback = m.filterResonance;
    s.stereo = m.modFxStereo;
    s.wetDb = m.wetDb;
    s.dryDb = m.dryDb;
    e.phasers[bus].handleMessage(s, kPhaserCodeSettings);
}

void lfo(SynthEngine& e, ModuleMessage& m, int32_t unit) {
    LfoSettings& s = e.lfoSettings;
    s.rate = m.rate;
    s.width = m.lfoWidth;
    s.delayTime = m.lfoDelay;
    s.fadeTime = m.lfoFade;
    s.fmAmount = m.modAmount1;
    s.pwmAmount = m.modAmount2;
    s.tempoSync = m.tempoSync;
    s.tempo = m.tempo;
    s.tempoRatio = m.tempoRatio1;
    e.lfos[unit].handleMessage(s, kLfoCodeSettings);
}

// The index cell means a step here, but the row commands put a row number in it, so it has to be
// set again before each use.
void sequencerStep(SynthEngine& e, ModuleMessage& m, int32_t) {
    SequencerSettings& s = e.sequencerSettings;
    s.index = m.seqIndex;
    s.value1 = m.seqValue1;
    s.value2 = m.seqValue2;
    s.value3 = m.seqValue3;
    s.length = m.seqWait;
    s.next = m.seqNext;
    s.tie = m.seqTie;
    s.repeat = m.seqRepeat;
    e.sequencer.handleMessage(s, kSequencerCodeStep);
}

// The block's unison flag is not touched here. playMode writes it, and it stays in the block
// passed along with these settings.
void sequencerSettings(SynthEngine& e, ModuleMessage& m, int32_t) {
    SequencerSettings& s = e.sequencerSettings;
    s.slew1 = m.seqSmoothing1;
    s.slew2 = m.seqSmoothing2;
    s.slew3 = m.seqSmoothing3;
    s.slew4 = m.seqSmoothing4;
    s.rate = m.rate;
    s.fmAmount = m.modAmount1;
    s.gateTime = m.seqSustain;
    s.rowMode = m.seqOutput4Type;
    s.tempoSync = m.tempoSync;
    s.tempo = m.tempo;
    s.tempoRatio = m.tempoRatio1;
    s.backAndForth = m.seqProgression;
    e.sequencer.handleMessage(s, kSequencerCodeSettings);
}

// Takes nothing from the message; the sequencer is handed the block as earlier commands left it.
void sequencerRun(SynthEngine& e, ModuleMessage&, int32_t) {
    e.sequencer.handleMessage(e.sequencerSettings, kSequencerCodeStart);
}

void sequencerStop(SynthEngine& e, ModuleMessage&, int32_t) {
    e.sequencer.handleMessage(e.sequencerSettings, kSequencerCodeStop);
}

// One index cell serves both calls, so it is filled, sent and filled again. With seqIndex 5 and
// channelIndex 2, the step code sees 5 and the row code sees 2; setting both first would lose the
// step.
void sequencerStepAndRow(SynthEngine& e, ModuleMessage& m, int32_t) {
    e.sequencerSettings.index = m.seqIndex;
    e.sequencer.handleMessage(e.sequencerSettings, kSequencerCodeGoToStep);
    e.sequencerSettings.index = m.channelIndex;
    e.sequencer.handleMessage(e.sequencerSettings, kSequencerCodeRow);
}

void sequencerRow(SynthEngine& e, ModuleMessage& m, int32_t) {
    // The row comes from seqIndex here, while sequencerStepAndRow takes it from channelIndex.
    e.sequencerSettings.index = m.seqIndex;
    e.sequencer.handleMessage(e.sequencerSettings, kSequencerCodeRow);
}

void envelopeFollower(SynthEngine& e, ModuleMessage& m, int32_t follower) {
    FollowerSettings& s = e.followerSettings;
    // The follower borrows the envelope attack cell for its time.
    s.time = m.envAttackTime;
    s.thresholdDb = m.followerThreshold;
    s.mode = m.selector;
    e.followers[follower].handleMessage(s, kFollowerCodeSettings);
}

void sampleHold(SynthEngine& e, ModuleMessage& m, int32_t unit) {
    SampleHoldSettings& s = e.sampleHoldSettings;
    s.rate = m.rate;
    s.triggerMode = m.option;
    s.glideTime = m.glideTime;
    s.fmAmount = m.modAmount1;
    e.sampleHolds[unit].handleMessage(s, kSampleHoldCodeSettings);
}

// Level, FM amount and depth amount share one value cell, told apart by local code. Each must be
// sent before the next overwrites it, and the depth amount is what remains in the block
// afterwards.
void ringMod(SynthEngine& e, ModuleMessage& m, int32_t) {
    RingModSettings& s = e.ringModSettings;
    s.frequency = m.rate;
    s.value = m.level;
    s.selector = m.selector;
    e.ringMod.handleMessage(s, kRingModCodeSettings);
    s.value = m.modAmount1;
    e.ringMod.handleMessage(s, kRingModCodeFmAmount);
    s.value = m.modAmount2;
    e.ringMod.handleMessage(s, kRingModCodeDepthAmount);
}

void formantBand(SynthEngine& e, ModuleMessage& m, int32_t) {
    FormantSettings& s = e.formantSettings;
    s.index = m.channelIndex;
    s.frequency = m.filterCutoff;
    s.gainDb = m.filterGainDb;
    s.q = m.filterResonance;
    e.formant.handleMessage(s, kFormantCodeBand);
    // The index set above still names the band, so these amounts go out with the same band number
    // as the frequency, gain and q.
    s.fmAmount = m.modAmount1;
    s.gmAmount = m.modAmount2;
    s.rmAmount = m.modAmount3;
    e.formant.handleMessage(s, kFormantCodeBandAmounts);
}

void formantVowel(SynthEngine& e, ModuleMessage& m, int32_t) {
    FormantSettings& s = e.formantSettings;
    // Amounts 1 to 3 are the per-band ones in formantBand; the vowel takes the fourth, so the two
    // commands read different amount cells.
    s.vowelModAmount = m.modAmount4;
    s.unread = m.selector;
    s.vowel = m.filterResonanceRaw;
    e.formant.handleMessage(s, kFormantCodeVowel);
}

void bodeShifter(SynthEngine& e, ModuleMessage& m, int32_t) {
    BodeShifterSettings& s = e.bodeShifterSettings;
    s.baseFrequency = m.rate;
    s.mix = m.level;
    s.range = m.range;
    e.bodeShifter.handleMessage(s, kBodeCodeSettings);
    // The amounts have cells of their own, so this second send leaves the frequency, mix and range
    // in the block unchanged.
    s.fmAmount1 = m.modAmount1;
    s.fmAmount2 = m.modAmount2;
    s.fmAmount3 = m.modAmount3;
    e.bodeShifter.handleMessage(s, kBodeCodeFmAmounts);
}

}  // namespace ostinar::commands
