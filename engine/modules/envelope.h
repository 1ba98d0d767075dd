#pragma once
// Envelope generator: one envelope per voice slot, started and released by the gate record of the
// trigger source patched into its input. The engine owns eight: 0, 1 drive the VCAs, 2..7 are AUX.
// The module resolves each voice's trigger binding into a gate per block and hands it, with the
// output buffers (history in front of the block), to the stage machine in engine/dsp/envelope_core.
#include <cstdint>

#include "engine/dsp/envelope_core.h"
#include "engine/modules/module_jacks.h"

namespace ostinar {

// Engine-owned, shared by the eight envelopes.
struct EnvelopeSettings {
    int32_t voiceCount = 0;
    int32_t blockSize = 0;
    int32_t history = 0;
    float attackTime = 0;
    float slopeTime = 0;
    float decayTime = 0;
    float releaseTime = 0;
    float slopeLevel = 0;
    float sustainLevel = 0;
    int32_t loop = 0;
    int32_t voice = 0;
    int32_t retrigger = 0;
    int32_t envelopeKind = 0;  // 2: VCA envelope, 1: AUX envelope
    int32_t releaseHold = 0;
    // Filled by the dispatcher, not read by the envelope.
    float unread1 = 0;
    float unread2 = 0;
    float unread3 = 0;
    int32_t mode = 0;
};

class EnvelopeModule {
public:
    EnvelopeModule() = default;
    EnvelopeModule(const EnvelopeModule&) = delete;
    EnvelopeModule& operator=(const EnvelopeModule&) = delete;
    ~EnvelopeModule() { freeBuffers(); }

    static constexpr int32_t kOutputSelector = 80;
    static constexpr int32_t kOutputSelectorAlias = 81;
    static constexpr int32_t kInitCode = kEnvelopeCodeVoiceCount;

    int32_t init(const EnvelopeSettings& config, int32_t code, int32_t sampleRate);
    // Keeps every time in milliseconds: the coefficients are recomputed from the stored times.
    void setSampleRate(float sr);
    void freeBuffers();
    void process();
    // Local codes 52 (voice count), 53 (idle settings.voice, the slot itself even above the voice
    // count, its open gate taken as seen), 54 (shape), 55 (this envelope's release hold). Always 0.
    int32_t handleMessage(const EnvelopeSettings& s, int32_t localCode);

    // Idles one voice slot and takes the gate its trigger input shows now as already seen, so a
    // gate left open (the release trigger after all notes off) does not start it again.
    void silenceVoiceKeepingGate(int32_t voice);

    SignalPort* getOutput(int32_t selector, int32_t voice);
    void releaseOutput(int32_t selector, int32_t voice);
    void bindInput(const SignalPort* source, int32_t voice);
    void clearInput(int32_t voice);

    // Read-outs for the voice logic and the render.
    int32_t getStage(int32_t voice) const { return out_.active ? core_.stage(voice) : kStageIdle; }
    int32_t getAge(int32_t voice) const { return core_.age(voice); }
    int32_t getReleaseAge(int32_t voice) const { return core_.releaseAge(voice); }
    int32_t isActive() const { return out_.active; }
    int32_t connectionCount() const { return out_.connectionTotal; }
    int32_t voiceCount() const { return core_.voiceCount(); }
    int32_t envelopeKind() const { return core_.envelopeKind(); }
    int32_t releaseHold() const { return core_.releaseHold(); }
    float msSamples() const { return core_.msSamples(); }
    const SignalPort& port(int32_t voice) const { return out_.ports[0][voice]; }
    const SignalPort* input(int32_t voice) const { return in_.slots[0][voice]; }

private:
    // The gate a voice reads this block: its own binding's record, or, for an AUX envelope fed by
    // a shared source (transport, end of sound), the record bound at monoVoice_. Inline: the
    // render asks it of every voice of every envelope in each block.
    EnvelopeGateInput gateOf(int32_t voice) const {
        const SignalPort* p = in_.slots[0][voice];
        if (!p || p->kind != kPortTrigger) return {};
        if (core_.envelopeKind() == kEnvelopeKindAux && p->shared) {
            const SignalPort* mono = in_.slots[0][monoVoice_];
            if (mono && mono->kind == kPortTrigger) p = mono;
        }
        const GateRecord* r = p->gateRecord();
        if (!r) return {};
        return {1, r->gate, r->retrigger};
    }

    OutputBank<1> out_;
    InputBank<1> in_;
    EnvelopeCore core_;
    int32_t monoVoice_ = 0;
};

}  // namespace ostinar
