#pragma once
// The stereo sweep of the phaser: one table sine read at two phases, the right trailing the left
// by up to half a cycle, each giving the corner factor 4^(depth x sine).
#include <cstdint>

#include "engine/modules/sweep_tables.h"

namespace ostinar {

struct PhaserSweepCommand {
    float frequency = 0;  // Hz
    float sampleRate = 0;
    float stereo = 0;  // 0..1 of half a cycle between left and right
};

class PhaserSweep {
public:
    static constexpr float kInitialRateHz = 0.1f;

    // Rate from the command, tables built, phase 0. 0, or 1 when the tables cannot be allocated.
    int32_t init(const PhaserSweepCommand& config);
    void setSampleRate(float sr);
    int32_t handleMessage(const PhaserSweepCommand& command, int32_t code);
    void free() { tables_.free(); }
    bool ready() const { return tables_.built(); }

    void tick() {
        phaseL_ = advanceSweepPhase(phaseL_, step());
        readSines();
    }
    // n ticks at once (n > 0), for a phaser that reads no corner while it rests.
    void skip(int32_t n) {
        phaseL_ = advanceSweepPhaseBy(phaseL_, step(), n);
        readSines();
    }
    float valueL(float depth) const { return tables_.factor(depth, sineL_); }
    float valueR(float depth) const { return tables_.factor(depth, sineR_); }

private:
    float step() const { return static_cast<float>(SweepTables::kSize) * stepFactor_ * frequency_; }
    void readSines() {
        constexpr auto kCycle = static_cast<float>(SweepTables::kSize);
        float r = phaseL_ - phaseOffset_;
        while (r > SweepTables::kWrapLimit) r -= kCycle;
        while (r < 0.0f) r += kCycle;
        sineL_ = tables_.sineAt(phaseL_);
        sineR_ = tables_.sineAt(r);
    }

    float sampleRate_ = 0;
    float stepFactor_ = 0;  // 1 / sampleRate
    float phaseL_ = 0;
    float phaseOffset_ = 0;  // entries, 0 <= offset < the table size
    float frequency_ = kInitialRateHz;
    float sineL_ = 0, sineR_ = 0;
    SweepTables tables_;
};

}  // namespace ostinar
