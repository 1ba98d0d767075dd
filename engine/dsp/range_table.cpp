#include "engine/dsp/range_table.h"

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/wide_kernel.h"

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

// Eight values at a time, as many as make whole groups (returned); the table reads go pair by pair,
// at indices held within the table, and the values at or beyond the ends are chosen afterwards.
OSTINAR_LANE_BODY int readScaled(const RangeTable& t, float scale, float offset, const float* x, float* y,
                                 int n) {
    using wide::Floats, wide::Signed, wide::kWidth, wide::loadLanes, wide::storeLanes, wide::gatherPairs;
    const int last = t.size - 1;
    if (last < 1) return 0;  // too short for pairs: value by value
    const Floats first = Floats{} + t.data[0], end = Floats{} + t.data[last];
    const Signed lastIndex = Signed{} + last, zero = Signed{};
    int k = 0;
    for (; k + kWidth <= n; k += kWidth) {
        Floats v;
        loadLanes(v, x + k);
        const Floats scaled = v * scale + offset;
        Signed i = __builtin_convertvector(scaled, Signed);
        const Floats fr = scaled - __builtin_convertvector(i, Floats);
        i = i < lastIndex ? i : lastIndex;
        i = i > zero ? i : zero;
        // Entries i and i + 1 in one read; at the last entry both are the last (read as the
        // second of the pair before it, so that nothing past the table is read).
        const Signed atLast = i == lastIndex;
        Floats a, b;
        gatherPairs(a, b, t.data, i + atLast);
        a = atLast ? b : a;
        Floats r = (1.0f - fr) * a + fr * b;
        r = v > t.lo ? r : first;  // below the table, and NaN
        r = v >= t.hi ? end : r;
        storeLanes(y + k, r);
    }
    return k;
}

}  // namespace

void ScaledRangeLookup::readBlock(const float* x, float* y, int n) const {
    for (int k = runLaneKernel<readScaled>(table_, scale_, offset_, x, y, n); k < n; ++k)
        y[k] = (*this)(x[k]);
}

}  // namespace ostinar
