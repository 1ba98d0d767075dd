#include "engine/modules/delay.h"

namespace ostinar {

int32_t DelayEffect::init(int32_t sampleRate) {
    sampleRate_ = sampleRate == 0 ? 44100.0f : static_cast<float>(sampleRate);
    int32_t failed = 0;
    for (auto& l : lines_) failed |= l.configure(sampleRate_, kMaxTimeMs);
    if (failed) freeBuffers();
    return failed;
}

void DelayEffect::setSampleRate(float sr) {
    sampleRate_ = sr;
    for (auto& l : lines_) l.setSampleRate(sr);
}

void DelayEffect::freeBuffers() {
    for (auto& l : lines_) l.free();
}

void DelayEffect::clear() {
    for (auto& l : lines_) l.clear();
}

void DelayEffect::process(const float* inL, const float* inR, float* outL, float* outR, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        outL[i] = inL[i];
        outR[i] = inR[i];
    }
}

int32_t DelayEffect::handleMessage(const DelaySettings& s, int32_t code) {
    if (code == 22) settings_ = s;
    return 0;
}

}  // namespace ostinar
