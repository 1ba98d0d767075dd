#include "engine/tables.h"

#include "engine/engine_alloc.h"

namespace ostinar {

int32_t buildRangeTable(RangeTable& table, int32_t size, float lo, float hi, TableFunction f, int32_t guard) {
    freeRangeTable(table);
    float* data = allocateFloats(static_cast<std::size_t>(size + guard));
    if (!data) return 1;
    const double dlo = lo;
    const double span = static_cast<double>(hi) - dlo;
    for (int32_t i = 0; i < size; ++i) data[i] = static_cast<float>(f(dlo + span * i / size));
    for (int32_t g = 0; g < guard; ++g) data[size + g] = data[g % size];
    table.size = size;
    table.data = data;
    table.lo = lo;
    table.hi = hi;
    return 0;
}

void freeRangeTable(RangeTable& table) {
    freeFloats(table.data);
    table.size = 0;
}

double powerBySquaring(double base, int32_t exponent) {
    const bool negative = exponent < 0;
    auto n = static_cast<int64_t>(exponent);
    if (negative) n = -n;
    double result = 1.0;
    double square = base;
    while (n > 0) {
        if (n & 1) result *= square;
        square *= square;
        n >>= 1;
    }
    return negative ? 1.0 / result : result;
}

float* buildSemitoneTable(double semitone, int32_t size, int32_t centre) {
    float* data = allocateFloats(static_cast<std::size_t>(size));
    if (!data) return nullptr;
    for (int32_t i = 0; i < size; ++i) data[i] = static_cast<float>(powerBySquaring(semitone, i - centre));
    return data;
}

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
