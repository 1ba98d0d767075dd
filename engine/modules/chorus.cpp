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

// The taps' delays (ms) of up to kChunk samples per line and tap, and the levels of each sample.
struct ChorusEffect::Plan {
    static constexpr int32_t kChunk = 64;
    float ms[2][3][kChunk];
    float dry[kChunk], wet[kChunk];
    float longest;  // the longest delay asked for, NaN left out
};

// The glides and the sweeps over n samples: nothing there reads the lines.
void ChorusEffect::planTaps(Plan& plan, int32_t n) {
    Glides g{dry_, wet_, depth_, spread_, delay_};
    const Glides target{dryTarget_, wetTarget_, depthTarget_, spreadTarget_, delayTarget_};
    const float& delay = g.delay;
    float factorA = factor_[kA], factorB = factor_[kB], factorC = factor_[kC];
    float offsetL = offsetL_, offsetR = offsetR_;
    const float c = smoothCoef_;
    const int32_t taps = taps_;
    const ChorusModulator& a = modulators_[kA];
    const ChorusModulator& b = modulators_[kB];
    const ChorusModulator& cm = modulators_[kC];
    // The sweeps in use step through the chunk first, each on its own: their sines depend on
    // nothing else, and the loop below reads them.
    float sines[kModulators][Plan::kChunk];
    const int32_t swept = taps == 0 ? 1 : (taps == 1 ? 2 : 3);
    for (int m = kA; m < swept; ++m) modulators_[m].ticks(sines[m], n);
    modulators_[kSpread].ticks(sines[kSpread], n);
    float longest = 0.0f;
    // Glides that one more step would leave as they are stay so at every step after it.
    const bool settled = glidesSettled(g, target, c);
    const auto tap = [&](int k, int32_t i, float left, float right) {
        plan.ms[0][k][i] = left;
        plan.ms[1][k][i] = right;
        longest = left > longest ? left : longest;
        longest = right > longest ? right : longest;
    };
    for (int32_t i = 0; i < n; ++i) {
        if (!settled) glideOn(g, target, c);
        tap(kA, i, factorA * delay + offsetL, factorA * delay + offsetR);
        if (taps != 0) {
            tap(kB, i, factorB * delay + offsetL, factorB * delay + offsetR);
            if (taps != 1) {
                tap(kC, i, delay * factorC + offsetL, delay * factorC + offsetR);
                factorC = cm.valueAt(g.depth, sines[kC][i]);
            }
            factorB = b.valueAt(g.depth, sines[kB][i]);
        }
        factorA = a.valueAt(g.depth, sines[kA][i]);
        plan.dry[i] = g.dry;
        plan.wet[i] = g.wet;
        const float s = sines[kSpread][i];
        const float w = g.spread * kSpreadMs;
        offsetL = (s + 1.0f) * w;
        offsetR = w - w * s;
    }
    plan.longest = longest;
    dry_ = g.dry;
    wet_ = g.wet;
    depth_ = g.depth;
    spread_ = g.spread;
    delay_ = g.delay;
    factor_[kA] = factorA;
    factor_[kB] = factorB;
    factor_[kC] = factorC;
    offsetL_ = offsetL;
    offsetR_ = offsetR;
}

void ChorusEffect::runLines(float* input, float* outL, float* outR, int32_t count) {
    settleSweeps();
    const int32_t reads = taps_ == 0 ? 1 : (taps_ == 1 ? 2 : 3);
    for (int32_t start = 0; start < count; start += Plan::kChunk) {
        const int32_t n = count - start < Plan::kChunk ? count - start : Plan::kChunk;
        Plan plan;
        planTaps(plan, n);
        float* x = input + start;
        float sum[2][Plan::kChunk];
        int32_t silentRun = silentRun_;
        // With nothing the block writes read back, its samples go in first and every tap reads
        // the block in one pass; otherwise each sample is written and its taps read in turn.
        const bool whole = lines_[0].mode() == kDelayLineModeInvertedSpline &&
                           lines_[1].mode() == kDelayLineModeInvertedSpline &&
                           lines_[0].readsClearOf(plan.longest, n) && lines_[1].readsClearOf(plan.longest, n);
        for (int32_t i = 0; i < n; ++i) x[i] = silentSample(x[i]) ? 0.0f : x[i];
        for (int32_t i = 0; i < n; ++i) silentRun = x[i] == 0.0f ? silentRun + 1 : 0;
        if (whole) {
            for (DelayLine& line : lines_) line.writeBlock(x, n);
            for (int side = 0; side < 2; ++side)
                for (int k = 0; k < reads; ++k)
                    lines_[side].readBehind(plan.ms[side][k], sum[side], n, k > 0);
        } else {
            for (int32_t i = 0; i < n; ++i) {
                // Written before the taps read, so a tap at delay 0 reads this very sample.
                lines_[0].write(x[i]);
                lines_[1].write(x[i]);
                for (int side = 0; side < 2; ++side) {
                    float o = lines_[side].read(plan.ms[side][kA][i]);
                    for (int k = 1; k < reads; ++k) o += lines_[side].read(plan.ms[side][k][i]);
                    sum[side][i] = o;
                }
            }
        }
        silentRun_ = silentRun < lines_[0].capacity() ? silentRun : lines_[0].capacity();
        float* out[2] = {outL + start, outR + start};
        for (int side = 0; side < 2; ++side)
            for (int32_t i = 0; i < n; ++i)
                out[side][i] = plan.dry[i] * out[side][i] + plan.wet[i] * sum[side][i];
    }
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
