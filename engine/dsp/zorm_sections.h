#pragma once
// One-pole sections of the Zorm high-pass, band-pass and band-reject models, in double precision.
//
//   high-pass section: y = a (u - u_prev) + p y_prev, with e = 2 f / sr - 1, p = c e^2, a = c / (2 - p)
//   low-pass section:  y = u - (u - y_prev) q,        with q = (2 f / sr - 1)^2
//
// c is 1 below the highest cutoff; a cutoff asked above it is held there and lowers the gain instead,
// c = 10^(1.2 (1 - f / fmax)), so a sweep past the top fades out rather than folding back.
// Outputs too small to matter (below 1e-38) are set to 0 where the models ask for it.
#include <cmath>
#include <cstdint>

namespace ostinar {

struct ZormHighPassPole {
    double p = 0.0;
    double a = 0.0;
};

struct ZormSectionLimits {
    float maxCutoff = 0.0f;
    float maxCutoffInverse = 0.0f;
    float samplePeriod = 0.0f;
};

inline ZormHighPassPole zormHighPassPole(float cutoffHz, const ZormSectionLimits& l) {
    double c = 1.0;
    float f = cutoffHz;
    if (f >= l.maxCutoff) {
        c = std::pow(10.0, static_cast<double>((24.0f - 24.0f * f * l.maxCutoffInverse) * 0.05f));
        f = l.maxCutoff;
    }
    const double e = 2.0 * static_cast<double>(f) * static_cast<double>(l.samplePeriod) - 1.0;
    const double p = e * e * c;
    return ZormHighPassPole{p, c / (2.0 - p)};
}

inline double zormLowPassPole(float cutoffHz, const ZormSectionLimits& l) {
    const double e = 2.0 * static_cast<double>(cutoffHz) * static_cast<double>(l.samplePeriod) - 1.0;
    return e * e;
}

// Working copies of one voice's section memories: high-pass inputs and outputs, low-pass outputs.
struct ZormSectionMemory {
    double highPassIn[4] = {};
    double highPassOut[4] = {};
    double lowPass[4] = {};
};

inline double zormFlush(double y) { return std::fabs(y) < 1e-38 ? 0.0 : y; }

inline double zormHighPassSection(ZormSectionMemory& m, int n, const ZormHighPassPole& h, double u) {
    const double y = h.a * (u - m.highPassIn[n]) + h.p * m.highPassOut[n];
    m.highPassIn[n] = u;
    return y;
}

inline double zormLowPassSection(double y, double u, double q) { return u - (u - y) * q; }

// Four high-pass sections in series.
inline double zormHighPassStep(ZormSectionMemory& m, const ZormHighPassPole& h, double x) {
    double u = x;
    for (int n = 0; n < 4; ++n) {
        u = zormFlush(zormHighPassSection(m, n, h, u));
        m.highPassOut[n] = u;
    }
    return u;
}

// Four low-pass/high-pass pairs in series.
inline double zormBandPassStep(ZormSectionMemory& m, const ZormHighPassPole& h, double q, double x) {
    double u = x;
    for (int n = 0; n < 4; ++n) {
        u = zormFlush(zormLowPassSection(m.lowPass[n], u, q));
        m.lowPass[n] = u;
        u = zormHighPassSection(m, n, h, u);
        if (n == 3) u = zormFlush(u);
        m.highPassOut[n] = u;
    }
    return u;
}

// Four low-pass sections and, beside them, four high-pass sections, both fed with the input; summed.
inline double zormBandRejectStep(ZormSectionMemory& m, const ZormHighPassPole& h, double q, double x) {
    double low = x, high = x;
    for (int n = 0; n < 4; ++n) {
        low = zormLowPassSection(m.lowPass[n], low, q);
        m.lowPass[n] = low;
        high = zormHighPassSection(m, n, h, high);
        m.highPassOut[n] = high;
    }
    return low + high;
}

}  // namespace ostinar
