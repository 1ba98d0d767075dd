#pragma once
// The command handlers behind SynthEngine::applyCommand. Each runs on the engine's owner and receives the
// instance its command addresses (0 for commands with one target). A handler writes engine fields or fills
// the settings block of a module kind and sends that kind's local code to the addressed instance.
#include <cstdint>

#include "engine/module_message.h"

namespace ostinar {

class SynthEngine;

namespace commands {

using Handler = void (*)(SynthEngine& e, ModuleMessage& m, int32_t instance);

// Voices, keyboard and engine-wide settings (dispatch.cpp).
void note(SynthEngine& e, ModuleMessage& m, int32_t);
void playMode(SynthEngine& e, ModuleMessage& m, int32_t);
void sampleRate(SynthEngine& e, ModuleMessage& m, int32_t);
void keyFollower(SynthEngine& e, ModuleMessage& m, int32_t follower);
void glide(SynthEngine& e, ModuleMessage& m, int32_t);
void modWheel(SynthEngine& e, ModuleMessage& m, int32_t);
void pads(SynthEngine& e, ModuleMessage& m, int32_t);
void releaseLimit(SynthEngine& e, ModuleMessage& m, int32_t);
void aftertouch(SynthEngine& e, ModuleMessage& m, int32_t);
void busGains(SynthEngine& e, ModuleMessage& m, int32_t side);
void voiceCount(SynthEngine& e, ModuleMessage& m, int32_t);
void externalTrigger(SynthEngine& e, ModuleMessage& m, int32_t trigger);
void referenceTone(SynthEngine& e, ModuleMessage& m, int32_t);
void hold(SynthEngine& e, ModuleMessage& m, int32_t);
void effectChoice(SynthEngine& e, ModuleMessage& m, int32_t);
void modEffectSwitch(SynthEngine& e, ModuleMessage& m, int32_t bus);
void master(SynthEngine& e, ModuleMessage& m, int32_t);

// Oscillators, pitch and voice spread (dispatch_oscillators.cpp).
void oscillator(SynthEngine& e, ModuleMessage& m, int32_t);
void oscillatorFm(SynthEngine& e, ModuleMessage& m, int32_t);
void oscillatorPwm(SynthEngine& e, ModuleMessage& m, int32_t);
void oscillatorSequencer(SynthEngine& e, ModuleMessage& m, int32_t);
void oscillatorCommon(SynthEngine& e, ModuleMessage& m, int32_t);
void bendRanges(SynthEngine& e, ModuleMessage& m, int32_t);
void pitchBend(SynthEngine& e, ModuleMessage& m, int32_t);
void voiceSpread(SynthEngine& e, ModuleMessage& m, int32_t);
void drift(SynthEngine& e, ModuleMessage& m, int32_t);

// Module settings (dispatch_modules.cpp).
void envelope(SynthEngine& e, ModuleMessage& m, int32_t envelope);
void filterKeys(SynthEngine& e, ModuleMessage& m, int32_t filter);
void filterModulation(SynthEngine& e, ModuleMessage& m, int32_t filter);
void filterSequencer(SynthEngine& e, ModuleMessage& m, int32_t filter);
void mixerChannel(SynthEngine& e, ModuleMessage& m, int32_t);
void mixerLevel(SynthEngine& e, ModuleMessage& m, int32_t);
void mixerFlag(SynthEngine& e, ModuleMessage& m, int32_t);
void vcaAm(SynthEngine& e, ModuleMessage& m, int32_t vca);
void vcaLevel(SynthEngine& e, ModuleMessage& m, int32_t vca);
void filterBankBand(SynthEngine& e, ModuleMessage& m, int32_t bus);
void triggerDelay(SynthEngine& e, ModuleMessage& m, int32_t);
void noise(SynthEngine& e, ModuleMessage& m, int32_t);
void delay(SynthEngine& e, ModuleMessage& m, int32_t bus);
void chorus(SynthEngine& e, ModuleMessage& m, int32_t bus);
void phaser(SynthEngine& e, ModuleMessage& m, int32_t bus);
void lfo(SynthEngine& e, ModuleMessage& m, int32_t lfo);
void sequencerStep(SynthEngine& e, ModuleMessage& m, int32_t);
void sequencerSettings(SynthEngine& e, ModuleMessage& m, int32_t);
void sequencerRun(SynthEngine& e, ModuleMessage& m, int32_t);
void sequencerStop(SynthEngine& e, ModuleMessage& m, int32_t);
void sequencerStepAndRow(SynthEngine& e, ModuleMessage& m, int32_t);
void sequencerRow(SynthEngine& e, ModuleMessage& m, int32_t);
void envelopeFollower(SynthEngine& e, ModuleMessage& m, int32_t follower);
void sampleHold(SynthEngine& e, ModuleMessage& m, int32_t unit);
void ringMod(SynthEngine& e, ModuleMessage& m, int32_t);
void formantBand(SynthEngine& e, ModuleMessage& m, int32_t);
void formantVowel(SynthEngine& e, ModuleMessage& m, int32_t);
void bodeShifter(SynthEngine& e, ModuleMessage& m, int32_t);

// A sequencer choice (oscillator or filter row) changed: a first choice adds the follower as a
// user of the sequencer, going back to none removes it.
void changeSequencerChoice(SynthEngine& e, int32_t& stored, int32_t value);

}  // namespace commands
}  // namespace ostinar
