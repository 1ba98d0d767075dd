#pragma once
// The fixed ways in which module commands decode stored values.

#include "plugin/params/float_to_int.h"

namespace ostinar::reading {

// 1 when the value is below one half, else 0 (a switch whose "on" is its lower half).
inline int onBelowHalf(float v) { return v < 0.5f ? 1 : 0; }
// 1 when the value is one half or more, else 0.
inline int onFromHalf(float v) { return v >= 0.5f ? 1 : 0; }

// Position 0..k-1 of a k-way choice: the number of thresholds j/k that the value
// reaches, compared in double precision (a value on a threshold belongs above it;
// NaN gives 0).
inline int choice(float v, int k) {
    const double x = v;
    int position = 0;
    for (int j = 1; j < k; ++j)
        if (x >= static_cast<double>(j) / static_cast<double>(k)) ++position;
    return position;
}

// Bipolar -1..1 from a stored 0..1.
inline float bipolar(float v) { return v * 2.0f - 1.0f; }

// A MIDI note number from a stored 0..1: trunc(v * 127 + 0.5).
inline int note(float v) { return saturatingToInt(v * 127.0f + 0.5f); }

// Cells the engine uses as table positions (x * 24, x * 47) must stay within
// 0..1 whatever a host or a chunk stored.
inline float unitRange(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; }

}  // namespace ostinar::reading
