#pragma once
// The engine's shared lookup tables: computed in double precision at preparation, stored as float,
// lent to the modules by descriptor.
#include <cstdint>

#include "engine/dsp/range_table.h"
#include "engine/ports.h"

namespace ostinar {

using TableFunction = double (*)(double);

// Fills `table` with size entries f(lo + (hi - lo) * i / size) (positions in double from the float
// bounds), plus `guard` extra entries repeating the first ones. 0 on success, 1 when the allocation
// fails (the table is then left empty).
int32_t buildRangeTable(RangeTable& table, int32_t size, float lo, float hi, TableFunction f,
                        int32_t guard = 0);
void freeRangeTable(RangeTable& table);

// Ratio table over notes -centre..+centre: entry i = semitone^(i - centre), by repeated squaring in
// double precision. Null when the allocation fails.
float* buildSemitoneTable(double semitone, int32_t size, int32_t centre);

// The functions behind the shared tables.
namespace table_functions {
double sine(double x);
double tangent(double x);
double pow512(double x);
double pow8(double x);
double pow64(double x);
double pow10(double x);
double pow16(double x);
}  // namespace table_functions

// The bounds the shared tables are built over.
inline constexpr float kExpTableLo = -3.0f, kExpTableHi = 3.0f;
inline constexpr float kTangentTableLo = 0.0f, kTangentTableHi = 1.5707964f;  // pi / 2

// A module's view of a table: the engine's when it lends one (`lent` has data), otherwise `own`,
// built here with kTableSize entries of f over [lo, hi). 0 on success, 1 when the build fails.
int32_t lendOrBuildTable(const RangeTable& lent, RangeTable& own, float lo, float hi, TableFunction f,
                         ScaledRangeLookup& view);

// The sine table every module reads: the engine's when it lends one (`lent` has data), otherwise
// `own`, built here as the engine builds its own (kTableSize entries over [0, 2 pi) and one guard
// entry equal to entry 0). `view` is set to the one in use. 0 on success, 1 when the build fails.
inline constexpr float kSineTableHi = 6.28318530717958647692f;  // 2 pi
int32_t lendOrBuildSine(const RangeTable& lent, RangeTable& own, RangeTable& view);

// Powers by repeated squaring (exact for small integer exponents).
double powerBySquaring(double base, int32_t exponent);

}  // namespace ostinar
