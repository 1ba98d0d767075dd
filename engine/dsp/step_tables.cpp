#include "engine/dsp/step_tables.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace ostinar {
namespace {

// The step's derivative is a sinc under a Kaiser window whose centre sits a
// little off the sinc's own, so the step's pre- and post-ringing differ and its
// midpoint falls a few ticks from its steepest rise. Positions are in ticks
// (table entries); the insertion puts entry L / 2 on the edge. The values were
// fitted so that each table has the steepest rise, the first crossing of one
// half and the extremes of the tables the edge timing was designed around,
// and the same end value (1.0015) at up to 44.1 kHz. Above that the step ends
// on 1: whatever the last entry misses of 1 is left of every edge as an
// uncorrected jump, and at 1.5 % it would fold back only 59 dB down. A saw on
// note 100 folds nothing below 15 kHz louder than -70 dB at any rate.
struct StepTableShape {
    int oversampling;
    int length;
    double sincCentreTicks;
    double windowCentreTicks;
    double windowHalfWidthTicks;
    double kaiserBeta;
    double cutoff;  // of the sinc, as a fraction of the output's Nyquist frequency
};

constexpr StepTableShape kShapes[3] = {
    {512, 16384, 8300.709073, 8237.499991, 1720.499971, 4.298042, 1.007245},
    {1024, 34950, 16605.377333, 16650.200392, 4146.199666, 5.648611, 0.954654},
    {2048, 40400, 17252.397146, 16832.249391, 5344.750186, 3.249171, 0.666230},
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

// Entry n holds the impulse summed up to n; the impulse's area is about 1, so
// the step ends near 1 without being scaled.
double stepImpulse(const StepTableShape& shape, int n) {
    const double u = (double(n) - shape.windowCentreTicks) / shape.windowHalfWidthTicks;
    if (std::fabs(u) >= 1.0) return 0.0;
    const double window = besselI0(shape.kaiserBeta * std::sqrt(1.0 - u * u)) / besselI0(shape.kaiserBeta);
    const double pi = 3.14159265358979323846;
    const double x = shape.cutoff * (double(n) - shape.sincCentreTicks) / shape.oversampling;
    const double sinc = (x == 0.0) ? 1.0 : std::sin(pi * x) / (pi * x);
    return window * sinc * shape.cutoff / shape.oversampling;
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

    out.steps.assign(size_t(l), 0.0f);
    double sum = 0.0;
    for (int n = 0; n < l; ++n) {
        sum += stepImpulse(shape, n);
        out.steps[size_t(n)] = float(sum);
    }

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
