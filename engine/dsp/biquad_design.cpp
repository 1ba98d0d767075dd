#include "engine/dsp/biquad_design.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace ostinar {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kPiF = static_cast<float>(kPi);
constexpr float kMinQ = 0.001f;

struct Prototype {
    double n2, n1, n0, d2, d1, d0;
};

// Pre-warped cutoff g in Hz, rounded to float.
float prewarpedHz(float cutoffHz, const BiquadRate& rate) {
    return static_cast<float>(rate.tangent(kPiF * cutoffHz * rate.samplePeriod) * rate.sampleRate / kPiF);
}

// gain = 10^(dB/20), rounded to float.
float gainOf(float gainDb) { return static_cast<float>(std::pow(10.0, static_cast<double>(gainDb) / 20.0)); }

// k = half the sample period.
BiquadCoefficients bilinear(const Prototype& h, bool exchange, double k) {
    const double kk = k * k;
    double b0 = h.n2 + h.n1 * k + h.n0 * kk;
    double b1 = 2.0 * (h.n0 * kk - h.n2);
    double b2 = h.n2 - h.n1 * k + h.n0 * kk;
    double a0 = h.d2 + h.d1 * k + h.d0 * kk;
    double a1 = 2.0 * (h.d0 * kk - h.d2);
    double a2 = h.d2 - h.d1 * k + h.d0 * kk;
    if (exchange) {
        std::swap(b0, a0);
        std::swap(b1, a1);
        std::swap(b2, a2);
    }
    const double inverse = 1.0 / a0;
    return BiquadCoefficients{b0 * inverse, b1 * inverse, b2 * inverse, a1 * inverse, a2 * inverse};
}

double halfPeriod(const BiquadRate& rate) { return static_cast<double>(rate.samplePeriod) * 0.5; }

bool hasGain(FilterType t) {
    return t == FilterType::Bell || t == FilterType::HighShelf || t == FilterType::LowShelf;
}

}  // namespace

BiquadCoefficients designFilterBiquad(int32_t type, float cutoffHz, float q, float gainDb,
                                      const BiquadRate& rate) {
    const auto t = static_cast<FilterType>(type);
    if (type < static_cast<int32_t>(FilterType::Bell) || type >= static_cast<int32_t>(FilterType::Bypass))
        return kBiquadIdentity;
    if (hasGain(t) && gainDb == 0.0f) return kBiquadIdentity;

    float g = prewarpedHz(cutoffHz, rate);
    if ((t == FilterType::HighPass || t == FilterType::LowPass) && g < 1.0f) g = 1.0f;
    const double w = static_cast<double>(g) * 2.0 * kPi;
    const double ww = w * w;
    const double qq = q > kMinQ ? q : kMinQ;
    // Only the bell and the shelves read the gain: the others skip its power and root.
    const bool gained = hasGain(t);
    const float gain = gained ? gainOf(gainDb) : 1.0f;
    const double a = gain > 1.0f / gain ? gain : 1.0f / gain;
    const double rootA = gained ? static_cast<float>(std::sqrt(a)) : 1.0;

    Prototype h{};
    switch (t) {
        case FilterType::Bell:
            h = {1.0, a * w / qq, ww, 1.0, w / qq, ww};
            break;
        case FilterType::HighPass:
            h = {1.0 / ww, 0.0, 0.0, 1.0 / ww, 1.0 / (qq * w), 1.0};
            break;
        case FilterType::LowPass:
            h = {0.0, 0.0, 1.0, 1.0 / ww, 1.0 / (qq * w), 1.0};
            break;
        case FilterType::BandPass:
            h = {0.0, w / qq, 0.0, 1.0, w / qq, ww};
            break;
        case FilterType::HighShelf:
            h = {a, rootA * w / qq, ww, 1.0, w / qq, ww};
            break;
        case FilterType::LowShelf:
            h = {1.0, rootA * w / qq, a * ww, 1.0, w / qq, ww};
            break;
        default:
            h = {1.0, 0.0, ww, 1.0, w / qq, ww};
            break;  // Notch
    }
    return bilinear(h, gained && gain < 1.0f, halfPeriod(rate));
}

BiquadCoefficients designFormantBell(float frequencyHz, float gainDb, float q, const BiquadRate& rate) {
    if (gainDb == 0.0f) return kBiquadIdentity;
    const double w = static_cast<double>(prewarpedHz(frequencyHz, rate)) * 2.0 * kPi;
    const double ww = w * w;
    const double qq = q;
    const float gain = gainOf(gainDb);
    const double a = gain > 1.0f / gain ? gain : 1.0f / gain;
    return bilinear(Prototype{1.0, a * w / qq, ww, 1.0, w / qq, ww}, gain < 1.0f, halfPeriod(rate));
}

BiquadCoefficients designBankBand(FilterType type, float frequencyHz, float q, float gainDb,
                                  float sampleRate) {
    if (gainDb == 0.0f) return kBiquadIdentity;
    float gain = gainOf(gainDb);
    const bool cut = gain < 1.0f;
    if (cut) gain = 1.0f / gain;
    const double sr = sampleRate;
    const auto warped = static_cast<float>(sr * std::tan(kPi * static_cast<double>(frequencyHz) / sr) / kPi);
    const double w = static_cast<double>(warped) * 2.0 * kPi;
    const double ww = w * w;
    const double g = gain;
    const double d1 = w / static_cast<double>(q);
    const double shelfN1 = static_cast<float>(std::sqrt(g * d1 * d1));
    Prototype h{1.0, g * d1, ww, 1.0, d1, ww};
    if (type == FilterType::LowShelf)
        h = {1.0, shelfN1, g * ww, 1.0, d1, ww};
    else if (type == FilterType::HighShelf)
        h = {g, shelfN1, ww, 1.0, d1, ww};
    return bilinear(h, cut, 0.5 / sr);
}

}  // namespace ostinar
