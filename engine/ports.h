#pragma once
// The records that travel along patch cables, and the jack contract every module with jacks keeps.
//
// Jack contract (modules with jacks offer these four operations; the router calls them with a
// module-specific selector):
//   SignalPort* getOutput(int32_t selector, int32_t voice)
//       returns the port of that output and voice slot, counts one more connection and marks the
//       module active: it produces its outputs from the next block on. Never returns null for a
//       selector the router uses.
//   void releaseOutput(int32_t selector, int32_t voice)
//       drops one connection count (never below 0); when the module's count reaches 0 it becomes
//       inactive and silences its outputs once (its next process call flushes, then does nothing).
//   void bindInput(int32_t selector, const SignalPort* port, int32_t voice)
//       stores the port in that input slot for that voice (some modules have further binders for
//       other kinds of input, e.g. bindAudioInput, bindModInput, bindCvInput, bindDirectInput).
//   void clearInput(int32_t selector, int32_t voice)
//       sets that input slot of that voice to null.
//
// Reading a bound port: when its `shared` flag is 1 the consumer reads the port bound at voice 0
// for every voice; when `controlRate` is 1 it may read only the first sample of the block.
// Every port, whatever its kind, points `data` at readable samples (at worst a zeroed block that
// nobody writes), so any patch a preset can hold is safe to render.
#include <cstdint>

#include "engine/dsp/range_table.h"
#include "engine/engine_constants.h"

namespace ostinar {

enum PortKind : int32_t {
    kPortSignal = 0,
    kPortCyclePosition = 1,  // aux: int64 cycle positions (ticks) of an oscillator, for sync inputs
    kPortTrigger = 2,        // aux: the GateRecord of that voice slot
};

// The state behind a trigger port, one per voice slot.
struct GateRecord {
    int32_t gate = 0;       // 1 while the gate of this voice slot is on
    int32_t anyGate = 0;    // voice slot 0's record only: 1 while some voice's gate is on
    int32_t retrigger = 0;  // 1 for the block in which the gate went on while on or released
    int32_t reserved = 0;
    int32_t anyRetrigger = 0;  // voice slot 0's record only
    int32_t released = 0;      // set when the gate goes off
};

// Gate on/off for voice slot `voice` of a source whose records for all 32 slots are contiguous;
// records[0] carries the any-voice flags.
inline void gateOn(GateRecord* records, int32_t voice) {
    GateRecord& r = records[voice];
    r.retrigger = (r.gate == 1 || r.released == 1) ? 1 : 0;
    r.gate = 1;
    if (records[0].anyGate == 1) records[0].anyRetrigger = 1;
    records[0].anyGate = 1;
}

inline void gateOff(GateRecord* records, int32_t voice, int32_t activeVoices) {
    GateRecord& r = records[voice];
    r.gate = 0;
    r.retrigger = 0;
    r.released = 1;
    for (int32_t v = 0; v < activeVoices && v < kVoiceSlots; ++v) {
        if (records[v].gate) return;
    }
    records[0].anyGate = 0;
    records[0].anyRetrigger = 0;
}

// One produced signal of one voice. The producer owns the buffer behind `data`; the buffer holds
// `historyLength` samples of the previous block in front of `data`.
struct SignalPort {
    int32_t controlRate = 0;  // 1: consumers that honour it read only the block's first sample
    int32_t shared = 0;       // 1: one port serves every voice; read the port bound at voice 0
    const float* data = nullptr;
    int32_t historyLength = 0;
    int32_t blockLength = 0;
    void* aux = nullptr;  // GateRecord* on trigger ports, int64 positions on cycle ports
    int32_t kind = kPortSignal;
    float param1 = 44100.0f;  // producer-defined; oscillator cycle ports: frequency in Hz
    float param2 = 10.0f;     // producer-defined; oscillator cycle ports: period in seconds

    const GateRecord* gateRecord() const {
        return kind == kPortTrigger ? static_cast<const GateRecord*>(aux) : nullptr;
    }
    // Cycle-position ports: the oscillator's position in its cycle per sample, in ticks, with
    // `historyLength` entries of the previous block in front. kNoCyclePosition marks "none"; a sync
    // input overwrites each event it consumes with it, so later slaves of the same master miss it.
    int64_t* cyclePositions() const {
        return kind == kPortCyclePosition ? static_cast<int64_t*>(aux) : nullptr;
    }
};

inline constexpr int64_t kNoCyclePosition = -300000;

// A zeroed, never-written block with ample history in front of it: the sample data of ports that
// carry no samples of their own (trigger and cycle-position ports), so reading them as samples is
// harmless.
inline constexpr int32_t kSilentHistory = 256;
inline constexpr int32_t kSilentLength = 512;
const float* silentSamples();

// Outputs that belong to no module. A per-voice source serves a port per voice slot; a shared one
// serves port 0 to every voice. Trigger sources keep a gate record per voice slot behind `aux`.
struct EngineSource {
    SignalPort ports[kVoiceSlots];
    float* buffers[kVoiceSlots] = {};
    GateRecord gates[kVoiceSlots];
    int32_t connections = 0;  // voice bindings currently reading the source
    int32_t perVoice = 0;     // 0: ports[0] is the only port

    bool connected() const { return connections > 0; }
};

// Engine sources in the engine's declaration order.
enum EngineSourceId : int32_t {
    kSourceKeyFollow1 = 0,
    kSourceKeyFollow2,
    kSourceKeyFollow3,
    kSourceKeyFollow4,
    kSourceVelocity,
    kSourceAftertouch,
    kSourceModWheel,
    kSourceExternalLeft,
    kSourceExternalRight,
    kSourceBusLeft,
    kSourceBusRight,
    kSourcePad1X,
    kSourcePad1Y,
    kSourcePad2X,
    kSourcePad2Y,
    kSourceKeyboardGate,
    kSourceReleaseTrigger,
    kSourceFollowTrigger1,
    kSourceFollowTrigger2,
    kSourceFollowTrigger3,
    kSourceFollowTrigger4,
    kSourceExternalTrigger1,
    kSourceExternalTrigger2,
    kSourceEndTrigger1,
    kSourceEndTrigger2,
    kEngineSourceCount
};

}  // namespace ostinar
