#pragma once
// The slow sine oscillator that sweeps one chorus tap (or pulls left and right apart): a table
// sine whose latest value sets the tap's delay factor 4^(depth x sine).
#include <cstdint>

#include "engine/modules/sweep_tables.h"

namespace ostinar {

struct ChorusModulatorCommand {
    float frequency = 0;  // Hz
    float sampleRate = 0;
    int32_t multiplier = 1;
};

class ChorusModulator {
public:
    static constexpr float kInitialRateHz = 0.1f;

    // Rate and multiplier from the command (its frequency is not used here), tables built,
    // phase 0. 0, or 1 when the tables cannot be allocated.
    int32_t init(const ChorusModulatorCommand& config);
    void setSampleRate(float sr);
    int32_t handleMessage(const ChorusModulatorCommand& command, int32_t code);
    void free() { tables_.free(); }

    // Advances one sample and returns the sine there.
    float tick() { return skip(1); }
    // n ticks (n > 0), the sine read only after the last; returns it.
    float skip(int32_t n) {
        const float step = static_cast<float>(SweepTables::kSize) * stepFactor_ * frequency_;
        for (int32_t i = 0; i < n; ++i) phase_ = advanceSweepPhase(phase_, step);
        last_ = tables_.sineAt(phase_);
        return last_;
    }
    // The delay factor 4^(depth x the latest sine), depth within -1..1.
    float value(float depth) const { return tables_.factor(depth, last_); }
    // The sine after the latest step.
    float lastValue() const { return last_; }

    // skip(n) for each of up to kMaxTogether sweeps (null entries are passed over). Their phase
    // chains are apart, so stepping them in one loop lets one wait alongside the others.
    static constexpr int kMaxTogether = 4;  // the chains below are written out for four
    static void skipTogether(ChorusModulator* const (&sweeps)[kMaxTogether], int32_t n) {
        float phase[kMaxTogether] = {}, step[kMaxTogether] = {};
        for (int k = 0; k < kMaxTogether; ++k)
            if (ChorusModulator* m = sweeps[k]) {
                phase[k] = m->phase_;
                step[k] = static_cast<float>(SweepTables::kSize) * m->stepFactor_ * m->frequency_;
            }
        // Four named chains, so that each stays in a register.
        float p0 = phase[0], p1 = phase[1], p2 = phase[2], p3 = phase[3];
        for (int32_t i = 0; i < n; ++i) {
            p0 = advanceSweepPhase(p0, step[0]);
            p1 = advanceSweepPhase(p1, step[1]);
            p2 = advanceSweepPhase(p2, step[2]);
            p3 = advanceSweepPhase(p3, step[3]);
        }
        phase[0] = p0, phase[1] = p1, phase[2] = p2, phase[3] = p3;
        for (int k = 0; k < kMaxTogether; ++k)
            if (ChorusModulator* m = sweeps[k]) {
                m->phase_ = phase[k];
                m->last_ = m->tables_.sineAt(phase[k]);
            }
    }

    float frequency() const { return frequency_; }
    bool ready() const { return tables_.built(); }

private:
    float sampleRate_ = 0;
    float stepFactor_ = 0;  // multiplier / sampleRate
    float phase_ = 0;
    float frequency_ = kInitialRateHz;
    int32_t multiplier_ = 1;
    float last_ = 0;
    SweepTables tables_;
};

}  // namespace ostinar
