// Commands of the VCAs and their buses, the mixer, the bus effects (filter bank,
// delay, chorus, phaser) and the global performance settings. Each builds the
// group's whole command from the stored values; callers hold the writers' order.

#include "plugin/apply/parameter_applier.h"
#include "plugin/apply/value_reading.h"
#include "plugin/params/curves.h"
#include "plugin/params/float_to_int.h"
#include "plugin/params/parameter_names.h"
#include "plugin/params/program_record.h"

namespace ostinar {

using namespace reading;

// The bank volume joins the level of each bus whose filter bank is on.
void ParameterApplier::sendVcaLevel(int vca) {
    const int n = vca + 1;
    float level = curveLevelDb(stored(param::VOLUME_VCA(n)));
    // Below one half the bank is on for that bus.
    if (stored(param::RES_VCA(n)) < 0.5f) level += curveLevelDb(stored(param::RES_VOLUME));
    message_.vcaLevel = level;
    message_.option = onBelowHalf(stored(param::CLIP_VCA(n)));
    send(nthModuleCode(ModuleCode::Vca1Level, vca));
}

void ParameterApplier::applyVcaLevel(int vca) {
    sendVcaLevel(vca);
    message_.modAmount1 = curveBipolarAmount(stored(param::AMOUNT_AM_VCA(vca + 1)));
    send(nthModuleCode(ModuleCode::Vca1Am, vca));
}

void ParameterApplier::applyBusRouting() {
    const float pan1 = stored(param::ROUTAGE_PAN_VCA1);
    const float pan2 = stored(param::ROUTAGE_PAN_VCA2);
    message_.bus1Gain = pan1;
    message_.bus2Gain = pan2;
    send(ModuleCode::BusGainsRight);  // right
    message_.bus1Gain = 1.0f - pan1;
    message_.bus2Gain = 1.0f - pan2;
    send(ModuleCode::BusGainsLeft);  // left
}

void ParameterApplier::applyMixer(int channel) {
    message_.channelIndex = channel;
    const int n = channel + 1;
    message_.level = curveLevelDb(stored(param::GAIN_SUPERMIXE(n)));
    message_.option = onBelowHalf(stored(param::CLIP_SUPERMIXE(n)));
    message_.selector = onBelowHalf(stored(param::INV_SUPERMIXE(n)));
    send(ModuleCode::MixerChannel);
    message_.level = curveBipolarAmount(stored(param::GAIN_AM_SUPERMIXE(n)));
    send(ModuleCode::MixerLevel);
    // The first channel has no link to a previous one.
    message_.option = channel == 0 ? 0 : onBelowHalf(stored(param::LINK_SUPERMIXE(n)));
    send(ModuleCode::MixerFlag);
}

void ParameterApplier::applyFilterBank() {
    for (int bus = 0; bus < 2; ++bus) {
        message_.busSwitch = onBelowHalf(stored(param::RES_VCA(bus + 1)));
        for (int band = 0; band < 14; ++band) {
            message_.moduleIndex = band;
            message_.bandQ = stored(param::RES_QUAL_BANDE(band + 1));
            message_.bandGainDb = curveGainDb(stored(param::RES_GAIN_BANDE(band + 1)));
            send(nthModuleCode(ModuleCode::FilterBank1Band, bus));
        }
    }
    sendVcaLevel(0);
    sendVcaLevel(1);
}

void ParameterApplier::applyFilterBankVolume() {
    for (int bus = 0; bus < 2; ++bus)
        if (stored(param::RES_VCA(bus + 1)) < 0.5f) sendVcaLevel(bus);
}

void ParameterApplier::applyDelay() {
    message_.delayTime1 = curveLongTime(stored(param::DELAI_FREQ0));
    message_.delayTime2 = curveLongTime(stored(param::DELAI_FREQ1));
    message_.delayLevel1 = curveLevelDb(stored(param::DELAI_LEVEL0));
    message_.delayLevel2 = curveLevelDb(stored(param::DELAI_LEVEL1));
    message_.delayCross1 = curveLevelDb(stored(param::DELAI_CROSS0));
    message_.delayCross2 = curveLevelDb(stored(param::DELAI_CROSS1));
    message_.wetDb = curveLevelDb(stored(param::DELAI_WET));
    message_.dryDb = curveLevelDb(stored(param::DELAI_DRY));
    if (writeTempoSync(param::DELAI_SYNC_TEMPO)) {
        message_.tempoRatio1 = saturatingToInt(curveTempoRatio(stored(param::DELAI_FREQ0)));
        message_.tempoRatio2 = saturatingToInt(curveTempoRatio(stored(param::DELAI_FREQ1)));
    }
    message_.busSwitch = onBelowHalf(stored(param::DELAI_VCA1));
    send(ModuleCode::Delay1);
    message_.busSwitch = onBelowHalf(stored(param::DELAI_VCA2));
    send(ModuleCode::Delay2);
}

// The dry level is shared: it goes to whichever of chorus and phaser is chosen.
void ParameterApplier::applyChorusDry() {
    if (stored(param::CHORUS_PHASER_SELECT) < 0.5f)
        applyChorusSettings();
    else
        applyPhaserSettings();
}

void ParameterApplier::applyEffectChoice() {
    message_.selector = onBelowHalf(stored(param::CHORUS_PHASER_SELECT));
    send(ModuleCode::EffectChoice);
}

void ParameterApplier::applyModEffectBuses() {
    message_.busSwitch = onBelowHalf(stored(param::CHORUS_VCA1));
    send(ModuleCode::ModEffect1);
    message_.busSwitch = onBelowHalf(stored(param::CHORUS_VCA2));
    send(ModuleCode::ModEffect2);
}

void ParameterApplier::applyGlide() {
    message_.glideEveryNote = onBelowHalf(stored(param::LEGATO));
    message_.legatoKeepsGate = onFromHalf(stored(param::RETRIGG));
    message_.busSwitch = onFromHalf(stored(param::PORTAMENTO_ON));
    message_.selector = 0;
    message_.glideTime = curveEnvelopeTime(stored(param::PORTAMENTO));
    send(ModuleCode::Glide);
}

void ParameterApplier::applyBendRanges() {
    message_.bendRangeOsc = unitRange(stored(param::COARSE_BENDER_OSC));
    message_.bendRangeFilter = 15.0f * stored(param::COARSE_BENDER_FILTRE) + 1.0f;
    send(ModuleCode::BendRanges);
}

void ParameterApplier::applyPitchBend() {
    message_.pitchBend = bipolar(stored(kPitchBendWheel));
    send(ModuleCode::PitchBend);
}

void ParameterApplier::applyModWheel() {
    message_.modWheel = stored(kModulationWheel);
    send(ModuleCode::ModWheel);
}

void ParameterApplier::applyPads() {
    message_.modAmount1 = stored(param::PAD1_X);
    message_.modAmount2 = stored(param::PAD1_Y);
    message_.modAmount3 = stored(param::PAD2_X);
    message_.modAmount4 = stored(param::PAD2_Y);
    send(ModuleCode::Pads);
}

// Mono gets the detune as oscillator drift and a fixed small voice spread;
// unison and poly get it as voice spread and a fixed small drift. The play mode
// thresholds are thirds in single precision.
void ParameterApplier::applyPlayModeAndDetune(bool sendPlayMode) {
    const float mode = stored(param::POLYPHONIE);
    const int position = (mode >= 1.0f / 3.0f ? 1 : 0) + (mode >= 2.0f / 3.0f ? 1 : 0);
    const float detune = stored(param::DETUNE_VOIES);
    const ModuleCode first = position == 0 ? ModuleCode::Drift : ModuleCode::VoiceSpread;
    const ModuleCode second = position == 0 ? ModuleCode::VoiceSpread : ModuleCode::Drift;
    message_.amount = detune;
    send(first);
    message_.amount = 0.1f;
    send(second);
    if (sendPlayMode) {
        message_.playMode = position;
        send(ModuleCode::PlayMode);
    }
}

// Fourteen steps: 1..12 voices, then 16 and 32. Values beyond either end take
// the nearest step, so the engine always gets 1..32 voices.
void ParameterApplier::applyVoiceCount() {
    int n = saturatingToInt(13.0f * stored(param::CHOIX_NBR_POLYPHONIE) + 0.5f);
    n = n < 0 ? 0 : (n > 13 ? 13 : n);
    message_.voiceCount = n < 12 ? n + 1 : (n == 12 ? 16 : 32);
    send(ModuleCode::VoiceCount);
}

void ParameterApplier::applyReferenceTone() {
    message_.selector = onBelowHalf(stored(kReferenceToneSwitch));
    send(ModuleCode::ReferenceTone);
}

void ParameterApplier::applyMaster() {
    message_.amount = curveFineTune(stored(param::TUNE_GENERAL));
    message_.level = curveGainDb(stored(param::VOLUME_GENERAL));
    send(ModuleCode::Master);
}

}  // namespace ostinar
