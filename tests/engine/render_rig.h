#pragma once
// Engine tests of the render path: a prepared engine driven through commands, with host input
// pushed and output pulled the way the plug-in's audio callback does it.
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "support/engine_fixture.h"

namespace ostinar::test {

inline constexpr int32_t kOutExtLeft = 136, kOutExtRight = 137, kOutBusLeft = 157, kOutEndTrigger1 = 134;
inline constexpr int32_t kOutEnvelope0 = 49;
inline constexpr int32_t kInVca1Audio = 132, kInVca2Audio = 133, kInVca1Am = 134;
inline constexpr int32_t kInEnvelope0 = 136, kInEnvelope2 = 138, kInOsc2Fm1 = 8;

// One host call: push `input` (both channels) then pull input.size() frames.
inline void hostCall(EngineFixture& rig, std::span<const float> left, std::span<const float> right) {
    rig->pushExternalInput(left.data(), right.data(), static_cast<int32_t>(left.size()));
    rig.pullFrames(static_cast<int32_t>(left.size()));
}

// One host call of one block, each channel's input held at a constant value.
inline void hostBlock(EngineFixture& rig, float left, float right = 0.0f) {
    const std::vector<float> l(kBlockSize, left), r(kBlockSize, right);
    hostCall(rig, l, r);
}

// Host calls of `hostBlock` frames over a whole input signal.
inline void hostRun(EngineFixture& rig, const std::vector<float>& input, int32_t hostBlock) {
    for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t>(hostBlock)) {
        const std::size_t n = std::min(input.size() - at, static_cast<std::size_t>(hostBlock));
        const std::span<const float> chunk(input.data() + at, n);
        hostCall(rig, chunk, chunk);
    }
}

inline std::vector<float> sine(double frequency, double amplitude, std::size_t frames, double rate) {
    std::vector<float> x(frames);
    for (std::size_t i = 0; i < frames; ++i)
        x[i] = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    return x;
}

inline std::span<const float> tail(const std::vector<float>& x, std::size_t frames) {
    return std::span<const float>(x).last(std::min(frames, x.size()));
}

// The VCA 1 envelope opened by the keyboard gate: instant attack, full sustain.
inline void openVca1Envelope(EngineFixture& rig, float releaseMs = 10.0f) {
    ModuleMessage& m = rig.message();
    m.envAttackTime = 0.0f;
    m.envSlopeTime = 0.0f;
    m.envDecayTime = 1.0f;
    m.envReleaseTime = releaseMs;
    m.envSlopeLevel = 1.0f;
    m.envSustainLevel = 1.0f;
    m.envLoopSwitch = 0;
    m.envRetrigger = 0;
    rig->dispatchWhileStopped(m, ModuleCode::EnvelopeVca1);
    rig.connect(77, kInEnvelope0);
}

inline void setVca1Level(EngineFixture& rig, float db, int32_t saturation = 0) {
    rig.message().vcaLevel = db;
    rig.message().option = saturation;
    rig->dispatchWhileStopped(rig.message(), ModuleCode::Vca1Level);
}

inline void note(EngineFixture& rig, int32_t n, bool on) {
    rig.message().note = n;
    rig.message().velocity = 100;
    rig.message().selector = on ? 3 : 4;
    rig->dispatchWhileStopped(rig.message(), ModuleCode::Note);
}

inline void referenceTone(EngineFixture& rig, bool on) {
    rig.message().selector = on ? 1 : 0;
    rig->dispatchWhileStopped(rig.message(), ModuleCode::ReferenceTone);
}

}  // namespace ostinar::test
