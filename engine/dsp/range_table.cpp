#include "engine/dsp/range_table.h"

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/range_table_lanes.h"

namespace ostinar {

float lookupLinear(const RangeTable& table, float x) {
    if (!table.data || table.size <= 0) return 0.0f;
    const float span = table.hi - table.lo;
    float pos = (x - table.lo) * static_cast<float>(table.size) / span;
    const auto last = static_cast<float>(table.size - 1);
    if (!(pos > 0.0f)) pos = 0.0f;  // also catches NaN
    if (pos > last) pos = last;
    const auto i = static_cast<int32_t>(pos);
    const float frac = pos - static_cast<float>(i);
    const float next = i + 1 < table.size ? table.data[i + 1] : table.data[i];
    return table.data[i] + frac * (next - table.data[i]);
}

namespace {

// Eight values at a time; the last group, when the count is not a multiple of eight, is the last
// eight values again (the ones before them come out the same), so that no value goes one by one
// unless there are fewer than eight. Returns how many values are done.
OSTINAR_LANE_BODY int readScaled(const ScaledLanes& t, const float* x, float* y, int n) {
    using wide::Floats, wide::kWidth;
    if (n < kWidth) return 0;
    for (int k = 0;; k += kWidth) {
        if (k + kWidth > n) k = n - kWidth;
        Floats v, r;
        wide::loadLanes(v, x + k);
        readScaledLanes(t, v, r);
        wide::storeLanes(y + k, r);
        if (k + kWidth == n) return n;
    }
}

}  // namespace

void ScaledRangeLookup::readBlock(const float* x, float* y, int n) const {
    const int done = table_.size < 2 ? 0 : runLaneKernel<readScaled>(ScaledLanes(*this), x, y, n);
    for (int k = done; k < n; ++k) y[k] = (*this)(x[k]);
}

}  // namespace ostinar
