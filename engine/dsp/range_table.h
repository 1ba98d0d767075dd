#pragma once
// A lookup table over an argument range [lo, hi): entry i = f(lo + (hi - lo) i / size), some
// tables with guard entries past the end that repeat the first ones. The engine owns the shared
// tables; modules hold copies of the descriptor and never free `data`.
//
// Two readers, which round differently and are kept apart on purpose:
// lookupLinear maps the argument as (x - lo) size / (hi - lo) and interpolates
// a + f (b - a); ScaledRangeLookup folds the mapping into one multiply-add
// x scale + offset and weights (1 - f) a + f b, as the oscillator's
// exponential FM reads its 16^x table.
#include <algorithm>
#include <cstdint>

namespace ostinar {

struct RangeTable {
    int32_t size = 0;
    const float* data = nullptr;
    float lo = 0.0f;
    float hi = 0.0f;
};

// The argument clamped to the table (NaN reads entry 0), linearly interpolated; 0 from an empty table.
float lookupLinear(const RangeTable& table, float x);

// A table of one cycle over `size` entries and a guard entry after them equal to the first, read
// at a phase in entries, linearly interpolated from the entry below. Float wraps leave a phase just
// outside the cycle: slightly below 0 reads on from the first entry, and a phase that rounded onto
// the cycle's end (a tiny negative phase plus the size is the size itself in float) or beyond it
// is wrapped as an entry index, in integers, so that no phase reads outside the table.
inline float readCycle(const float* data, int32_t size, float phase) {
    auto i = static_cast<int32_t>(phase);
    const float f = phase - static_cast<float>(i);
    if (i >= size || i < 0) {
        i %= size;
        if (i < 0) i += size;
    }
    return (1.0f - f) * data[i] + f * data[i + 1];
}
inline float readCycle(const RangeTable& table, float phase) {
    return readCycle(table.data, table.size, phase);
}

class ScaledRangeLookup {
public:
    ScaledRangeLookup() = default;
    explicit ScaledRangeLookup(const RangeTable& table) : table_(table) {
        const float range = table.hi - table.lo;
        scale_ = range != 0.0f ? float(table.size) / range : 0.0f;
        offset_ = range != 0.0f ? -float(table.size) * table.lo / range : 0.0f;
    }

    // At or above hi the last entry, at or below lo (and for NaN) the first.
    float operator()(float x) const {
        const int last = table_.size - 1;
        if (x >= table_.hi) return table_.data[last];
        if (!(x > table_.lo)) return table_.data[0];
        const float y = x * scale_ + offset_;
        int i = int(y);
        const float fr = y - float(i);
        i = std::min(i, last);
        const int next = std::min(i + 1, last);
        return (1.0f - fr) * table_.data[i] + fr * table_.data[next];
    }

    // y[k] = (*this)(x[k]) for n values, eight at a time (engine/dsp/range_table_lanes.h): the
    // same operations value by value, so the same results. x and y must not overlap.
    void readBlock(const float* x, float* y, int n) const;

    // What a reader that runs several values at a time needs: y = x scale + offset indexes data.
    const RangeTable& table() const { return table_; }
    float scale() const { return scale_; }
    float offset() const { return offset_; }

private:
    RangeTable table_;
    float scale_ = 0.0f;
    float offset_ = 0.0f;
};

}  // namespace ostinar
