#include "engine/modules/sweep_tables.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/engine_alloc.h"

namespace ostinar {

int32_t SweepTables::build() {
    free();
    sine = allocateFloats(kSize + 1);
    exp = allocateFloats(kSize);
    if (!sine || !exp) {
        free();
        return 1;
    }
    for (int32_t j = 0; j < kSize; ++j) sine[j] = static_cast<float>(std::sin(2.0 * M_PI * j / kSize));
    sine[kSize] = sine[0];
    // exp[k] = 4^((2k - 8190) / 8190): 0.25 at 0, 1 at 4095, 4 at 8190.
    for (int32_t k = 0; k < kSize; ++k)
        exp[k] = static_cast<float>(std::pow(4.0, (2.0 * k - kExpLast) / static_cast<double>(kExpLast)));
    return 0;
}

void SweepTables::free() {
    freeFloats(sine);
    freeFloats(exp);
}

namespace {

constexpr int32_t kMantissaBits = 23;
constexpr uint32_t kMantissaMask = (1u << kMantissaBits) - 1u;
constexpr int32_t kExponentBias = 127;
constexpr double kBinadeUnits = 1 << (kMantissaBits + 1);  // the binade's top, in grid steps
// Longer runs are split, so every product below stays exact in double.
constexpr int32_t kLongestRun = 1 << 24;

// 2^e as a double, for the exponents a float's grid can have.
double powerOfTwo(int32_t e) {
    constexpr int32_t kDoubleBias = 1023;
    constexpr int32_t kDoubleMantissaBits = 52;
    return std::bit_cast<double>(static_cast<uint64_t>(e + kDoubleBias) << kDoubleMantissaBits);
}

// The largest j >= 0 with j * d < limit (d > 0, limit > 0), checked on exact products so the
// rounding of the division never decides it.
double stepsBelow(double limit, double d) {
    double j = std::max(std::ceil(limit / d) - 1.0, 0.0);
    while (j > 0.0 && j * d >= limit) j -= 1.0;
    while ((j + 1.0) * d < limit) j += 1.0;
    return j;
}

// The largest j >= 0 with j * d <= limit (d > 0, limit >= 0).
double stepsWithin(double limit, double d) {
    double j = std::floor(limit / d);
    while (j > 0.0 && j * d > limit) j -= 1.0;
    while ((j + 1.0) * d <= limit) j += 1.0;
    return j;
}

}  // namespace

// A float sum is the exact sum rounded to the grid of the binade it falls in. A positive phase
// lies on its binade's grid (spacing u), so while phase + step stays below the binade's top the
// sum rounds to phase + d, d being the step rounded to a multiple of u: a run of such steps moves
// the phase by a multiple of d, and that is one exact product in double. A step that would reach
// past the binade or the wrap, starts at or below zero, or rounds a tie (decided by the grid's
// parity) is taken on its own.
float advanceSweepPhaseBy(float phase, float step, int32_t n) {
    const auto single = [&] {
        phase = advanceSweepPhase(phase, step);
        --n;
    };
    while (n > 0) {
        const auto bits = std::bit_cast<uint32_t>(phase);
        const auto exponent = static_cast<int32_t>(bits >> kMantissaBits);  // sign bit clear when positive
        if (!(phase > 0.0f) || exponent == 0 || !(step > 0.0f) || !std::isfinite(step)) {
            single();
            continue;
        }
        // Phase, step and wrap limit in grid steps of the phase's binade: all exact.
        const int32_t gridExponent = exponent - kExponentBias - kMantissaBits;
        const double toUnits = powerOfTwo(-gridExponent);
        const auto units = static_cast<double>((bits & kMantissaMask) | (kMantissaMask + 1u));
        const double q = static_cast<double>(step) * toUnits;
        const double wrap = static_cast<double>(SweepTables::kWrapLimit) * toUnits;
        const double whole = std::floor(q);
        const double rest = q - whole;
        if (rest == 0.5) {
            single();
            continue;
        }
        const double d = rest > 0.5 ? whole + 1.0 : whole;
        if (d == 0.0) {
            // Every sum rounds back to the phase itself.
            if (units <= wrap) return phase;
            single();
            continue;
        }
        // Steps 0..run-1 start where the exact sum stays in the binade, and the last lands at or
        // below the wrap.
        const double room = kBinadeUnits - units - q;
        double run = std::min(n, kLongestRun);
        if (!((run - 1.0) * d < room && units + run * d <= wrap))
            run = std::min(run, std::min(room > 0.0 ? stepsBelow(room, d) + 1.0 : 0.0,
                                         units <= wrap ? stepsWithin(wrap - units, d) : 0.0));
        if (run < 1.0) {
            single();
            continue;
        }
        phase = static_cast<float>((units + run * d) * powerOfTwo(gridExponent));
        n -= static_cast<int32_t>(run);
    }
    return phase;
}

}  // namespace ostinar
