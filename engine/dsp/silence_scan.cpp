/*
 * Tests a block by gathering the failures of whole groups in a lane mask, folding that mask into
 * one bool, then testing the leftover samples.
 */
#include "engine/dsp/silence_scan.h"

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar {

namespace {

// Eight samples a step over the whole groups, the rest one by one.
OSTINAR_LANE_BODY bool zeros(const float* x, int32_t n) {
    using wide::Floats, wide::Signed, wide::kWidth;
    Signed other{};
    int32_t i = 0;
    for (; i + kWidth <= n; i += kWidth) {
        Floats v;
        wide::loadLanes(v, x + i);
        // NaN compares unequal and marks its lane; -0.0 equals zero and passes.
        other |= v != Floats{};
    }
    bool all = true;
    for (int k = 0; k < kWidth; ++k) all &= other[k] == 0;
    // For n = 19 this reads samples 16 to 18; an empty block skips both loops and gives true.
    for (; i < n; ++i) all &= x[i] == 0.0f;
    return all;
}

OSTINAR_LANE_BODY bool within(const float* x, int32_t n, double bound) {
    using wide::Doubles, wide::Floats, wide::Longs, wide::kWidth;
    const Doubles high = Doubles{} + bound, low = Doubles{} - bound;
    Longs outside{};
    int32_t i = 0;
    for (; i + kWidth <= n; i += kWidth) {
        Floats v;
        wide::loadLanes(v, x + i);
        const Doubles d = __builtin_convertvector(v, Doubles);
        // Negating the in-range test makes NaN, which fails both compares, count as outside.
        outside |= ~((d > low) & (d < high));
    }
    bool all = true;
    for (int k = 0; k < kWidth; ++k) all &= outside[k] == 0;
    for (; i < n; ++i) {
        const auto d = static_cast<double>(x[i]);
        // With a bound of 0 or less no sample passes, not even 0.0.
        all &= d > -bound && d < bound;
    }
    return all;
}

}  // namespace

bool allZero(const float* x, int32_t n) { return runLaneKernel<zeros>(x, n); }

bool allWithin(const float* x, int32_t n, double bound) { return runLaneKernel<within>(x, n, bound); }

}  // namespace ostinar
