#pragma once
// Filter 1 in the real render: the host's left input into the filter, the filter into VCA 1 (held
// open by one note), measured at the plug-in output. The host's right input can drive an FM or RM
// input of the filter. Responses are measured with steady sines against the same chain with an
// identity filter (a 0 dB bell), so the VCA and the bus drop out of the ratio.
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/render_rig.h"

namespace ostinar::test {

inline constexpr int32_t kOutFilter1 = 45;
inline constexpr int32_t kInFilter1Fm1 = 80, kInFilter1Rm = 83, kInFilter1Audio = 84;

struct FilterCommand {
    int32_t type = 6;
    float cutoffHz = 1000.0f;
    float resonance = 0.0f;  // 0..20
    float gainDb = 0.0f;
    float width = 0.0f;  // raw resonance parameter 0..1
};

class FilterRig {
public:
    explicit FilterRig(double rate) : rate_(rate), rig_(static_cast<float>(rate)) {
        rig_.connect(kOutExtLeft, kInFilter1Audio);
        rig_.connect(kOutFilter1, kInVca1Audio);
        openVca1Envelope(rig_);
        setVca1Level(rig_, 0.0f);
        rig_.message().amount = 0.0f;  // no drift
        rig_->dispatchWhileStopped(rig_.message(), ModuleCode::Drift);
        note(rig_, 60, true);
    }

    EngineFixture& fixture() { return rig_; }
    double rate() const { return rate_; }

    void set(const FilterCommand& c) {
        ModuleMessage& m = rig_.message();
        m.filterType = c.type;
        m.filterCutoff = c.cutoffHz;
        m.filterResonance = c.resonance;
        m.filterResonanceRaw = c.width;
        m.filterGainDb = c.gainDb;
        m.keyboardChoice = 0;
        rig_->dispatchWhileStopped(m, ModuleCode::FilterKeys1);
    }
    void setAmounts(float fm1, float rm) {
        ModuleMessage& m = rig_.message();
        m.modAmount1 = fm1;
        m.modAmount2 = m.modAmount3 = 0.0f;
        m.modAmount4 = rm;
        m.modAmount5 = 0.0f;
        rig_->dispatchWhileStopped(m, ModuleCode::FilterMod1);
    }

    // Host calls of 64 frames: `left` into the filter, `right` (same length) for modulation.
    const std::vector<float>& run(const std::vector<float>& left, const std::vector<float>& right) {
        rig_.clearOutput();
        constexpr std::size_t kHostBlock = 64;
        for (std::size_t at = 0; at < left.size(); at += kHostBlock) {
            const std::size_t n = std::min(left.size() - at, kHostBlock);
            hostCall(rig_, std::span<const float>(left.data() + at, n),
                     std::span<const float>(right.data() + at, n));
        }
        return rig_.left();
    }
    const std::vector<float>& run(const std::vector<float>& left) {
        return run(left, std::vector<float>(left.size(), 0.0f));
    }

private:
    double rate_;
    EngineFixture rig_;
};

// Amplitude of a steady sine of `hz` after the filter, over the last third of a 0.3 s run.
inline double sineThrough(double rate, const FilterCommand& c, double hz, float rightDc = 0.0f,
                          float fmAmount = 0.0f) {
    FilterRig r(rate);
    r.set(c);
    r.setAmounts(fmAmount, 0.0f);
    if (fmAmount != 0.0f) r.fixture().connect(kOutExtRight, kInFilter1Fm1);
    const auto frames = static_cast<std::size_t>(0.3 * rate);
    const auto& out = r.run(sine(hz, 0.25, frames, rate), std::vector<float>(frames, rightDc));
    return goertzelAmplitude(tail(out, frames / 3), hz, rate);
}

// Gain in dB of `c` at `hz` against the identity filter (measured once per rate and frequency).
inline double responseDb(double rate, const FilterCommand& c, double hz, float rightDc = 0.0f,
                         float fmAmount = 0.0f) {
    static std::map<std::pair<double, double>, double> references;
    auto [at, fresh] = references.try_emplace({rate, hz}, 0.0);
    if (fresh) at->second = sineThrough(rate, FilterCommand{4, 1000.0f, 0.0f, 0.0f, 0.0f}, hz);
    return 20.0 * std::log10(sineThrough(rate, c, hz, rightDc, fmAmount) / at->second);
}

}  // namespace ostinar::test
