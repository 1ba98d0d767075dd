#pragma once
// The engine's shared lookup tables: computed in double precision at preparation, stored as float,
// lent to the modules by descriptor.
#include <cstdint>

#include "engine/ports.h"

namespace ostinar {

using TableFunction = double (*)(double);

// Fills `table` with size entries f(lo + (hi - lo) * i / size) (positions in double from the float
// bounds), plus `guard` extra entries repeating the first ones. 0 on success, 1 when the allocation
// fails (the table is then left empty).
int32_t buildRangeTable(RangeTable& table, int32_t size, float lo, float hi, TableFunction f, int32_t guard = 0);
void freeRangeTable(RangeTable& table);

// Ratio table over notes -centre..+centre: entry i = semitone^(i - centre), by repeated squaring in
// double precision. Null when the allocation fails.
float* buildSemitoneTable(double semitone, int32_t size, int32_t centre);

// Powers by repeated squaring (exact for small integer exponents).
double powerBySquaring(double base, int32_t exponent);

}  // namespace ostinar
