/*
 * Collects non-finite marks lane by lane over the whole block and folds them into one answer,
 * which also decides whether the mending pass runs.
 */
#include "engine/dsp/non_finite.h"

#include <cmath>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar {

namespace {

// Eight samples a step over the whole groups, the rest one by one.
OSTINAR_LANE_BODY bool scan(const float* x, int32_t n) {
    using wide::Signed, wide::Words, wide::kWidth;
    Signed seen{};
    int32_t i = 0;
    for (; i + kWidth <= n; i += kWidth) {
        Words w;
        wide::loadLanes(w, x + i);
        markNonFinite(seen, w);
    }
    bool found = false;
    for (int k = 0; k < kWidth; ++k) found |= seen[k] != 0;
    // With n = 19 the vector loop covers samples 0 to 15 and this one 16 to 18.
    for (; i < n; ++i) found |= !std::isfinite(x[i]);
    return found;
}

}  // namespace

bool anyNonFinite(const float* x, int32_t n) { return runLaneKernel<scan>(x, n); }

bool zeroNonFinite(float* x, int32_t n) {
    // A block of finite samples is only read, never written.
    if (!anyNonFinite(x, n)) return false;
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i])) x[i] = 0.0f;
    return true;
}

}  // namespace ostinar
