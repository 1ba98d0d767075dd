#include "engine/modules/chorus.h"

namespace ostinar {

int32_t ChorusEffect::init(const ChorusSettings& config) {
    sampleRate_ = config.sampleRate;
    int32_t failed = 0;
    for (auto& l : lines_) failed |= l.configure(sampleRate_, kMaxTimeMs);
    if (failed) freeBuffers();
    return failed;
}

void ChorusEffect::setSampleRate(float sr) {
    sampleRate_ = sr;
    for (auto& l : lines_) l.setSampleRate(sr);
}

void ChorusEffect::freeBuffers() {
    for (auto& l : lines_) l.free();
}

void ChorusEffect::clear() {
    for (auto& l : lines_) l.clear();
}

void ChorusEffect::process(const float* /*input*/, float* /*outL*/, float* /*outR*/, int32_t /*count*/) {}

int32_t ChorusEffect::handleMessage(const ChorusSettings& s, int32_t code) {
    if (code == 25) settings_ = s;
    return 0;
}

}  // namespace ostinar
