#pragma once
// Jack-side bookkeeping shared by the modules: output ports with their buffers, connection
// counts and the one-time flush when the last cable goes, and per-voice input slots.
//
// Every output port points `data` at readable samples: signal ports into their own buffer,
// trigger and cycle-position ports at the engine's silent block (their payload sits behind `aux`).
#include <cstdint>

#include "engine/dsp/block_history.h"
#include "engine/engine_alloc.h"
#include "engine/engine_constants.h"
#include "engine/ports.h"

namespace ostinar {

struct PortSpec {
    int32_t kind = kPortSignal;
    int32_t controlRate = 0;
    int32_t shared = 0;
};

template <int kOutputs>
struct OutputBank {
    SignalPort ports[kOutputs][kVoiceSlots];
    float* buffers[kOutputs][kVoiceSlots] = {};
    int64_t* positions[kOutputs][kVoiceSlots] = {};  // cycle-position ports only
    GateRecord gates[kOutputs][kVoiceSlots];         // trigger ports only
    int32_t counts[kOutputs][kVoiceSlots] = {};
    int32_t outputTotals[kOutputs] = {};  // counts summed over the voices
    int32_t history = 0;
    int32_t block = 0;
    int32_t connectionTotal = 0;
    int32_t active = 0;
    int32_t flushPending = 0;

    // Allocates and zeroes every buffer and sets every port up; 0 on success, 1 after freeing
    // everything when an allocation fails.
    int32_t allocate(const PortSpec (&specs)[kOutputs], int32_t historyLength, int32_t blockLength) {
        history = historyLength;
        block = blockLength;
        const auto length = static_cast<std::size_t>(history + block);
        bool failed = false;
        for (int o = 0; o < kOutputs; ++o) {
            for (int v = 0; v < kVoiceSlots; ++v) {
                SignalPort& p = ports[o][v];
                p.kind = specs[o].kind;
                p.controlRate = specs[o].controlRate;
                p.shared = specs[o].shared;
                p.historyLength = history;
                p.blockLength = block;
                gates[o][v] = GateRecord{};
                counts[o][v] = 0;
                p.data = silentSamples();
                p.aux = nullptr;
                if (p.kind == kPortTrigger) {
                    p.aux = &gates[o][v];
                } else if (p.kind == kPortCyclePosition) {
                    positions[o][v] = allocateInt64s(length);
                    if (!positions[o][v])
                        failed = true;
                    else
                        fillNoPosition(positions[o][v], length);
                    p.aux = positions[o][v] ? positions[o][v] + history : nullptr;
                } else {
                    buffers[o][v] = allocateFloats(length);
                    if (!buffers[o][v])
                        failed = true;
                    else
                        p.data = buffers[o][v] + history;
                }
            }
        }
        for (int32_t& t : outputTotals) t = 0;
        connectionTotal = 0;
        active = 0;
        flushPending = 0;
        if (failed) {
            free();
            return 1;
        }
        return 0;
    }

    void free() {
        for (int o = 0; o < kOutputs; ++o) {
            for (int v = 0; v < kVoiceSlots; ++v) {
                freeFloats(buffers[o][v]);
                freeInt64s(positions[o][v]);
                ports[o][v].data = silentSamples();
                if (ports[o][v].kind == kPortCyclePosition) ports[o][v].aux = nullptr;
            }
        }
    }

    float* samples(int o, int v) { return buffers[o][v] ? buffers[o][v] + history : nullptr; }

    // Moves the last `history` samples of the block in front of it and returns the block to write
    // next (null before allocation).
    float* nextBlock(int o, int v) {
        float* b = buffers[o][v];
        if (!b) return nullptr;
        keepBlockHistory(b, history, block);
        return b + history;
    }

    // Some voice slot takes output o.
    bool taken(int o) const { return outputTotals[o] > 0; }

    SignalPort* take(int o, int v) {
        ++counts[o][v];
        ++outputTotals[o];
        ++connectionTotal;
        active = 1;
        flushPending = 1;
        return &ports[o][v];
    }

    void drop(int o, int v) {
        if (counts[o][v] > 0) --counts[o][v], --outputTotals[o];
        if (connectionTotal > 0) --connectionTotal;
        if (connectionTotal <= 0) active = 0;
    }

    // Silences every output of voice v: buffers to zero, gates closed, no cycle position.
    void silenceVoice(int v) {
        const auto length = static_cast<std::size_t>(history + block);
        for (int o = 0; o < kOutputs; ++o) {
            if (buffers[o][v])
                for (std::size_t i = 0; i < length; ++i) buffers[o][v][i] = 0.0f;
            if (positions[o][v]) fillNoPosition(positions[o][v], length);
            gates[o][v] = GateRecord{};
        }
    }

    // The idle path of process: when no output is taken, silence everything once.
    // Returns true when the module has nothing to compute this block.
    bool idle() {
        if (active) return false;
        if (flushPending) {
            flushPending = 0;
            for (int v = 0; v < kVoiceSlots; ++v) silenceVoice(v);
        }
        return true;
    }

    // The per-voice walk of process: sounding voices run, and a voice that stopped sounding is
    // silenced once. `ran` marks the voices that computed; with no output taken every mark clears.
    template <class VoiceStates, class Run>
    void runSoundingVoices(const VoiceStates& voices, int32_t (&ran)[kVoiceSlots], Run&& run) {
        if (idle()) {
            for (int32_t& r : ran) r = 0;
            return;
        }
        for (int32_t v = 0; v < voices.voices; ++v) {
            if (voices.state[v] == kVoiceSounding) {
                run(v);
            } else if (ran[v]) {
                silenceVoice(v);
                ran[v] = 0;
            }
        }
    }

    static void fillNoPosition(int64_t* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) p[i] = kNoCyclePosition;
    }
};

// Per-voice input slots: null while unplugged.
template <int kInputs>
struct InputBank {
    const SignalPort* slots[kInputs][kVoiceSlots] = {};

    void bind(int slot, const SignalPort* port, int v) { slots[slot][v] = port; }
    void clear(int slot, int v) { slots[slot][v] = nullptr; }
    void clearAll() {
        for (auto& row : slots)
            for (auto& s : row) s = nullptr;
    }
    // The port a consumer reads for voice v: a shared source is read at voice 0.
    const SignalPort* source(int slot, int v) const {
        const SignalPort* p = slots[slot][v];
        if (p && p->shared && slots[slot][0]) return slots[slot][0];
        return p;
    }
};

// Per-voice state table common to the modules that track the engine's voice states.
struct VoiceStates {
    int32_t voices = 1;
    int32_t state[kVoiceSlots] = {};

    void reset(int32_t count) {
        setCount(count);
        for (auto& s : state) s = kVoiceFree;
    }
    void setCount(int32_t count) { voices = count < 1 ? 1 : (count > kVoiceSlots ? kVoiceSlots : count); }
    int32_t clampVoice(int32_t v) const { return v < 0 ? 0 : (v >= voices ? voices - 1 : v); }
    void set(int32_t v, int32_t s) { state[clampVoice(v)] = s; }
    // Over every slot, counted or not, so that the compiler runs it as a few vector compares.
    bool anySounding() const {
        int32_t any = 0;
        for (int32_t v = 0; v < kVoiceSlots; ++v)
            any |= static_cast<int32_t>(state[v] == kVoiceSounding) & static_cast<int32_t>(v < voices);
        return any != 0;
    }
};

}  // namespace ostinar

namespace ostinar {

// Position of a selector in a module's selector table, -1 when the module has no such jack.
template <int N>
constexpr int selectorIndex(const int32_t (&table)[N], int32_t selector) {
    for (int i = 0; i < N; ++i)
        if (table[i] == selector) return i;
    return -1;
}

// Voice count as the modules store it: at most 32, at least 1.
constexpr int32_t clampVoiceCount(int32_t n) { return n < 1 ? 1 : (n > kVoiceSlots ? kVoiceSlots : n); }

}  // namespace ostinar
