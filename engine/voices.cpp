// Notes, voices and gates: note commands in poly, mono and unison modes, the keyboard gate
// sources, glide and the four keyboard followers.
#include "engine/synth_engine.h"

namespace ostinar {

void SynthEngine::noteOnPoly(const ModuleMessage&) {}
void SynthEngine::noteOffPoly(const ModuleMessage&) {}
void SynthEngine::noteOnMono(const ModuleMessage&) {}
void SynthEngine::noteOffMono(const ModuleMessage&) {}
void SynthEngine::setGate(GateRecord*, int32_t, int32_t) {}
void SynthEngine::keyRangeTrigger(int32_t, int32_t, int32_t) {}
void SynthEngine::keyboardFollow(float, int32_t, int32_t) {}
float SynthEngine::followerFrequency(float base, int32_t, int32_t) const { return base; }
void SynthEngine::allNotesOff() {}
void SynthEngine::reset() {}
void SynthEngine::setVoiceCount(int32_t) {}
void SynthEngine::setHold(int32_t) {}
void SynthEngine::forgetAllNotes() {}
void SynthEngine::updateVoicesForBlock() {}
void SynthEngine::finishVoicesForBlock() {}

}  // namespace ostinar
