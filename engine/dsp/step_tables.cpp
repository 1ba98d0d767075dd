#include "engine/dsp/step_tables.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace ostinar {
namespace {

struct StepTableShape {
    int oversampling;
    int length;
    double cutoff;  // -6 dB point of the impulse, as a fraction of the sample rate
    double kaiserBeta;
};

// Up to 48 kHz the pass band must reach the top of hearing, so the cut-off
// sits at Nyquist and the window trades a 0.17 fs transition for more than
// 80 dB of stop band: everything that could fold below 15 kHz is stopped.
// At higher rates the shorter table is given a lower cut-off instead.
constexpr StepTableShape kShapes[3] = {
    {512, 16384, 0.5, 8.6},
    {1024, 34950, 0.5, 8.6},
    {2048, 40400, 0.4, 8.6},
};

double besselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    const double q = x * x * 0.25;
    for (int k = 1; k < 64; ++k) {
        term *= q / (double(k) * double(k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

struct OwnedStepTable {
    StepTable table;
    std::vector<float> steps;
    std::vector<float> phases;
};

void build(const StepTableShape& shape, OwnedStepTable& out) {
    const int f = shape.oversampling;
    const int l = shape.length;
    const int c = l / 2;
    const double halfWidth = double(c) / f;  // in samples
    const double norm = besselI0(shape.kaiserBeta);
    const double pi = 3.14159265358979323846;

    // Impulse at the midpoints between entries, integrated so that entry n
    // holds the area up to n; then scaled so the sum runs exactly 0 -> 1.
    std::vector<double> area(size_t(l), 0.0);
    double sum = 0.0;
    for (int n = 1; n < l; ++n) {
        const double t = (double(n) - 0.5 - c) / f;
        const double u = t / halfWidth;
        const double window = besselI0(shape.kaiserBeta * std::sqrt(std::max(0.0, 1.0 - u * u))) / norm;
        const double x = 2.0 * shape.cutoff * t;
        const double sinc = (x == 0.0) ? 1.0 : std::sin(pi * x) / (pi * x);
        sum += window * sinc;
        area[size_t(n)] = sum;
    }
    out.steps.assign(size_t(l), 0.0f);
    for (int n = 0; n < l; ++n) out.steps[size_t(n)] = float(area[size_t(n)] / sum);
    out.steps[0] = 0.0f;
    out.steps[size_t(l - 1)] = 1.0f;

    const int taps = (l + f - 1) / f + 1;
    out.phases.assign(size_t(f) * size_t(taps), 1.0f);
    for (int ph = 0; ph < f; ++ph)
        for (int k = 0; k < taps; ++k) {
            const int64_t i = int64_t(ph) + int64_t(k) * f;
            if (i < l) out.phases[size_t(ph) * size_t(taps) + size_t(k)] = out.steps[size_t(i)];
        }

    StepTable& t = out.table;
    t.oversampling = f;
    t.tickFraction = 1.0f / float(f);
    t.length = l;
    t.centre = c;
    t.span = l / f;
    t.rewind = (t.span / 2) / 2;
    t.tapsPerPhase = taps;
    while ((1 << t.oversamplingShift) < f) ++t.oversamplingShift;
    t.steps = out.steps.data();
    t.phases = out.phases.data();
}

const OwnedStepTable* tables() {
    static const std::unique_ptr<OwnedStepTable[]> all = [] {
        std::unique_ptr<OwnedStepTable[]> t(new OwnedStepTable[3]);
        for (int i = 0; i < 3; ++i) build(kShapes[i], t[i]);
        return t;
    }();
    return all.get();
}

}  // namespace

const StepTable& stepTableForSampleRate(double sampleRate) {
    const OwnedStepTable* t = tables();
    if (sampleRate <= 44100.0) return t[0].table;
    if (sampleRate <= 48000.0) return t[1].table;
    return t[2].table;
}

void prepareStepTables() { (void)tables(); }

}  // namespace ostinar
