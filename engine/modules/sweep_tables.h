#pragma once
// The tables behind the chorus and phaser sweeps: one sine cycle over 8192 entries (with a guard
// entry repeating the first) and the delay-factor law 4^x over x = -1..1 in 8191 steps, so
// the sweep of a delay or corner frequency is two table reads, not a sine and a power, per sample.
#include <cstdint>

#include "engine/dsp/range_table.h"

namespace ostinar {

// Module-local code that sets a sweep oscillator's frequency.
inline constexpr int32_t kSweepCodeFrequency = 113;

struct SweepTables {
    static constexpr int32_t kSize = 8192;
    static constexpr float kWrapLimit = 8191.0f;
    static constexpr int32_t kExpLast = 8190;
    static constexpr float kExpCentre = 4095.0f;  // kExpLast / 2: the entry of 4^0
    // Sweep rates are held in this range: the lowest the oscillators keep, and a highest that
    // keeps one step of the phase within a few table cycles.
    static constexpr float kMinRateHz = 1e-6f;
    static constexpr float kMaxRateHz = 1000.0f;

    SweepTables() = default;
    SweepTables(const SweepTables&) = delete;
    SweepTables& operator=(const SweepTables&) = delete;
    ~SweepTables() { free(); }

    // 0, or 1 when an allocation fails (nothing is then held).
    int32_t build();
    void free();
    bool built() const { return sine != nullptr; }

    // The sine at a phase in entries (0 <= phase < kSize, or just outside after a wrap), linearly
    // interpolated from the entry below.
    float sineAt(float phase) const { return readCycle(sine, kSize, phase); }
    // 4^(depth x s) for depth x s within -1..1.
    float factor(float depth, float s) const {
        const float y = depth * s * kExpCentre + kExpCentre;
        const auto i = static_cast<int32_t>(y);
        const int32_t j = i < 0 ? 0 : (i > kExpLast ? kExpLast : i);
        const float f = y - static_cast<float>(i);
        return (1.0f - f) * exp[j] + f * exp[j + 1];
    }

    float* sine = nullptr;  // kSize + 1 entries
    float* exp = nullptr;   // kSize entries
};

// One step of a sweep phase in entries. The wrap test is against 8191, not 8192, so a phase can
// land slightly below 0; the sine read takes that as the first entry.
inline float advanceSweepPhase(float phase, float step) {
    phase = step + phase;
    while (phase > SweepTables::kWrapLimit) phase -= static_cast<float>(SweepTables::kSize);
    return phase;
}

// n steps of advanceSweepPhase at once (n >= 0), to the bit; for a sweep that nothing reads while
// it rests, so its phase is where stepping would have left it when something reads it again.
float advanceSweepPhaseBy(float phase, float step, int32_t n);

// A sweep rate held in the range the oscillators run at; NaN is the lowest.
inline float boundedSweepRate(float hz) {
    if (!(hz >= SweepTables::kMinRateHz)) return SweepTables::kMinRateHz;
    return hz > SweepTables::kMaxRateHz ? SweepTables::kMaxRateHz : hz;
}

}  // namespace ostinar
