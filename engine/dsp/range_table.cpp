#include "engine/dsp/range_table.h"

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

}  // namespace ostinar
