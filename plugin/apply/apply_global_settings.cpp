// Commands of the VCAs and their buses, the mixer, the bus effects (filter bank,
// delay, chorus, phaser) and the global performance settings. Each builds the
// group's whole command from the stored values; callers hold the command lock.

#include "plugin/apply/parameter_applier.h"
#include "plugin/apply/value_reading.h"
#include "plugin/params/curves.h"
#include "plugin/params/float_to_int.h"
#include "plugin/params/program_record.h"

namespace ostinar {

using namespace reading;

namespace {
constexpr ParameterId kBankVolume = 189;
constexpr ParameterId kBankSwitch[2] = {352, 353};  // below one half: bank on for that bus
}  // namespace

// The bank volume joins the level of each bus whose filter bank is on.
void ParameterApplier::sendVcaLevel(int vca) {
  float level = curveLevelDb(stored(vca == 0 ? 6 : 14));
  if (stored(kBankSwitch[vca]) < 0.5f) level += curveLevelDb(stored(kBankVolume));
  message_.vcaLevel = level;
  message_.option = onBelowHalf(stored(354 + vca));
  send(66 + vca);
}

void ParameterApplier::applyVcaLevel(int vca) {
  sendVcaLevel(vca);
  message_.modAmount1 = curveBipolarAmount(stored(vca == 0 ? 7 : 15));
  send(48 + vca);
}

void ParameterApplier::applyBusRouting() {
  const float pan1 = stored(161);
  const float pan2 = stored(162);
  message_.bus1Gain = pan1;
  message_.bus2Gain = pan2;
  send(61);  // right
  message_.bus1Gain = 1.0f - pan1;
  message_.bus2Gain = 1.0f - pan2;
  send(60);  // left
}

void ParameterApplier::applyMixer(int channel) {
  message_.channelIndex = channel;
  message_.level = curveLevelDb(stored(190 + channel));
  message_.option = onBelowHalf(stored(541 + channel));
  message_.selector = onBelowHalf(stored(557 + channel));
  send(21);
  message_.level = curveBipolarAmount(stored(206 + channel));
  send(22);
  // The first channel has no link to a previous one.
  message_.option = channel == 0 ? 0 : onBelowHalf(stored(525 + channel));
  send(23);
}

void ParameterApplier::applyFilterBank() {
  for (int bus = 0; bus < 2; ++bus) {
    message_.busSwitch = onBelowHalf(stored(kBankSwitch[bus]));
    for (int band = 0; band < 14; ++band) {
      const ParameterId quality = band == 0 ? 524 : (band == 13 ? 525 : 176 + band);
      message_.moduleIndex = band;
      message_.bandQ = stored(quality);
      message_.bandGainDb = curveGainDb(stored(163 + band));
      send(64 + bus);
    }
  }
  sendVcaLevel(0);
  sendVcaLevel(1);
}

void ParameterApplier::applyFilterBankVolume() {
  for (int bus = 0; bus < 2; ++bus)
    if (stored(kBankSwitch[bus]) < 0.5f) sendVcaLevel(bus);
}

void ParameterApplier::applyDelay() {
  message_.delayTime1 = curveLongTime(stored(273));
  message_.delayTime2 = curveLongTime(stored(274));
  message_.delayLevel1 = curveLevelDb(stored(275));
  message_.delayLevel2 = curveLevelDb(stored(276));
  message_.delayCross1 = curveLevelDb(stored(277));
  message_.delayCross2 = curveLevelDb(stored(278));
  message_.wetDb = curveLevelDb(stored(280));
  message_.dryDb = curveLevelDb(stored(279));
  if (writeTempoSync(384)) {
    message_.tempoRatio1 = saturatingToInt(curveTempoRatio(stored(273)));
    message_.tempoRatio2 = saturatingToInt(curveTempoRatio(stored(274)));
  }
  message_.busSwitch = onBelowHalf(stored(350));
  send(73);
  message_.busSwitch = onBelowHalf(stored(351));
  send(80);
}

// The dry level is shared: it goes to whichever of chorus and phaser is chosen.
void ParameterApplier::applyChorusDry() {
  if (stored(424) < 0.5f) applyChorusSettings();
  else applyPhaserSettings();
}

void ParameterApplier::applyEffectChoice() {
  message_.selector = onBelowHalf(stored(424));
  send(133);
}

void ParameterApplier::applyModEffectBuses() {
  message_.busSwitch = onBelowHalf(stored(346));
  send(134);
  message_.busSwitch = onBelowHalf(stored(347));
  send(135);
}

void ParameterApplier::applyGlide() {
  message_.glideEveryNote = onBelowHalf(stored(382));
  message_.legatoKeepsGate = onFromHalf(stored(383));
  message_.busSwitch = onFromHalf(stored(357));
  message_.selector = 0;
  message_.glideTime = curveEnvelopeTime(stored(160));
  send(31);
}

void ParameterApplier::applyBendRanges() {
  message_.bendRangeOsc = unitRange(stored(344));
  message_.bendRangeFilter = 15.0f * stored(345) + 1.0f;
  send(34);
}

void ParameterApplier::applyPitchBend() {
  message_.pitchBend = bipolar(stored(243));
  send(36);
}

void ParameterApplier::applyModWheel() {
  message_.modWheel = stored(244);
  send(37);
}

void ParameterApplier::applyPads() {
  message_.modAmount1 = stored(245);
  message_.modAmount2 = stored(246);
  message_.modAmount3 = stored(247);
  message_.modAmount4 = stored(248);
  send(38);
}

// Mono gets the detune as oscillator drift and a fixed small voice spread;
// unison and poly get it as voice spread and a fixed small drift. The play mode
// thresholds are thirds in single precision.
void ParameterApplier::applyPlayModeAndDetune(bool sendPlayMode) {
  const float mode = stored(381);
  const int position = (mode >= 1.0f / 3.0f ? 1 : 0) + (mode >= 2.0f / 3.0f ? 1 : 0);
  const float detune = stored(315);
  const int32_t first = position == 0 ? 128 : 121;
  const int32_t second = position == 0 ? 121 : 128;
  message_.amount = detune;
  send(first);
  message_.amount = 0.1f;
  send(second);
  if (sendPlayMode) {
    message_.playMode = position;
    send(24);
  }
}

// Fourteen steps: 1..12 voices, then 16 and 32. Values beyond either end take
// the nearest step, so the engine always gets 1..32 voices.
void ParameterApplier::applyVoiceCount() {
  int n = saturatingToInt(13.0f * stored(798) + 0.5f);
  n = n < 0 ? 0 : (n > 13 ? 13 : n);
  message_.voiceCount = n < 12 ? n + 1 : (n == 12 ? 16 : 32);
  send(101);
}

void ParameterApplier::applyReferenceTone() {
  message_.selector = onBelowHalf(stored(356));
  send(105);
}

void ParameterApplier::applyMaster() {
  message_.amount = curveFineTune(stored(343));
  message_.level = curveGainDb(stored(342));
  send(136);
}

}  // namespace ostinar
