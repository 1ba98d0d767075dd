/*
 * Turns a cutoff, a Q and a gain in dB into normalised biquad coefficients. The scalar designers
 * pre-warp the frequency, fill a Prototype and pass it to bilinear. designFilterBiquads runs the
 * filter's arithmetic four voices at a time: prepareLane reads each voice's settings, then
 * designBody does the prototype and the transform on vectors. A change to that arithmetic, even to
 * its order or a rounding to float, belongs in both paths, or their results part.
 */
#include "engine/dsp/biquad_design.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/dsp/lane_dispatch.h"

namespace ostinar {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr float kPiF = static_cast<float>(kPi);
// Lower bound on Q, so that w / qq stays finite; the tests ask q > kMinQ, so a NaN lands on the
// bound too.
constexpr float kMinQ = 0.001f;

struct Prototype {
    double n2, n1, n0, d2, d1, d0;
};

// Pre-warped cutoff g in Hz, rounded to float.
float prewarpedHz(float cutoffHz, const BiquadRate& rate) {
    // The table takes the angle pi fc / sr: at 44100 Hz a cutoff of 11025 Hz gives pi/4, whose
    // tangent is 1, so the result is about 14037 Hz.
    return static_cast<float>(rate.tangent(kPiF * cutoffHz * rate.samplePeriod) * rate.sampleRate / kPiF);
}

// gain = 10^(dB/20), rounded to float.
float gainOf(float gainDb) { return static_cast<float>(std::pow(10.0, static_cast<double>(gainDb) / 20.0)); }

// k = half the sample period.
BiquadCoefficients bilinear(const Prototype& h, bool exchange, double k) {
    const double kk = k * k;
    // The sums show the response at both ends: b0 + b1 + b2 = 4 n0 kk, so the gain at 0 Hz is n0 /
    // d0, and b0 - b1 + b2 = 4 n2, so at half the rate it is n2 / d2.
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
    // runGlidingBiquad has no a0 term, so a0 must come out as 1.
    const double inverse = 1.0 / a0;
    return BiquadCoefficients{b0 * inverse, b1 * inverse, b2 * inverse, a1 * inverse, a2 * inverse};
}

double halfPeriod(const BiquadRate& rate) { return static_cast<double>(rate.samplePeriod) * 0.5; }

bool hasGain(FilterType t) {
    return t == FilterType::Bell || t == FilterType::HighShelf || t == FilterType::LowShelf;
}

// The filter's designs side by side, four voices a vector of doubles.
constexpr int kDesignLanes = 4;
using Lanes = double __attribute__((vector_size(kDesignLanes * sizeof(double))));
using LaneMask = int64_t __attribute__((vector_size(kDesignLanes * sizeof(int64_t))));

// What designFilterBiquad has worked out of each voice's settings before its prototype.
struct DesignLanes {
    // g is the pre-warped cutoff in Hz, qq the bounded Q, a the gain or its reciprocal, whichever
    // is at least 1, and rootA the square root of a.
    Lanes g, qq, a, rootA;
    // exchange is -1 or 0, the values a vector comparison yields, so it serves directly as a
    // select mask.
    LaneMask type, exchange;
};

constexpr int64_t code(FilterType t) { return static_cast<int64_t>(t); }

// Every response's prototype terms on every lane, each lane keeping its own type's, then the
// bilinear transform: designFilterBiquad's and bilinear's operations in their order.
OSTINAR_LANE_BODY void designBody(const DesignLanes& in, double k, Lanes (&out)[5]) {
    const Lanes w = in.g * 2.0 * kPi;
    const Lanes ww = w * w;
    const Lanes qq = in.qq, a = in.a;
    const Lanes wq = w / qq;
    const Lanes inverseWw = 1.0 / ww;
    const Lanes inverseQw = 1.0 / (qq * w);
    const Lanes zero{}, one = zero + 1.0;
    const LaneMask type = in.type;
    const LaneMask bell = type == code(FilterType::Bell), highPass = type == code(FilterType::HighPass);
    const LaneMask lowPass = type == code(FilterType::LowPass), bandPass = type == code(FilterType::BandPass);
    const LaneMask highShelf = type == code(FilterType::HighShelf);
    const LaneMask lowShelf = type == code(FilterType::LowShelf);
    const LaneMask pass = highPass | lowPass;
    // The rest share the denominator 1, w / q, w^2; the notch's numerator is the starting point.
    const Lanes d2 = pass ? inverseWw : one;
    const Lanes d1 = pass ? inverseQw : wq;
    const Lanes d0 = pass ? one : ww;
    Lanes n2 = one, n1 = zero, n0 = ww;
    // The selects replace the notch's terms only where a type differs: a low shelf keeps n2 = 1
    // and takes its own n1 and n0.
    n2 = highPass ? inverseWw : n2;
    n2 = (lowPass | bandPass) ? zero : n2;
    n2 = highShelf ? a : n2;
    n1 = bell ? a * w / qq : n1;
    n1 = bandPass ? wq : n1;
    n1 = (highShelf | lowShelf) ? in.rootA * w / qq : n1;
    n0 = (highPass | bandPass) ? zero : n0;
    n0 = lowPass ? one : n0;
    n0 = lowShelf ? a * ww : n0;
    const double kk = k * k;
    const Lanes b0 = n2 + n1 * k + n0 * kk;
    const Lanes b1 = 2.0 * (n0 * kk - n2);
    const Lanes b2 = n2 - n1 * k + n0 * kk;
    const Lanes a0 = d2 + d1 * k + d0 * kk;
    const Lanes a1 = 2.0 * (d0 * kk - d2);
    const Lanes a2 = d2 - d1 * k + d0 * kk;
    const LaneMask x = in.exchange;
    // Picking the divisor first leaves one reciprocal per lane and matches bilinear, which swaps
    // before it divides.
    const Lanes inverse = 1.0 / (x ? b0 : a0);
    out[0] = (x ? a0 : b0) * inverse;
    out[1] = (x ? a1 : b1) * inverse;
    out[2] = (x ? a2 : b2) * inverse;
    out[3] = (x ? b1 : a1) * inverse;
    out[4] = (x ? b2 : a2) * inverse;
}

// Lane j of `in` from one voice's settings, as designFilterBiquad reads them; false for a design
// that is the identity.
bool prepareLane(const FilterBiquadRequest& r, const BiquadRate& rate, DesignLanes& in, int j) {
    const auto t = static_cast<FilterType>(r.type);
    // Codes 4 to 10 pass. A false return leaves the lane's fields unwritten, and the caller fills
    // them.
    if (r.type < static_cast<int32_t>(FilterType::Bell) || r.type >= static_cast<int32_t>(FilterType::Bypass))
        return false;
    const bool gained = hasGain(t);
    if (gained && r.gainDb == 0.0f) return false;
    float g = prewarpedHz(r.cutoffHz, rate);
    // The low-pass and high-pass terms divide by w and w^2, so a cutoff of 0 would make them
    // infinite; 1 Hz is the floor.
    if ((t == FilterType::HighPass || t == FilterType::LowPass) && g < 1.0f) g = 1.0f;
    const float gain = gained ? gainOf(r.gainDb) : 1.0f;
    // At -6 dB the gain is about 0.501, so a becomes about 1.995 and exchange is set: the boost is
    // designed, then inverted.
    const double a = gain > 1.0f / gain ? gain : 1.0f / gain;
    in.g[j] = static_cast<double>(g);
    in.qq[j] = r.q > kMinQ ? r.q : kMinQ;
    in.a[j] = a;
    in.rootA[j] = gained ? static_cast<float>(std::sqrt(a)) : 1.0;
    in.type[j] = r.type;
    in.exchange[j] = gained && gain < 1.0f ? -1 : 0;
    return true;
}

}  // namespace

void designFilterBiquads(const FilterBiquadRequest* requests, int32_t count, const BiquadRate& rate) {
    const LaneBuild build = laneBuild();
    const double k = halfPeriod(rate);
    for (int32_t first = 0; first < count; first += kDesignLanes) {
        const int n = std::min<int32_t>(count - first, kDesignLanes);
        const FilterBiquadRequest* r = requests + first;
        // Lanes past the last voice and identities design a plain low-pass nobody reads.
        DesignLanes in{};
        bool designed[kDesignLanes] = {};
        for (int j = 0; j < kDesignLanes; ++j) {
            // The j < n test comes first so that no request past the end is read.
            designed[j] = j < n && prepareLane(r[j], rate, in, j);
            if (!designed[j]) {
                // Ones, because the zeros of in{} would make designBody divide by zero; exchange
                // stays 0.
                in.g[j] = in.qq[j] = in.a[j] = in.rootA[j] = 1.0;
                in.type[j] = static_cast<int64_t>(FilterType::LowPass);
            }
        }
        Lanes out[5];
        runLaneKernel<designBody>(build, in, k, out);
        for (int j = 0; j < n; ++j)
            *r[j].out = designed[j]
                            ? BiquadCoefficients{out[0][j], out[1][j], out[2][j], out[3][j], out[4][j]}
                            : kBiquadIdentity;
    }
}

BiquadCoefficients designFilterBiquad(int32_t type, float cutoffHz, float q, float gainDb,
                                      const BiquadRate& rate) {
    const auto t = static_cast<FilterType>(type);
    if (type < static_cast<int32_t>(FilterType::Bell) || type >= static_cast<int32_t>(FilterType::Bypass))
        return kBiquadIdentity;
    // At 0 dB numerator and denominator are equal, so the filter would pass its input unchanged
    // anyway.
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
            // At s = jw the outer terms cancel and leave n1 / d1 = a, the full gain at the cutoff.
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
            // n2 / d2 = a lifts the top while n0 / d0 = 1 leaves 0 Hz alone; the low shelf mirrors
            // this.
            h = {a, rootA * w / qq, ww, 1.0, w / qq, ww};
            break;
        case FilterType::LowShelf:
            h = {1.0, rootA * w / qq, a * ww, 1.0, w / qq, ww};
            break;
        default:
            // With n1 = 0 the numerator vanishes at s = jw, which is the null.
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
    // Taken before the gain is turned into its reciprocal, or a cut could no longer be told from a
    // boost.
    const bool cut = gain < 1.0f;
    if (cut) gain = 1.0f / gain;
    const double sr = sampleRate;
    const auto warped = static_cast<float>(sr * std::tan(kPi * static_cast<double>(frequencyHz) / sr) / kPi);
    const double w = static_cast<double>(warped) * 2.0 * kPi;
    const double ww = w * w;
    const double g = gain;
    const double d1 = w / static_cast<double>(q);
    // This is sqrt(g) d1, rounded to float after the product, where the filter rounds the root
    // alone: g = 4 and d1 = 3 give 6.
    const double shelfN1 = static_cast<float>(std::sqrt(g * d1 * d1));
    Prototype h{1.0, g * d1, ww, 1.0, d1, ww};
    if (type == FilterType::LowShelf)
        h = {1.0, shelfN1, g * ww, 1.0, d1, ww};
    else if (type == FilterType::HighShelf)
        h = {g, shelfN1, ww, 1.0, d1, ww};
    return bilinear(h, cut, 0.5 / sr);
}

}  // namespace ostinar
