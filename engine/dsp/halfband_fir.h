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
//
// The block forms give the same bits as the sample-by-sample ones and leave the line as they do:
// they work out several consecutive outputs side by side, each lane with its own four partial sums
// taken in the same order.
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

    // Most samples a block form works out in one piece (longer blocks go piece by piece).
    static constexpr int32_t kMaxBlock = 64;
    // interpolate for x[0] .. x[n - 1] in turn: x[i]'s sub-samples into u[2i] and u[2i + 1].
    static void interpolateBlock(float* line, Line& pos, const float* x, int32_t n, float* u) noexcept;
    // decimate for the pairs y[2i], y[2i + 1] in turn, i < n: the decimated samples into z[i].
    static void decimateBlock(float* line, Line& pos, const float* y, int32_t n, float* z) noexcept;

    // h[k], k = 0..65; 0 outside.
    static double coefficient(int32_t k) noexcept;
};

}  // namespace ostinar
