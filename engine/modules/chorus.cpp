#include "engine/modules/chorus.h"

#include <algorithm>
#include <cstring>

#include "engine/dsp/effect_levels.h"
#include "engine/dsp/one_pole.h"
#include "engine/dsp/silence_scan.h"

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
    silentRun_ = 0;
    factorsOwed_ = 0;
    offsetsOwed_ = false;
    if (failed) freeBuffers();
    return failed;
}

void ChorusEffect::setSampleRate(float sr) {
    sampleRate_ = sr;
    smoothCoef_ = onePoleCoefficient(sr * kGlideSeconds);
    for (auto& l : lines_) l.setSampleRate(sr);
    for (auto& m : modulators_) m.setSampleRate(sr);
    silentRun_ = 0;
}

void ChorusEffect::freeBuffers() {
    for (auto& l : lines_) l.free();
    for (auto& m : modulators_) m.free();
}

void ChorusEffect::clear() {
    for (auto& l : lines_) l.clear();
    silentRun_ = 0;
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

namespace {

// The five settings that glide, and one sample of their glide.
struct Glides {
    float dry, wet, depth, spread, delay;
};

inline void glideOn(Glides& g, const Glides& target, float c) {
    g.dry = glideStep(g.dry, target.dry, c);
    g.wet = glideStep(g.wet, target.wet, c);
    g.depth = glideStep(g.depth, target.depth, c);
    g.spread = glideStep(g.spread, target.spread, c);
    g.delay = glideStep(g.delay, target.delay, c);
}

// Whether one more step would leave every glide as it is, to the bit: from then on none moves.
inline bool glidesSettled(const Glides& g, const Glides& target, float c) {
    Glides next = g;
    glideOn(next, target, c);
    return std::memcmp(&next, &g, sizeof g) == 0;
}

inline bool silentSample(float x) {
    return static_cast<double>(x) > -ChorusEffect::kSilence &&
           static_cast<double>(x) < ChorusEffect::kSilence;
}

}  // namespace

void ChorusEffect::process(float* input, float* outL, float* outR, int32_t count) {
    if (!modulators_[kA].ready() || !lines_[0].allocated()) return;
    if (count <= 0 || !linesSilent() || lines_[0].mode() == kDelayLineModeAllpass) {
        runLines(input, outL, outR, count);
        return;
    }
    if (allWithin(input, count, kSilence))
        runSilent(input, outL, outR, count);
    else
        runLines(input, outL, outR, count);
}

void ChorusEffect::settleSweeps() {
    for (auto& m : modulators_) m.settle();
    for (int m = kA; m <= kC; ++m)
        if (factorsOwed_ & (1u << m)) factor_[m] = modulators_[m].value(owedDepth_[m]);
    factorsOwed_ = 0;
    if (offsetsOwed_) {
        const float s = modulators_[kSpread].lastValue();
        const float w = owedSpread_ * kSpreadMs;
        offsetL_ = (s + 1.0f) * w;
        offsetR_ = w - w * s;
        offsetsOwed_ = false;
    }
}

void ChorusEffect::runLines(float* input, float* outL, float* outR, int32_t count) {
    settleSweeps();
    Glides g{dry_, wet_, depth_, spread_, delay_};
    const Glides target{dryTarget_, wetTarget_, depthTarget_, spreadTarget_, delayTarget_};
    float& dry = g.dry;
    float& wet = g.wet;
    float& depth = g.depth;
    float& spread = g.spread;
    float& delay = g.delay;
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
    int32_t silentRun = silentRun_;
    for (int32_t i = 0; i < count; ++i) {
        glideOn(g, target, c);
        float x = input[i];
        if (silentSample(x)) {
            x = 0.0f;
            input[i] = 0.0f;
        }
        // Written before the taps read, so a tap at delay 0 reads this very sample.
        left.write(x);
        right.write(x);
        silentRun = x == 0.0f ? silentRun + 1 : 0;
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
    silentRun_ = silentRun < left.capacity() ? silentRun : left.capacity();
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

// runLines over lines of zeros and a silent input, count > 0: each tap reads what a line of zeros
// gives (the reads keep no memory in these modes), the factors and offsets found at the block's
// last sample are the ones kept.
void ChorusEffect::runSilent(float* input, float* outL, float* outR, int32_t count) {
    const int32_t taps = taps_;
    auto tapsOf = [taps](float silent) {
        float sum = silent;
        if (taps != 0) sum += silent;
        if (taps != 0 && taps != 1) sum += silent;
        return sum;
    };
    const float o = tapsOf(lines_[0].read(0.0f)), t = tapsOf(lines_[1].read(0.0f));
    Glides g{dry_, wet_, depth_, spread_, delay_};
    const Glides target{dryTarget_, wetTarget_, depthTarget_, spreadTarget_, delayTarget_};
    const float c = smoothCoef_;
    if (glidesSettled(g, target, c)) {
        // Each sample's writes touch only its own index, in the same order as below, so loop by
        // loop gives the same result even where the blocks are one.
        std::fill_n(input, count, 0.0f);
        for (int32_t i = 0; i < count; ++i) outL[i] = g.dry * outL[i] + g.wet * o;
        for (int32_t i = 0; i < count; ++i) outR[i] = g.dry * outR[i] + g.wet * t;
    } else {
        for (int32_t i = 0; i < count; ++i) {
            glideOn(g, target, c);
            input[i] = 0.0f;
            outL[i] = g.dry * outL[i] + g.wet * o;
            outR[i] = g.dry * outR[i] + g.wet * t;
        }
    }
    // Nothing reads the sweeps until the lines run again: each counts its steps, and what the
    // block's last sample would leave in the factors and offsets is worked out then.
    const auto rest = [&](int m) {
        modulators_[m].rest(count);
        if (m == kSpread) {
            offsetsOwed_ = true;
            owedSpread_ = g.spread;
        } else {
            factorsOwed_ |= 1u << m;
            owedDepth_[m] = g.depth;
        }
    };
    if (taps != 0) {
        if (taps != 1) rest(kC);
        rest(kB);
    }
    rest(kA);
    rest(kSpread);
    dry_ = g.dry;
    wet_ = g.wet;
    depth_ = g.depth;
    spread_ = g.spread;
    delay_ = g.delay;
}

}  // namespace ostinar
