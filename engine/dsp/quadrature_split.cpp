#include "engine/dsp/quadrature_split.h"

#include <cmath>

namespace ostinar {

namespace {

constexpr double kTiny = 1e-38;

// b0..b8 and a1..a8 of the elliptic-like low-pass.
constexpr double kB[9] = {0.12585454542618, 0.96438553867531, 3.27376253816944,
                          6.42909361229117, 7.98772505773017, 6.42909361229206,
                          3.27376253817034, 0.96438553867572, 0.12585454542625};
constexpr double kA[8] = {3.73624766712143, 6.95177686799015, 7.87430358996077, 5.90571152388477,
                          2.94899084252242, 0.96072046450491, 0.18299484906156, 0.01657674088905};

// Stage coefficients of chain I and chain Q.
constexpr double kChain[2][QuadratureSplit::kStages] = {
    {0.99817381160891, 0.98333711008047, 0.91392681893966, 0.61566869469273, -0.15356607944091},
    {-0.67135003610339, 0.28765342430573, 0.81266412430605, 0.96167174674846, 0.99320251668884},
};

inline double flushed(double v) { return std::fabs(v) < kTiny ? 0.0 : v; }

}  // namespace

float QuadratureSplit::lowPass(float x) noexcept {
    const double in = x;
    double y = kB[0] * in;
    for (int k = 0; k < kLowPassOrder; ++k) y += kB[k + 1] * lowPassIn[k] - kA[k] * lowPassOut[k];
    y = flushed(y);
    for (int k = kLowPassOrder - 1; k > 0; --k) {
        lowPassIn[k] = lowPassIn[k - 1];
        lowPassOut[k] = lowPassOut[k - 1];
    }
    lowPassIn[0] = in;
    lowPassOut[0] = y;
    return static_cast<float>(y);
}

void QuadratureSplit::split(float p, float& i, float& q) noexcept {
    double out[2];
    for (int c = 0; c < 2; ++c) {
        double s = p;
        for (int k = 0; k < kStages; ++k) {
            const double r = (s + chainOut[c][k]) * kChain[c][k] - chainIn[c][k];
            chainIn[c][k] = s;
            chainOut[c][k] = r;
            s = r;
        }
        s = flushed(s);
        chainOut[c][kStages - 1] = s;
        out[c] = s;
    }
    i = static_cast<float>(out[0]);
    q = static_cast<float>(out[1]);
}

}  // namespace ostinar
