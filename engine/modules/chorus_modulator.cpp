#include "engine/modules/chorus_modulator.h"

namespace ostinar {

int32_t ChorusModulator::init(const ChorusModulatorCommand& config) {
    multiplier_ = config.multiplier;
    owed_ = 0;
    stale_ = false;
    setSampleRate(config.sampleRate);
    frequency_ = kInitialRateHz;
    phase_ = 0.0f;
    last_ = 0.0f;
    return tables_.build();
}

void ChorusModulator::setSampleRate(float sr) {
    takeOwed();  // owed at the old rate
    sampleRate_ = sr;
    stepFactor_ = static_cast<float>(multiplier_) / sr;
}

int32_t ChorusModulator::handleMessage(const ChorusModulatorCommand& command, int32_t code) {
    if (code != kSweepCodeFrequency) return 0;
    takeOwed();  // owed at the old frequency
    frequency_ = boundedSweepRate(command.frequency);
    return 0;
}

}  // namespace ostinar
