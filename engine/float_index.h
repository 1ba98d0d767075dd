#pragma once
// Saturating float-to-int conversion for everything in the engine that turns a command cell into
// an array index. Casting a float outside the int range (or NaN) to int is undefined, and a cell
// slightly outside its range would read past a table; these helpers make both impossible.
#include <cstdint>

namespace ostinar {

// Truncates toward zero and saturates to lo..hi; NaN reads as 0 (then saturated).
inline int32_t saturatingInt(float x, int32_t lo, int32_t hi) {
    int32_t n = 0;
    if (x >= static_cast<float>(hi))
        n = hi;
    else if (x <= static_cast<float>(lo))
        n = lo;
    else if (x == x)
        n = static_cast<int32_t>(x);  // inside (lo, hi): the cast is defined
    return n < lo ? lo : (n > hi ? hi : n);
}

// A unit cell (0..1) scaled onto the entries 0..lastIndex of a table: int(unit x lastIndex).
// Cells above 1 read the last entry, cells below 0 and NaN the first.
inline int32_t unitIndex(float unit, int32_t lastIndex) {
    const float u = unit >= 0.0f ? (unit <= 1.0f ? unit : 1.0f) : 0.0f;
    return saturatingInt(u * static_cast<float>(lastIndex), 0, lastIndex);
}

}  // namespace ostinar
