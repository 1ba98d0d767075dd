#pragma once
// Second-order section in direct form I, in double precision, whose coefficients glide toward a
// target by a fixed share per sample (c <- c - (c - t) k) so a changed setting never clicks:
//
//   y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2
//
// Shared by the voltage-controlled filter and the formant bands; each designs its own coefficients.
#include <cstdint>

namespace ostinar {

struct BiquadCoefficients {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// The identity: passes the input unchanged.
inline constexpr BiquadCoefficients kBiquadIdentity{};

struct BiquadMemory {
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

// n samples from `in` to `out` (the same buffer is fine), each output rounded to float.
inline void runGlidingBiquad(BiquadCoefficients& c, const BiquadCoefficients& t, double glide,
                             BiquadMemory& m, const float* in, float* out, int32_t n) {
    double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
    double x1 = m.x1, x2 = m.x2, y1 = m.y1, y2 = m.y2;
    for (int32_t i = 0; i < n; ++i) {
        b0 -= (b0 - t.b0) * glide;
        b1 -= (b1 - t.b1) * glide;
        b2 -= (b2 - t.b2) * glide;
        a1 -= (a1 - t.a1) * glide;
        a2 -= (a2 - t.a2) * glide;
        const double x = in[i];
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        out[i] = static_cast<float>(y);
    }
    c = BiquadCoefficients{b0, b1, b2, a1, a2};
    m = BiquadMemory{x1, x2, y1, y2};
}

}  // namespace ostinar
