#include "engine/dsp/envelope_lanes.h"

#include <cmath>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar {

namespace {

constexpr int kLanes = wide::kWidth;
using wide::Floats;
using Ints = wide::Signed;
using LaneRows = float[kBlockSize][kLanes];
constexpr float kSnapBelow = 1e-37f;

// Lanes from and to the voices of one group (unused lanes hold 0), and the rows to the blocks.
struct Group {
    Floats x{};
    Ints below{};
};

void gather(const EnvelopeLaneRun& run, int first, int lanes, Group& g) {
    for (int k = 0; k < lanes; ++k) g.x[k] = run.start[first + k];
}

void scatter(EnvelopeLaneRun& run, int first, int lanes, const Group& g, const LaneRows& rows, int n) {
    for (int k = 0; k < lanes; ++k) {
        run.end[first + k] = g.x[k];
        run.below[first + k] = g.below[k] != 0;
        float* out = run.out[first + k];
        for (int i = 0; i < n; ++i) out[i] = rows[i][k];
    }
}

OSTINAR_LANE_BODY void glideBody(Group& group, LaneRows& rows, int n, float target, float coef, float level) {
    Floats x = group.x;
    Ints below = group.below;
    for (int i = 0; i < n; ++i) {
        x += (target - x) * coef;
        wide::storeLanes(rows[i], x);
        below |= x < level;
    }
    group.x = x;
    group.below = below;
}

OSTINAR_LANE_BODY void releaseBody(Group& group, LaneRows& rows, int n, float coef, float floor) {
    Floats x = group.x;
    Ints below = group.below;
    for (int i = 0; i < n; ++i) {
        x -= x * coef;
        const Ints arriving = (x < floor) & ~below;
        const Floats magnitude = (Floats)((Ints)x & 0x7fffffff);  // |x|, as fabs
        const Ints tiny = magnitude < kSnapBelow;
        x = (arriving & tiny) != 0 ? Floats{} : x;
        below |= arriving;
        wide::storeLanes(rows[i], x);
    }
    group.x = x;
    group.below = below;
}

// Every group of the run through `kernel` (the wide or the baseline build of one body).
template <typename Kernel>
void runGroups(EnvelopeLaneRun& run, int n, Kernel kernel) {
    for (int first = 0; first < run.count; first += kLanes) {
        const int lanes = run.count - first < kLanes ? run.count - first : kLanes;
        Group g;
        alignas(32) LaneRows rows;
        gather(run, first, lanes, g);
        kernel(g, rows, n);
        scatter(run, first, lanes, g, rows, n);
    }
}

}  // namespace

void glideEnvelopeLanes(EnvelopeLaneRun& run, int n, float target, float coef, float level) {
    if (n > kBlockSize) n = kBlockSize;
    const bool wide = wideLanesEnabled();
    runGroups(run, n, [&](Group& g, LaneRows& rows, int length) {
        runLaneKernel<glideBody>(wide, g, rows, length, target, coef, level);
    });
}

void releaseEnvelopeLanes(EnvelopeLaneRun& run, int n, float coef, float floor) {
    if (n > kBlockSize) n = kBlockSize;
    const bool wide = wideLanesEnabled();
    runGroups(run, n, [&](Group& g, LaneRows& rows, int length) {
        runLaneKernel<releaseBody>(wide, g, rows, length, coef, floor);
    });
}

void glideEnvelopeOneByOne(EnvelopeLaneRun& run, int n, float target, float coef, float level) {
    for (int k = 0; k < run.count; ++k) {
        float x = run.start[k];
        bool below = false;
        for (int i = 0; i < n; ++i) {
            x += (target - x) * coef;
            run.out[k][i] = x;
            if (x < level) below = true;
        }
        run.end[k] = x;
        run.below[k] = below;
    }
}

void releaseEnvelopeOneByOne(EnvelopeLaneRun& run, int n, float coef, float floor) {
    for (int k = 0; k < run.count; ++k) {
        float x = run.start[k];
        bool below = false;
        for (int i = 0; i < n; ++i) {
            x -= x * coef;
            if (!below && x < floor) {
                below = true;
                if (std::fabs(x) < kSnapBelow) x = 0.0f;
            }
            run.out[k][i] = x;
        }
        run.end[k] = x;
        run.below[k] = below;
    }
}

}  // namespace ostinar
