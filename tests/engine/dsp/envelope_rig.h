#pragma once
// Drives an EnvelopeCore the way the envelope module will: per-voice buffers
// with history in front of each 44-sample block, gate inputs switched like gate
// records (a gate-on while already on raises retrigger for one block) and the
// one-block retrigger flags cleared after every block, as the render does.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/dsp/envelope_core.h"

namespace ostinar::test {

// The envelopes' settings block as the dispatcher fills it, cell for cell; the
// kernel reads it by cell name.
struct EnvelopeCells {
    std::int32_t voiceCount = 0;
    std::int32_t blockSize = 0;
    std::int32_t history = 0;
    float attackTime = 0.0f;
    float slopeTime = 0.0f;
    float decayTime = 0.0f;
    float releaseTime = 0.0f;
    float slopeLevel = 1.0f;
    float sustainLevel = 1.0f;
    std::int32_t loop = 0;
    std::int32_t voice = 0;
    std::int32_t retrigger = 0;
    std::int32_t envelopeKind = 0;
    std::int32_t releaseHold = 0;
};

class EnvelopeRig {
public:
    static constexpr int kBlock = kBlockSize;
    static constexpr int kHistory = kHistoryLength;

    explicit EnvelopeRig(float sampleRate = 44100.0f, int voices = 8, std::int32_t kind = kEnvelopeKindVca)
        : sampleRate_(sampleRate) {
        EnvelopeCells s;
        s.voiceCount = voices;
        s.blockSize = kBlock;
        s.history = kHistory;
        s.envelopeKind = kind;
        env.init(s, 44100.0f);
        env.setSampleRate(sampleRate);
        for (int v = 0; v < kVoiceSlots; ++v) {
            buffers_[v].assign(kHistory + kBlock, 0.0f);
            pointers_[v] = buffers_[v].data();
        }
    }

    // Sends the settings command (and the release hold) as the dispatcher does.
    void configure(const EnvelopeCells& s) {
        env.handleMessage(s, kEnvelopeCodeSettings);
        env.handleMessage(s, kEnvelopeCodeReleaseHold);
    }

    static EnvelopeCells times(float attackMs, float decayMs, float sustain, float releaseMs) {
        EnvelopeCells s;
        s.attackTime = attackMs;
        s.decayTime = decayMs;
        s.sustainLevel = sustain;
        s.releaseTime = releaseMs;
        s.slopeLevel = 1.0f;
        return s;
    }

    void gateOn(int v) {
        gates_[v].bound = 1;
        gates_[v].retrigger = gates_[v].gate != 0 ? 1 : 0;
        gates_[v].gate = 1;
    }
    void gateOff(int v) {
        gates_[v].bound = 1;
        gates_[v].gate = 0;
        gates_[v].retrigger = 0;
    }
    void unbind(int v) { gates_[v] = EnvelopeGateInput{}; }
    EnvelopeGateInput& gate(int v) { return gates_[v]; }

    // Renders one block; returns voice v's block.
    const float* block(int v = 0) {
        env.process(gates_.data(), pointers_.data());
        for (auto& g : gates_) g.retrigger = 0;
        return data(v);
    }

    // Renders `blocks` blocks and returns voice v's samples one after another.
    std::vector<float> run(int blocks, int v = 0) {
        std::vector<float> out;
        out.reserve(static_cast<std::size_t>(blocks) * kBlock);
        for (int b = 0; b < blocks; ++b) {
            const float* p = block(v);
            out.insert(out.end(), p, p + kBlock);
        }
        return out;
    }

    int blocksFor(float ms) const { return static_cast<int>(ms * 0.001f * sampleRate_ / kBlock) + 1; }

    const float* data(int v) const { return buffers_[v].data() + kHistory; }
    const std::vector<float>& buffer(int v) const { return buffers_[v]; }
    float* const* pointers() const { return pointers_.data(); }
    float sampleRate() const { return sampleRate_; }

    EnvelopeCore env;

private:
    float sampleRate_;
    std::array<std::vector<float>, kVoiceSlots> buffers_;
    std::array<float*, kVoiceSlots> pointers_{};
    std::array<EnvelopeGateInput, kVoiceSlots> gates_{};
};

// First index at or after `from` whose sample is >= level (-1 when none).
inline int firstAtOrAbove(const std::vector<float>& x, float level, int from = 0) {
    for (int i = from; i < static_cast<int>(x.size()); ++i)
        if (x[i] >= level) return i;
    return -1;
}
// First index at or after `from` whose sample is <= level (-1 when none).
inline int firstAtOrBelow(const std::vector<float>& x, float level, int from = 0) {
    for (int i = from; i < static_cast<int>(x.size()); ++i)
        if (x[i] <= level) return i;
    return -1;
}

}  // namespace ostinar::test
