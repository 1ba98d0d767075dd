#pragma once
// clampFinite (saturator.h) lane by lane, for any vector of floats of the lane kernels: NaN (the one
// value unequal to itself) becomes 0 under a mask, then the bounds are a minimum and a maximum, which
// these selects compile to: four operations for the group, the same values to the bit.
#include "engine/dsp/lane_dispatch.h"

namespace ostinar {

template <typename V>
OSTINAR_LANE_BODY void clampFiniteLanes(V& v, float limit) {
    const auto equal = v == v;
    v = (V)((decltype(equal))v & equal);
    const V high = V{} + limit, low = V{} - limit;
    v = v < high ? v : high;
    v = v > low ? v : low;
}

}  // namespace ostinar
