#pragma once
// 2x oversampling with one 66-tap symmetric low-pass h (pass band to about 18 kHz, more than 78 dB
// of rejection from 22.05 kHz up at an 88.2 kHz doubled rate), used both ways:
//
//   interpolate: x --> u0, u1      u0 = 2 sum_j h[2j + 1] s(j + 1),  u1 = 2 sum_j h[2j + 2] s(j + 1)
//   decimate:    y0, y1 --> z      z = sum_i h[i] r(i)
//
// s(k) is the input k samples back (the newest sample enters the sums one sample later) and r(i)
// the sub-sample i steps back, r(0) the newest. Sums in double precision. Round trip: unity gain
// for small signals, 65 sub-samples (32.5 samples) of latency.
//
// Delay lines are mirrored (entries 0..255 repeat 256..511), so every sum reads consecutive memory
// behind the write position without wrap-around tests.
#include <cstdint>

namespace ostinar {

class HalfBandFir {
public:
    static constexpr int32_t kTaps = 66;
    static constexpr int32_t kPhaseLength = 33;
    static constexpr int32_t kLineLength = 512;
    static constexpr int32_t kLineHalf = 256;

    // Write position in one mirrored line of kLineLength floats.
    struct Line {
        int32_t main = kLineHalf;
        int32_t mirror = 0;
    };

    // Appends x to the line and returns its two sub-samples.
    static void interpolate(float* line, Line& pos, float x, float& u0, float& u1) noexcept;
    // Appends y0 then y1 to the line and returns the decimated sample.
    static float decimate(float* line, Line& pos, float y0, float y1) noexcept;

    // h[k], k = 0..65; 0 outside.
    static double coefficient(int32_t k) noexcept;
};

}  // namespace ostinar
