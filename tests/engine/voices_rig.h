#pragma once
// A prepared engine with the VCA 1 envelope on the keyboard gate and its output taken, and VCA 1
// in use (the host input on its audio input), driven by commands through dispatch and rendered
// block by block through the host-facing pull.
#include <cstdint>
#include <vector>

#include "render_rig.h"
#include "support/engine_fixture.h"

namespace ostinar::test {

inline constexpr int32_t kKeyboardGateOut = 77;
inline constexpr int32_t kReleaseTriggerOut = 78;
inline constexpr int32_t kFollowTrigger1Out = 79;
inline constexpr int32_t kExternalTrigger1Out = 121;
inline constexpr int32_t kEnvelopeOut0 = 49;       // + envelope index
inline constexpr int32_t kEnvelopeTrigger0 = 136;  // + envelope index
inline constexpr int32_t kMixerIn1 = 100;

class VoiceRig {
public:
    explicit VoiceRig(float rate = 44100.0f) : fx_(rate), e(fx_.engine()) {
        patch(0, kKeyboardGateOut);
        shape(0, 1.0f, 1.0f, 1.0f, 2000.0f);
        fx_.connect(kOutExtLeft, kInVca1Audio);
    }

    // Envelope `env` triggered by `source` and its output taken, so it runs.
    void patch(int32_t env, int32_t source) {
        fx_.connect(source, kEnvelopeTrigger0 + env);
        fx_.connect(kEnvelopeOut0 + env, kMixerIn1 + env);
    }
    void shape(int32_t env, float attackMs, float decayMs, float sustain, float releaseMs, int32_t hold = 0) {
        ModuleMessage& m = fx_.message();
        m.envAttackTime = attackMs;
        m.envSlopeTime = 1.0f;
        m.envDecayTime = decayMs;
        m.envReleaseTime = releaseMs;
        m.envSlopeLevel = 1.0f;
        m.envSustainLevel = sustain;
        m.envLoopSwitch = 0;
        m.envRetrigger = 0;
        m.selector = hold;
        e.dispatchWhileStopped(m, static_cast<ModuleCode>(2 + env));
    }
    void command(ModuleCode code) { e.dispatchWhileStopped(fx_.message(), code); }
    void on(int32_t note, int32_t velocity = 100) { key(note, velocity, 3); }
    void off(int32_t note) { key(note, 0, 4); }
    void voices(int32_t n) {
        fx_.message().voiceCount = n;
        command(ModuleCode::VoiceCount);
    }
    void releaseLimit(int32_t n) {
        fx_.message().releaseVoiceLimit = n;
        command(ModuleCode::ReleaseLimit);
    }
    void playMode(int32_t mode) {
        fx_.message().playMode = mode;
        command(ModuleCode::PlayMode);
    }
    void hold(int32_t on) {
        fx_.message().selector = on;
        command(ModuleCode::Hold);
    }

    void block(int32_t count = 1) { fx_.renderBlocks(count); }

    // The block just computed by envelope `env` for voice v.
    std::vector<float> output(int32_t env, int32_t v) const {
        const float* d = e.envelopes[env].port(v).data;
        return {d, d + kBlockSize};
    }
    float last(int32_t env, int32_t v) const { return e.envelopes[env].port(v).data[kBlockSize - 1]; }
    // Runs `blocks` blocks and returns voice v's output of envelope `env` over them.
    std::vector<float> record(int32_t env, int32_t v, int32_t blocks) {
        std::vector<float> out;
        for (int32_t b = 0; b < blocks; ++b) {
            block();
            const auto x = output(env, v);
            out.insert(out.end(), x.begin(), x.end());
        }
        return out;
    }
    int32_t keyboardGate(int32_t v) const { return e.sources[kSourceKeyboardGate].gates[v].gate; }
    int32_t releaseGate(int32_t v) const { return e.sources[kSourceReleaseTrigger].gates[v].gate; }

    EngineFixture& fixture() { return fx_; }

private:
    void key(int32_t note, int32_t velocity, int32_t selector) {
        ModuleMessage& m = fx_.message();
        m.note = note;
        m.velocity = velocity;
        m.selector = selector;
        command(ModuleCode::Note);
    }

    EngineFixture fx_;

public:
    SynthEngine& e;
};

// First index at which x crosses `level` going in the direction given; -1 when it never does.
inline int64_t firstCrossing(const std::vector<float>& x, float level, bool rising) {
    for (std::size_t i = 0; i < x.size(); ++i)
        if (rising ? x[i] >= level : x[i] <= level) return static_cast<int64_t>(i);
    return -1;
}

}  // namespace ostinar::test
