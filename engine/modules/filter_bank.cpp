/*
 * Runs a mono block in place through the enabled bands of an equaliser, the output of each band
 * being the input of the next. A message stores a band's gain and knob and designs its target
 * coefficients; the block run then glides the current ones towards that target. All bands draw on
 * one dither generator, so block length and the number of enabled bands decide how far it moves
 * per block. Silent blocks can take a short path that must move it just as far. init comes first,
 * since every design needs the rate.
 */
#include "engine/modules/filter_bank.h"

#include <algorithm>
#include <cmath>

#include "engine/dsp/biquad_design.h"
#include "engine/dsp/dither.h"
#include "engine/dsp/effect_levels.h"
#include "engine/dsp/silence_scan.h"
#include "engine/dsp/one_pole.h"

namespace ostinar {

namespace {

struct Band {
    FilterType type;
    float frequencyHz;
    // A bell's Q at the knob's centre is its frequency over this one (the band below it; band 12
    // is wider on purpose).
    float baseHz;
};

// The row is the band number used in messages and also the running order. Shelves can carry a base
// of 0 because bandQ returns before dividing by it; a bell needs a base above 0.
constexpr Band kBandTable[FilterBankEffect::kBands] = {
    {FilterType::LowShelf, 80.0f, 0.0f},  {FilterType::Bell, 125.0f, 95.0f},
    {FilterType::Bell, 175.0f, 125.0f},   {FilterType::Bell, 250.0f, 175.0f},
    {FilterType::Bell, 350.0f, 250.0f},   {FilterType::Bell, 500.0f, 350.0f},
    {FilterType::Bell, 700.0f, 500.0f},   {FilterType::Bell, 1000.0f, 700.0f},
    {FilterType::Bell, 1400.0f, 1000.0f}, {FilterType::Bell, 2000.0f, 1400.0f},
    {FilterType::Bell, 2800.0f, 2000.0f}, {FilterType::Bell, 4000.0f, 2800.0f},
    {FilterType::Bell, 5600.0f, 2400.0f}, {FilterType::HighShelf, 6400.0f, 0.0f},
};

constexpr float kShelfQ = 0.707f;
constexpr float kKnobCentre = 0.5f;
constexpr float kKnobSpan = 20.0f;  // the knob's ends multiply or divide Q by 11

// Q of a band for a knob held to 0..1 (not a number: the centre).
float bandQ(const Band& band, float knob) {
    if (band.type != FilterType::Bell) return kShelfQ;
    const float k = boundedOr(knob, 0.0f, 1.0f, kKnobCentre);
    // At most one of the two factors differs from 1. The 1000 Hz bell over 700 Hz has Q 1.43 at
    // the centre; knob 0.75 gives narrow = 6 and Q 8.57, knob 0.25 gives widen = 6 and Q 0.24.
    const float narrow = k > kKnobCentre ? (k - kKnobCentre) * kKnobSpan + 1.0f : 1.0f;
    const float widen = k > kKnobCentre ? 1.0f : (kKnobCentre - k) * kKnobSpan + 1.0f;
    return narrow * band.frequencyHz / (widen * band.baseHz);
}

// A coefficient that is not a number fails its comparison, so such a band counts as still gliding.
bool settled(const BiquadCoefficients& c, const BiquadCoefficients& t) {
    const double e = FilterBankEffect::kSettled;
    return std::fabs(c.b0 - t.b0) <= e && std::fabs(c.b1 - t.b1) <= e && std::fabs(c.b2 - t.b2) <= e &&
           std::fabs(c.a1 - t.a1) <= e && std::fabs(c.a2 - t.a2) <= e;
}

// One k for all five keeps a1 and a2 on the straight line between two designs. The stable region
// of a biquad is a triangle in a1 and a2, so a glide between stable designs stays stable.
void glide(BiquadCoefficients& c, const BiquadCoefficients& t, double k) {
    c.b0 -= (c.b0 - t.b0) * k;
    c.b1 -= (c.b1 - t.b1) * k;
    c.b2 -= (c.b2 - t.b2) * k;
    c.a1 -= (c.a1 - t.a1) * k;
    c.a2 -= (c.a2 - t.a2) * k;
}

}  // namespace

int32_t FilterBankEffect::init(int32_t sampleRate) {
    sampleRate_ = static_cast<float>(sampleRate);
    smoothCoef_ = onePoleCoefficient(sampleRate_ * kGlideSeconds);
    for (int32_t b = 0; b < kBands; ++b) {
        memory_[b] = BiquadMemory{};
        // A band's first design is therefore approached from a plain pass-through.
        current_[b] = kBiquadIdentity;
        enabled_[b] = 0;
        gainDb_[b] = 0.0f;
        knob_[b] = kKnobCentre;
    }
    resting_ = false;
    return 0;
}

// A design belongs to its rate: the bands take their new coefficients at once rather than
// gliding from ones that mean another filter now.
void FilterBankEffect::setSampleRate(float sr) {
    sampleRate_ = sr;
    smoothCoef_ = onePoleCoefficient(sr * kGlideSeconds);
    for (int32_t b = 0; b < kBands; ++b) {
        design(b);
        current_[b] = target_[b];
    }
    resting_ = false;
}

void FilterBankEffect::design(int32_t b) {
    const Band& band = kBandTable[b];
    // At 8000 Hz the limit is 3600 Hz, so the bands at 4000, 5600 and 6400 Hz all land there,
    // while their Q still comes from the table's frequency.
    const float highest = sampleRate_ * kMaxFrequencyShare;
    const float frequency = band.frequencyHz < highest ? band.frequencyHz : highest;
    target_[b] = designBankBand(band.type, frequency, bandQ(band, knob_[b]), gainDb_[b], sampleRate_);
}

int32_t FilterBankEffect::handleMessage(const FilterBankSettings& s, int32_t code) {
    if (code != kFilterBankCodeBand || s.band < 0 || s.band >= kBands) return 0;
    const int32_t b = s.band;
    gainDb_[b] = boundedOr(s.gainDb, kMinGainDb, kMaxGainDb, 0.0f);
    knob_[b] = s.quality;
    enabled_[b] = gainDb_[b] != 0.0f;
    design(b);
    // restingFactor_ counts the enabled bands, and this message may have changed their number or
    // left a band with a glide to run.
    resting_ = false;
    return 0;
}

// The terms that do not depend on the previous output are summed first, so each sample waits on
// the one before it for a single multiply and add.
void FilterBankEffect::runBand(int32_t b, float* samples, int32_t count) {
    // Decided once per block. A settled band runs on the exact target and leaves current_ as it
    // was, within kSettled of it.
    const bool gliding = !settled(current_[b], target_[b]);
    BiquadCoefficients c = gliding ? current_[b] : target_[b];
    const BiquadCoefficients& t = target_[b];
    const double k = smoothCoef_;
    BiquadMemory m = memory_[b];
    uint32_t noise = noise_;
    for (int32_t i = 0; i < count; ++i) {
        if (gliding) glide(c, t, k);
        const float x = samples[i];
        const float dithered = x + nextDither(noise) * kDitherLevel;
        const double y =
            (static_cast<double>(dithered) * c.b0 + c.b1 * m.x1 + c.b2 * m.x2 - c.a2 * m.y2) - c.a1 * m.y1;
        samples[i] = static_cast<float>(y);
        m.x2 = m.x1;
        m.x1 = x;
        m.y2 = m.y1;
        m.y1 = y;
    }
    noise_ = noise;
    memory_[b] = m;
    if (gliding) current_[b] = c;
}

bool FilterBankEffect::quietBlock(const float* samples, int32_t count) const {
    if (!allZero(samples, count)) return false;
    if (resting_) return true;
    bool any = false;
    for (int32_t b = 0; b < kBands; ++b) {
        if (!enabled_[b]) continue;
        any = true;
        const BiquadMemory& m = memory_[b];
        // The negated comparisons make a memory that is not a number count as not quiet.
        if (!settled(current_[b], target_[b]) || !(std::fabs(m.x1) < kQuietMemory) ||
            !(std::fabs(m.x2) < kQuietMemory) || !(std::fabs(m.y1) < kQuietMemory) ||
            !(std::fabs(m.y2) < kQuietMemory))
            return false;
    }
    // With no band enabled the answer is false, and the ordinary path then runs nothing and leaves
    // the zeros in place.
    return any;
}

void FilterBankEffect::process(float* samples, int32_t count) {
    if (!quietBlock(samples, count)) {
        resting_ = false;
        for (int32_t b = 0; b < kBands; ++b)
            if (enabled_[b]) runBand(b, samples, count);
        return;
    }
    if (!resting_ || count != restingCount_) {
        int32_t steps = 0;
        for (int32_t b = 0; b < kBands; ++b) {
            if (!enabled_[b]) continue;
            memory_[b] = BiquadMemory{};
            // runBand draws one dither value per sample, so 3 enabled bands and 64 samples make
            // 192 steps.
            steps += count;
        }
        restingFactor_ = ditherFactor(steps);
        restingCount_ = count;
        resting_ = true;
    }
    noise_ = skipDitherBy(noise_, restingFactor_);
    std::fill(samples, samples + count, 0.0f);
}

}  // namespace ostinar
