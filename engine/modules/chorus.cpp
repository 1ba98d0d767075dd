#include "engine/modules/chorus.h"

#include "engine/dsp/effect_levels.h"
#include "engine/dsp/one_pole.h"

namespace ostinar {

namespace {

// The widest spread whose offsets (up to 2 x spread x 50 ms) still fit in the lines.
constexpr float kMaxSpread = ChorusEffect::kMaxTimeMs / (2.0f * ChorusEffect::kSpreadMs);

}  // namespace

int32_t ChorusEffect::init(const ChorusSettings& config) {
    sampleRate_ = config.sampleRate;
    wetTarget_ = wet_ = 1.0f;
    dryTarget_ = dry_ = 0.0f;
    smoothCoef_ = onePoleCoefficient(sampleRate_ * kGlideSeconds);
    int32_t failed = 0;
    for (auto& l : lines_) {
        failed |= l.configure(sampleRate_, kMaxTimeMs);
        l.handleMessage(lineCommand_, kDelayLineCodeMode);
    }
    delay_ = 5.0f;
    modulatorCommand_.sampleRate = sampleRate_;
    modulatorCommand_.multiplier = 1;
    modulatorCommand_.frequency = kInitialRateHz;
    for (auto& m : modulators_) {
        failed |= m.init(modulatorCommand_);
        m.handleMessage(modulatorCommand_, kSweepCodeFrequency);
    }
    depth_ = 0.5f;
    spreadTarget_ = spread_ = 0.1f;
    factor_[kA] = factor_[kB] = factor_[kC] = 0.0f;
    offsetL_ = offsetR_ = 0.0f;
    if (failed) freeBuffers();
    return failed;
}

void ChorusEffect::setSampleRate(float sr) {
    sampleRate_ = sr;
    smoothCoef_ = onePoleCoefficient(sr * kGlideSeconds);
    for (auto& l : lines_) l.setSampleRate(sr);
    for (auto& m : modulators_) m.setSampleRate(sr);
}

void ChorusEffect::freeBuffers() {
    for (auto& l : lines_) l.free();
    for (auto& m : modulators_) m.free();
}

void ChorusEffect::clear() {
    for (auto& l : lines_) l.clear();
}

int32_t ChorusEffect::handleMessage(const ChorusSettings& s, int32_t code) {
    if (code != kChorusCodeSettings) return 0;
    dryTarget_ = gainFromDb(s.dryDb);
    wetTarget_ = gainFromDb(s.wetDb);
    taps_ = s.taps;
    delayTarget_ = boundedOr(s.delayMs, 0.0f, kMaxTimeMs, 0.0f);
    depthTarget_ = boundedOr(s.depth, -1.0f, 1.0f, 0.0f);
    const float rates[kModulators] = {s.rate, s.rate * kTapBRatio, s.rate * kTapBRatio * 0.5f, s.spreadRate};
    for (int m = 0; m < kModulators; ++m) {
        modulatorCommand_.frequency = rates[m];
        modulators_[m].handleMessage(modulatorCommand_, kSweepCodeFrequency);
    }
    spreadTarget_ = boundedOr(s.spreadAmount * kSpreadScale, 0.0f, kMaxSpread, 0.0f);
    return 0;
}

void ChorusEffect::process(float* input, float* outL, float* outR, int32_t count) {
    if (!modulators_[kA].ready() || !lines_[0].allocated()) return;
    float dry = dry_, wet = wet_, depth = depth_, spread = spread_, delay = delay_;
    float factorA = factor_[kA], factorB = factor_[kB], factorC = factor_[kC];
    float offsetL = offsetL_, offsetR = offsetR_;
    const float c = smoothCoef_;
    const int32_t taps = taps_;
    DelayLine& left = lines_[0];
    DelayLine& right = lines_[1];
    ChorusModulator& a = modulators_[kA];
    ChorusModulator& b = modulators_[kB];
    ChorusModulator& cm = modulators_[kC];
    ChorusModulator& d = modulators_[kSpread];
    for (int32_t i = 0; i < count; ++i) {
        dry = glideStep(dry, dryTarget_, c);
        wet = glideStep(wet, wetTarget_, c);
        depth = glideStep(depth, depthTarget_, c);
        spread = glideStep(spread, spreadTarget_, c);
        delay = glideStep(delay, delayTarget_, c);
        float x = input[i];
        if (static_cast<double>(x) > -kSilence && static_cast<double>(x) < kSilence) {
            x = 0.0f;
            input[i] = 0.0f;
        }
        // Written before the taps read, so a tap at delay 0 reads this very sample.
        left.write(x);
        right.write(x);
        float o = left.read(factorA * delay + offsetL);
        float t = right.read(factorA * delay + offsetR);
        if (taps != 0) {
            o += left.read(factorB * delay + offsetL);
            t += right.read(factorB * delay + offsetR);
            if (taps != 1) {
                o += left.read(delay * factorC + offsetL);
                t += right.read(delay * factorC + offsetR);
                cm.tick();
                factorC = cm.value(depth);
            }
            b.tick();
            factorB = b.value(depth);
        }
        a.tick();
        factorA = a.value(depth);
        outL[i] = dry * outL[i] + wet * o;
        outR[i] = dry * outR[i] + wet * t;
        const float s = d.tick();
        const float w = spread * kSpreadMs;
        offsetL = (s + 1.0f) * w;
        offsetR = w - w * s;
    }
    dry_ = dry;
    wet_ = wet;
    depth_ = depth;
    spread_ = spread;
    delay_ = delay;
    factor_[kA] = factorA;
    factor_[kB] = factorB;
    factor_[kC] = factorC;
    offsetL_ = offsetL;
    offsetR_ = offsetR;
}

}  // namespace ostinar
