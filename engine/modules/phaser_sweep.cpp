#include "engine/modules/phaser_sweep.h"

#include <cmath>

namespace ostinar {

int32_t PhaserSweep::init(const PhaserSweepCommand& config) {
    setSampleRate(config.sampleRate);
    frequency_ = kInitialRateHz;
    phaseL_ = 0.0f;
    sineL_ = sineR_ = 0.0f;
    return tables_.build();
}

void PhaserSweep::setSampleRate(float sr) {
    sampleRate_ = sr;
    stepFactor_ = 1.0f / sr;
}

int32_t PhaserSweep::handleMessage(const PhaserSweepCommand& command, int32_t code) {
    if (code != kSweepCodeFrequency) return 0;
    // offset = 8192 x stereo / 2 entries, taken modulo a whole cycle so any stereo setting is
    // one wrap away; NaN puts both sides together.
    constexpr auto kCycle = static_cast<float>(SweepTables::kSize);
    const float offset = std::fmod(kCycle * command.stereo * 0.5f, kCycle);
    phaseOffset_ = offset != offset ? 0.0f : (offset < 0.0f ? offset + kCycle : offset);
    if (phaseOffset_ >= kCycle) phaseOffset_ = 0.0f;
    frequency_ = boundedSweepRate(command.frequency);
    return 0;
}

}  // namespace ostinar
