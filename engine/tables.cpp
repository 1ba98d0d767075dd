/*
 * Builds the sampled function tables and the semitone ratio table, computing in double and storing
 * floats. Modules obtain a table through the lendOrBuild functions, which prefer the lent one and
 * otherwise fill the caller's own. Failed allocations come back as 1 or null.
 */
#include "engine/tables.h"

#include <cmath>

#include "engine/engine_alloc.h"
#include "engine/engine_constants.h"

namespace ostinar {

int32_t buildRangeTable(RangeTable& table, int32_t size, float lo, float hi, TableFunction f, int32_t guard) {
    // Dropping the old entries first lets a table be rebuilt, and leaves it empty if the
    // allocation below fails.
    freeRangeTable(table);
    float* data = allocateFloats(static_cast<std::size_t>(size + guard));
    if (!data) return 1;
    const double dlo = lo;
    const double span = static_cast<double>(hi) - dlo;
    // Dividing by size keeps hi itself out: size 4 over 0 to 1 samples 0, 0.25, 0.5 and 0.75.
    for (int32_t i = 0; i < size; ++i) data[i] = static_cast<float>(f(dlo + span * i / size));
    for (int32_t g = 0; g < guard; ++g) data[size + g] = data[g % size];
    table.size = size;
    table.data = data;
    table.lo = lo;
    table.hi = hi;
    return 0;
}

void freeRangeTable(RangeTable& table) {
    // Readers see the entries as constant; the engine allocated them in buildRangeTable.
    float* data = const_cast<float*>(table.data);
    freeFloats(data);
    table.data = nullptr;
    table.size = 0;
}

namespace table_functions {
double sine(double x) { return std::sin(x); }
double tangent(double x) { return std::tan(x); }
double pow512(double x) { return std::pow(512.0, x); }
double pow8(double x) { return std::pow(8.0, x); }
double pow64(double x) { return std::pow(64.0, x); }
double pow10(double x) { return std::pow(10.0, x); }
double pow16(double x) { return std::pow(16.0, x); }
}  // namespace table_functions

int32_t lendOrBuildTable(const RangeTable& lent, RangeTable& own, float lo, float hi, TableFunction f,
                         ScaledRangeLookup& view) {
    const RangeTable* t = &lent;
    // A lent table is taken as it is; lo, hi and f then go unused, so it must already cover the
    // same range.
    if (!lent.data) {
        if (buildRangeTable(own, kTableSize, lo, hi, f) != 0) return 1;
        t = &own;
    }
    view = ScaledRangeLookup(*t);
    return 0;
}

int32_t lendOrBuildSine(const RangeTable& lent, RangeTable& own, RangeTable& view) {
    if (lent.data) {
        view = lent;
        return 0;
    }
    if (buildRangeTable(own, kTableSize, 0.0f, kSineTableHi, table_functions::sine, 1) != 0) return 1;
    view = own;
    return 0;
}

double powerBySquaring(double base, int32_t exponent) {
    const bool negative = exponent < 0;
    // Widened before negating, since the lowest int32_t has no positive counterpart.
    auto n = static_cast<int64_t>(exponent);
    if (negative) n = -n;
    double result = 1.0;
    double square = base;
    while (n > 0) {
        // Each set bit multiplies in its power: exponent 5 (binary 101) takes base, skips base^2,
        // then takes base^4.
        if (n & 1) result *= square;
        square *= square;
        n >>= 1;
    }
    return negative ? 1.0 / result : result;
}

float* buildSemitoneTable(double semitone, int32_t size, int32_t centre) {
    float* data = allocateFloats(static_cast<std::size_t>(size));
    if (!data) return nullptr;
    // Entry centre is exactly 1; with size 5 and centre 2 the exponents run from -2 to 2.
    for (int32_t i = 0; i < size; ++i) data[i] = static_cast<float>(powerBySquaring(semitone, i - centre));
    return data;
}

}  // namespace ostinar
