#pragma once
// What an oscillator's pitch should measure, and the tables its core reads, shared by the core's
// and the module's tests.

#include <cmath>
#include <vector>

#include "engine/dsp/range_table.h"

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

// Sine and 16^x tables built the way the engine builds them.
struct OscillatorTables {
    std::vector<float> sine, exp16;
    OscillatorTables() : sine(8193), exp16(8192) {
        for (int j = 0; j < 8192; ++j) sine[size_t(j)] = float(std::sin(double(j) * 2.0 * kTablePi / 8192.0));
        sine[8192] = sine[0];
        for (int j = 0; j < 8192; ++j) exp16[size_t(j)] = float(std::pow(16.0, -3.0 + 6.0 * j / 8192.0));
    }
    RangeTable sineTable() const { return {8192, sine.data(), 0.0f, float(2.0 * kTablePi)}; }
    RangeTable exp16Table() const { return {8192, exp16.data(), -3.0f, 3.0f}; }

private:
    static constexpr double kTablePi = 3.14159265358979323846;
};

inline const OscillatorTables& oscillatorTables() {
    static const OscillatorTables t;
    return t;
}

}  // namespace ostinar::test
