#pragma once
// ScaledRangeLookup's value for eight arguments at once, for lane kernels (see lane_dispatch.h):
// the same operations argument by argument, so the same results. The table reads go pair by pair,
// at indices held within the table, and the values at or beyond the ends are chosen afterwards.
#include "engine/dsp/range_table.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar {

// What the eight-at-a-time reader keeps of a lookup; the table needs two entries or more.
struct ScaledLanes {
    explicit ScaledLanes(const ScaledRangeLookup& lookup)
        : data(lookup.table().data),
          last(lookup.table().size - 1),
          scale(lookup.scale()),
          offset(lookup.offset()),
          lo(lookup.table().lo),
          hi(lookup.table().hi),
          first(data[0]),
          end(data[last]) {}
    const float* data;
    int last;
    float scale, offset, lo, hi;
    float first, end;  // the values below and above the table
};

OSTINAR_LANE_BODY void readScaledLanes(const ScaledLanes& t, const wide::Floats& v, wide::Floats& r) {
    using wide::Floats, wide::Signed;
    const Signed lastIndex = Signed{} + t.last, zero = Signed{};
    const Floats scaled = v * t.scale + t.offset;
    Signed i = __builtin_convertvector(scaled, Signed);
    const Floats fr = scaled - __builtin_convertvector(i, Floats);
    i = i < lastIndex ? i : lastIndex;
    i = i > zero ? i : zero;
    // Entries i and i + 1 in one read; at the last entry both are the last (read as the second of
    // the pair before it, so that nothing past the table is read).
    const Signed atLast = i == lastIndex;
    Floats a, b;
    wide::gatherPairs(a, b, t.data, i + atLast);
    a = atLast ? b : a;
    r = (1.0f - fr) * a + fr * b;
    r = v > t.lo ? r : Floats{} + t.first;  // below the table, and NaN
    r = v >= t.hi ? Floats{} + t.end : r;
}

}  // namespace ostinar
