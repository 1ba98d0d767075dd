#include "engine/modules/phaser.h"

namespace ostinar {

int32_t PhaserEffect::init(const PhaserSettings& config) {
    sampleRate_ = config.sampleRate;
    return 0;
}

void PhaserEffect::setSampleRate(float sr) { sampleRate_ = sr; }

void PhaserEffect::process(const float* /*input*/, float* /*outL*/, float* /*outR*/, int32_t /*count*/) {}

int32_t PhaserEffect::handleMessage(const PhaserSettings& s, int32_t code) {
    if (code == 25) settings_ = s;
    return 0;
}

}  // namespace ostinar
