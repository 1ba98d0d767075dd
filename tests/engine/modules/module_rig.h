#pragma once
// Module tests through the real render: host audio arrives on the external inputs, the module
// under test sits between them and VCA 1, one note held from the moment VCA 1 is patched (voice 0)
// opens VCA 1's envelope, and the output is pulled the way the plug-in's audio callback pulls it.
#include <vector>

#include "../render_rig.h"

namespace ostinar::test {

inline constexpr int32_t kOutModWheel = 83;
inline constexpr int32_t kOutKeyboardGate = 77;

struct ModuleRig {
    EngineFixture rig;
    double rate;

    explicit ModuleRig(double sampleRate) : rig(static_cast<float>(sampleRate)), rate(sampleRate) {
        openVca1Envelope(rig);
        setVca1Level(rig, 0.0f);
    }

    ModuleMessage& message() { return rig.message(); }
    SynthEngine& engine() { return rig.engine(); }
    void dispatch(ModuleCode code) { rig->dispatchWhileStopped(rig.message(), code); }
    // Patches `out` into VCA 1 and plays the note that keeps its envelope open.
    void toVca1(int32_t out) {
        rig.connect(out, kInVca1Audio);
        note(rig, 60, true);
    }

    // Host calls of 128 frames over the two signals (the shorter one is padded with silence).
    void run(const std::vector<float>& left, const std::vector<float>& right) {
        const std::size_t n = std::max(left.size(), right.size());
        std::vector<float> l(left), r(right);
        l.resize(n, 0.0f);
        r.resize(n, 0.0f);
        for (std::size_t at = 0; at < n; at += 128) {
            const std::size_t k = std::min<std::size_t>(128, n - at);
            hostCall(rig, std::span<const float>(l.data() + at, k), std::span<const float>(r.data() + at, k));
        }
    }
    void run(const std::vector<float>& both) { run(both, both); }

    // The last second of the left output scaled back by voice 0's share of bus 1: the signal VCA 1
    // took in (its DC blocker aside). One second holds whole periods of every integer frequency,
    // so Goertzel measurements on it do not leak.
    std::vector<float> lastSecond() const {
        const auto t = tail(rig.left(), static_cast<std::size_t>(rate));
        std::vector<float> x(t.begin(), t.end());
        const float share = const_cast<EngineFixture&>(rig)->voiceBus1Gain[0];
        for (float& v : x) v /= share;
        return x;
    }
    double amplitude(const std::vector<float>& x, double hz) const { return goertzelAmplitude(x, hz, rate); }
};

inline std::vector<float> constant(float value, std::size_t frames) {
    return std::vector<float>(frames, value);
}

inline double decibels(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace ostinar::test
