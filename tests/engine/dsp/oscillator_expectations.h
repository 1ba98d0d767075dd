#pragma once
// What an oscillator's pitch should measure, shared by the core's and the module's tests.

#include <cmath>

namespace ostinar::test {

inline double noteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Jitter shrinks every edge by up to this fraction, so below 1500 Hz the
// cycle comes out that much shorter at most.
inline double jitterBias(double hz) {
    if (hz < 32) return 0.006;
    if (hz < 65) return 0.003;
    if (hz < 130) return 0.002;
    if (hz < 1000) return 0.001;
    if (hz < 1500) return 0.0005;
    return 0.0;
}

}  // namespace ostinar::test
