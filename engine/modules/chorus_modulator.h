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
    float tick() {
        phase_ = advanceSweepPhase(phase_, step());
        last_ = tables_.sineAt(phase_);
        return last_;
    }
    // n ticks (n > 0), the sine read only after the last; returns it.
    float skip(int32_t n) {
        phase_ = advanceSweepPhaseBy(phase_, step(), n);
        last_ = tables_.sineAt(phase_);
        return last_;
    }
    // The delay factor 4^(depth x the latest sine), depth within -1..1.
    float value(float depth) const { return tables_.factor(depth, last_); }
    // The sine after the latest step.
    float lastValue() const { return last_; }

    float frequency() const { return frequency_; }
    bool ready() const { return tables_.built(); }

private:
    float step() const { return static_cast<float>(SweepTables::kSize) * stepFactor_ * frequency_; }

    float sampleRate_ = 0;
    float stepFactor_ = 0;  // multiplier / sampleRate
    float phase_ = 0;
    float frequency_ = kInitialRateHz;
    int32_t multiplier_ = 1;
    float last_ = 0;
    SweepTables tables_;
};

}  // namespace ostinar
