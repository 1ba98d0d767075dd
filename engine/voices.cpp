// Notes, voices and gates: note commands in poly, mono and unison modes, the keyboard gate
// sources, hold, glide and the four keyboard followers.
//
// Keyboard events reach the patch only through gate records: the keyboard gate, the release
// trigger (the inverse of the keyboard: it opens when a key whose gate is on is let go) and the
// four follow triggers (open while a key inside the follower's range is down). Envelopes patched
// to those sources start and release from them in the next block.
//
// Poly: each note takes a slot (engine/dsp/voice_allocator: releasing voices by release age and
// same note, then free ones, then the oldest note). Mono and unison play on currentVoice (slot 0);
// unison copies its note to every other active slot. Keys held under mono go on a note stack so
// that letting go of the newest returns legato to the one below it.
#include <algorithm>

#include "engine/dsp/voice_allocator.h"
#include "engine/module_calls.h"
#include "engine/synth_engine.h"

namespace ostinar {

namespace {

constexpr EngineSourceId kFollowTriggers[kKeyFollowerCount] = {kSourceFollowTrigger1, kSourceFollowTrigger2,
                                                               kSourceFollowTrigger3, kSourceFollowTrigger4};
constexpr EngineSourceId kFollowSources[kKeyFollowerCount] = {kSourceKeyFollow1, kSourceKeyFollow2,
                                                              kSourceKeyFollow3, kSourceKeyFollow4};
// The trigger sources whose one-block flags the end of every block clears.
constexpr EngineSourceId kBlockTriggers[] = {
    kSourceKeyboardGate,     kSourceReleaseTrigger,  kSourceFollowTrigger1, kSourceFollowTrigger2,
    kSourceFollowTrigger3,   kSourceFollowTrigger4,  kSourceEndTrigger1,    kSourceEndTrigger2,
    kSourceExternalTrigger1, kSourceExternalTrigger2};
constexpr EngineSourceId kKeyboardTriggers[] = {kSourceKeyboardGate,   kSourceReleaseTrigger,
                                                kSourceFollowTrigger1, kSourceFollowTrigger2,
                                                kSourceFollowTrigger3, kSourceFollowTrigger4};

int32_t voiceBound(int32_t n) { return std::clamp(n, 1, kVoiceSlots); }

void fillBuffer(float* buffer, int32_t length, float value) {
    if (buffer) std::fill(buffer, buffer + length, value);
}

}  // namespace

// ---- Gates ----

void SynthEngine::setGate(GateRecord* records, int32_t on, int32_t voice) {
    if (!records || voice < 0 || voice >= kVoiceSlots) return;
    blockTriggersRaised = 1;
    if (on)
        gateOn(records, voice);
    else
        gateOff(records, voice, voiceBound(activeVoices));
}

void SynthEngine::keyRangeTrigger(int32_t note, int32_t voice, int32_t follower) {
    if (follower < 1 || follower > kKeyFollowerCount) return;
    const KeyboardFollower& f = keyFollowers[follower - 1];
    if (inTriggerRange(note, f.triggerLow, f.triggerHigh))
        setGate(sources[kFollowTriggers[follower - 1]].gates, 1, voice);
}

// Gates of a key going down on slot v: keyboard on, release trigger off, the follow triggers
// whose range holds the note, and the LFOs' note-on for that voice.
void SynthEngine::openKey(int32_t v) {
    setGate(sources[kSourceKeyboardGate].gates, 1, v);
    setGate(sources[kSourceReleaseTrigger].gates, 0, v);
    for (int32_t k = 1; k <= kKeyFollowerCount; ++k) keyRangeTrigger(voiceNote[v], v, k);
    lfoSettings.voice = v;
    sendTo(lfos, lfoSettings, kLfoCodeNoteOn);
}

// Gates of a key let go on slot v. The release trigger opens only for a key whose gate was on:
// a key already up is not let go again, so a stray note-off fires no second release.
void SynthEngine::closeKey(int32_t v, bool openRelease) {
    const bool wasDown = sources[kSourceKeyboardGate].gates[v].gate != 0;
    setGate(sources[kSourceKeyboardGate].gates, 0, v);
    if (openRelease && wasDown) setGate(sources[kSourceReleaseTrigger].gates, 1, v);
    for (EngineSourceId s : kFollowTriggers) setGate(sources[s].gates, 0, v);
}

void SynthEngine::fillVelocity(int32_t v, float value) {
    if (sources[kSourceVelocity].connected())
        fillBuffer(sources[kSourceVelocity].buffers[v], bufferLength, value);
}

float SynthEngine::velocityOf(int32_t velocity) const { return velocityTable[std::clamp(velocity, 0, 126)]; }

// ---- Poly ----

void SynthEngine::noteOnPoly(const ModuleMessage& m) {
    const int32_t n = voiceBound(activeVoices);
    int32_t keyboardGate[kVoiceSlots] = {}, stage1[kVoiceSlots] = {}, stage2[kVoiceSlots] = {};
    int32_t releaseAge[kVoiceSlots] = {}, noteAge[kVoiceSlots] = {};
    for (int32_t v = 0; v < n; ++v) {
        keyboardGate[v] = sources[kSourceKeyboardGate].gates[v].gate;
        stage1[v] = envelopes[0].getStage(v);
        stage2[v] = envelopes[1].getStage(v);
        releaseAge[v] = envelopes[0].getReleaseAge(v);
        noteAge[v] = envelopes[0].getAge(v);
    }
    PolyVoiceView view;
    view.keyboardGate = keyboardGate;
    view.voiceState = voiceState;
    view.vca1Stage = stage1;
    // A VCA is in use when a cable reaches its audio input; an envelope output cabled
    // elsewhere (a modulation) does not make its voice count as sounding.
    view.vca2Stage = vcas[1].isActive() ? stage2 : nullptr;
    view.releaseAge = releaseAge;
    view.noteAge = noteAge;
    view.voiceNote = voiceNote;
    view.activeVoices = n;
    view.releaseVoiceLimit = releaseVoiceLimit;
    const int32_t f = choosePolyVoice(view, m.note);

    voiceVelocity[f] = velocityOf(m.velocity);
    fillVelocity(f, voiceVelocity[f]);
    voiceNote[f] = clampNote(m.note);
    openKey(f);
    keyHeld[f] = 1;
    firstNote[currentVoice] = 1;
}

void SynthEngine::noteOffPoly(const ModuleMessage& m) {
    const int32_t note = clampNote(m.note);
    int32_t keyboardGate[kVoiceSlots];
    for (int32_t v = 0; v < kVoiceSlots; ++v) keyboardGate[v] = sources[kSourceKeyboardGate].gates[v].gate;
    // The release trigger opens only when the last key goes up.
    const bool lastKey = countGatedVoices(keyboardGate, voiceBound(activeVoices)) < 2;
    // Every slot on the note, whatever the voice count: a voice above a reduced count is still
    // let go by its own key.
    for (int32_t j = 0; j < kVoiceSlots; ++j) {
        if (voiceNote[j] != note) continue;
        keyHeld[j] = 0;
        if (hold) continue;
        closeKey(j, lastKey);
    }
}

// ---- Mono and unison ----

void SynthEngine::noteOnMono(const ModuleMessage& m) {
    const int32_t c = currentVoice;
    const int32_t n = voiceBound(activeVoices);
    const bool sounding = (vcas[0].isActive() && !isReleaseStage(envelopes[0].getStage(c))) ||
                          (vcas[1].isActive() && !isReleaseStage(envelopes[1].getStage(c)));
    const bool legato = sounding && sources[kSourceKeyboardGate].gates[c].gate != 0;
    NoteStack stack{stackNote, stackVelocity, stackDepth};
    if (legato) stack.push(voiceNote[c], voiceVelocity[c], hold != 0);

    voiceVelocity[c] = velocityOf(m.velocity);
    voiceNote[c] = clampNote(m.note);
    const auto followC = [&](int32_t i) {
        voiceVelocity[i] = voiceVelocity[c];
        voiceNote[i] = voiceNote[c];
    };

    if (legato) {
        if (unisonMode == 1)
            for (int32_t i = 1; i < n; ++i) followC(i);
        if (legatoKeepsGate == 0) {
            openKey(c);
            if (unisonMode == 1)
                for (int32_t i = 1; i < n; ++i) openKey(i);
        }
    } else {
        const auto fresh = [&](int32_t i) {
            if (!glideEveryNote) firstNote[i] = 1;  // the note jumps instead of gliding
            followC(i);
            openKey(i);
            keyHeld[i] = 1;
        };
        fresh(c);
        if (unisonMode == 1)
            for (int32_t i = 1; i < n; ++i) fresh(i);
    }

    fillVelocity(c, voiceVelocity[c]);
    if (unisonMode == 1)
        for (int32_t i = 1; i < n; ++i) fillVelocity(i, voiceVelocity[c]);
}

void SynthEngine::noteOffMono(const ModuleMessage& m) {
    const int32_t c = currentVoice;
    const int32_t n = voiceBound(activeVoices);
    const int32_t note = clampNote(m.note);
    NoteStack stack{stackNote, stackVelocity, stackDepth};

    if (sources[kSourceKeyboardGate].gates[c].gate == 0) {
        forgetAllNotes();
        return;
    }
    if (note != voiceNote[c]) {
        stack.forget(note);
        return;
    }
    // Empty entries are no held keys (the stack starts with two of them).
    stack.compact();
    if (stackDepth == 0) {
        const auto letGo = [&](int32_t i) {
            keyHeld[i] = 0;
            if (hold) return;
            closeKey(i, true);
            voiceNote[i] = kNoNote;
        };
        letGo(c);
        if (unisonMode == 1)
            for (int32_t i = 1; i < n; ++i) letGo(i);
        return;
    }
    int32_t back = kNoNote;
    float velocity = 0.0f;
    if (!stack.popToHeldNote(voiceNote[c], back, velocity)) return;
    // Back to the key still held, legato: the gate stays on.
    voiceVelocity[c] = velocity;
    voiceNote[c] = back;
    fillVelocity(c, velocity);
    if (unisonMode == 1) {
        for (int32_t i = 1; i < n; ++i) {
            voiceNote[i] = back;
            voiceVelocity[i] = velocity;
            fillVelocity(i, velocity);
        }
    }
}

// ---- Hold, play mode, all notes off, reset, voice count ----

void SynthEngine::setHold(int32_t on) {
    hold = on;
    if (on != 0) return;
    // Keys let go while the pedal was down close now; keys still down keep their gates.
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        if (keyHeld[v] == 0 && sources[kSourceKeyboardGate].gates[v].gate != 0) closeKey(v, true);
    }
}

void SynthEngine::forgetAllNotes() { forgetKeys(true); }

void SynthEngine::releaseEveryKey() {
    const bool poly = polyMode == 1;
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        keyHeld[v] = 0;
        if (hold) continue;
        closeKey(v, true);
        // As the key's own note-off: a mono voice forgets its note, a poly voice releases on it.
        if (!poly) voiceNote[v] = kNoNote;
    }
    NoteStack{stackNote, stackVelocity, stackDepth}.clear();
}

void SynthEngine::forgetKeys(bool openRelease) {
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        closeKey(v, openRelease);
        stackNote[v] = kNoNote;
        keyHeld[v] = 0;
        voiceNote[v] = kNoNote;
    }
    stackDepth = 0;
}

void SynthEngine::silenceAllNotes() {
    // Every key up without a release: no gate opens, and the one-block flags already raised by
    // earlier note commands are dropped, so nothing patched to the keyboard sources fires.
    forgetKeys(false);
    for (EngineSourceId s : kKeyboardTriggers) {
        for (GateRecord& r : sources[s].gates) r.retrigger = 0;
        sources[s].gates[0].anyRetrigger = 0;
    }
    resetVoices();
}

void SynthEngine::resetVoices() {
    resetting = 1;
    // Gates still open stay as they are, taken as already seen: a reset silences, it does not
    // restart what it silenced.
    for (int32_t v = 0; v < kVoiceSlots; ++v)
        for (auto& e : envelopes) e.silenceVoiceKeepingGate(v);
    for (auto& c : choruses) c.clear();
    for (auto& d : delays) d.clear();
    for (auto& p : phasers) p.reset();
    outFifo.clear();
    extFifo.clearSamples();
    resetting = 0;
}

void SynthEngine::setVoiceCount(int32_t n) {
    activeVoices = voiceBound(n);
    releaseVoiceLimit = activeVoices - 1;
    tellModulesVoiceCount(activeVoices);
}

// ---- Per block: glide, followers, trigger flags ----

void SynthEngine::keyboardFollow(float note, int32_t voice, int32_t follower) {
    if (follower < 1 || follower > kKeyFollowerCount || voice < 0 || voice >= kVoiceSlots) return;
    const int32_t k = follower - 1;
    const KeyboardFollower& f = keyFollowers[k];
    const FollowResult r = ostinar::keyboardFollow(note, f.threshold, f.pivot, f.slope);
    followValue[k][voice] = r.value;
    followIndex[k][voice] = r.index;
    EngineSource& src = sources[kFollowSources[k]];
    if (src.connected()) fillBuffer(src.buffers[voice], bufferLength, r.value);
}

float SynthEngine::followerRatio(int32_t follower, int32_t voice) const {
    if (follower < 1 || follower > kKeyFollowerCount || voice < 0 || voice >= kVoiceSlots || !semitoneTable)
        return 1.0f;
    const int32_t k = follower - 1;
    return ostinar::followerRatio(followIndex[k][voice], keyFollowers[k].steppedGlide != 0, semitoneTable);
}

void SynthEngine::updateVoiceControl(int32_t v) {
    if (v < 0 || v >= kVoiceSlots) return;
    glideStep(glidePosition[v], firstNote[v], voiceNote[v], glideRate, glideRateScale, glideOn != 0);
    for (int32_t k = 1; k <= kKeyFollowerCount; ++k) {
        float x;
        if (keyFollowers[k - 1].glideOn)
            x = glidePosition[v];
        else if (voiceNote[v] > 0)
            x = static_cast<float>(voiceNote[v]);
        else
            continue;
        keyboardFollow(x, v, k);
    }
}

void SynthEngine::updateVoicesForBlock() {
    for (int32_t v = 0; v < voiceBound(activeVoices); ++v) updateVoiceControl(v);
}

void SynthEngine::clearBlockTriggers() {
    const int32_t n = voiceBound(activeVoices);
    if (!blockTriggersRaised && n <= triggersClearBelow) return;
    blockTriggersRaised = 0;
    triggersClearBelow = n;
    for (EngineSourceId s : kBlockTriggers) {
        GateRecord* g = sources[s].gates;
        g[0].retrigger = 0;
        g[0].anyRetrigger = 0;
        for (int32_t v = 1; v < n; ++v) {
            g[v].retrigger = 0;
            g[v].released = 0;
        }
    }
}

}  // namespace ostinar
