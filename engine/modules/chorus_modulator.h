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

    // Advances n samples (n > 0), the sine after each step into `sines`, the phase held in a
    // register from step to step rather than in the sweep. The steps a rest left owing must have
    // been taken first (settle()).
    void ticks(float* sines, int32_t n) {
        const float s = step();
        float phase = phase_;
        for (int32_t i = 0; i < n; ++i) {
            phase = advanceSweepPhase(phase, s);
            sines[i] = tables_.sineAt(phase);
        }
        phase_ = phase;
        last_ = sines[n - 1];
    }
    // n ticks (n > 0) that nothing reads: counted, and taken in one jump when the sweep is next
    // read, or as soon as enough are owed that one jump would take long.
    void rest(int32_t n) {
        owed_ += n;
        stale_ = true;
        if (owed_ >= kMostOwed) takeOwed();
    }
    // Takes the owed steps and reads the sine where they end: after it the sweep is where ticking
    // through the rest would have left it.
    void settle() {
        if (!stale_) return;
        takeOwed();
        last_ = tables_.sineAt(phase_);
        stale_ = false;
    }
    // The delay factor 4^(depth x the latest sine), depth within -1..1; the sweep settled.
    float value(float depth) const { return valueAt(depth, last_); }
    // The delay factor at a sine ticks() gave.
    float valueAt(float depth, float sine) const { return tables_.factor(depth, sine); }
    // The sine after the latest step, owed steps included.
    float lastValue() const {
        return stale_ ? tables_.sineAt(advanceSweepPhaseBy(phase_, step(), owed_)) : last_;
    }

    float frequency() const { return frequency_; }
    bool ready() const { return tables_.built(); }

private:
    // A rest of this many samples (about a tenth of a second) is taken at once, so no jump grows
    // long at the fastest rates.
    static constexpr int32_t kMostOwed = 4096;

    float step() const { return static_cast<float>(SweepTables::kSize) * stepFactor_ * frequency_; }
    void takeOwed() {
        if (owed_ > 0) phase_ = advanceSweepPhaseBy(phase_, step(), owed_);
        owed_ = 0;
    }

    float sampleRate_ = 0;
    float stepFactor_ = 0;  // multiplier / sampleRate
    float phase_ = 0;
    float frequency_ = kInitialRateHz;
    int32_t multiplier_ = 1;
    float last_ = 0;
    int32_t owed_ = 0;    // steps of a rest not yet taken
    bool stale_ = false;  // last_ is not the sine at the phase the owed steps lead to
    SweepTables tables_;
};

}  // namespace ostinar
