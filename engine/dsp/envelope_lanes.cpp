#include "engine/dsp/envelope_lanes.h"

#include <algorithm>
#include <cmath>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/lane_tiles.h"

namespace ostinar {

namespace {

using wide::Floats, wide::kTile, wide::TileRows, wide::storeTile, wide::storeRest;
using Ints = wide::Signed;
constexpr int kLanes = wide::kWidth;
constexpr int kMostSets = kVoiceSlots / kLanes;
constexpr float kSnapBelow = 1e-37f;

// kSets groups of eight voices stepped together: each group's values are a chain from sample to
// sample, the groups' chains are independent, so the processor runs them side by side. Lanes with
// no voice start at 0 and write to a scratch row.
template <int kSets>
struct Sets {
    Floats x[kSets];
    Ints below[kSets];
    float* out[kSets * kLanes];
};

struct GlideStep {
    float target, coef, level;
    OSTINAR_LANE_BODY void operator()(Floats& x, Ints& below) const {
        x += (target - x) * coef;
        below |= x < level;
    }
};

struct ReleaseStep {
    float coef, floor;
    OSTINAR_LANE_BODY void operator()(Floats& x, Ints& below) const {
        x -= x * coef;
        const Ints arriving = (x < floor) & ~below;
        const Floats magnitude = (Floats)((Ints)x & 0x7fffffff);  // |x|, as fabs
        const Ints tiny = magnitude < kSnapBelow;
        x = (arriving & tiny) != 0 ? Floats{} : x;
        below |= arriving;
    }
};

// n samples of every group, each sample's values stored to the voices' blocks four at a time.
template <int kSets, typename Step>
OSTINAR_LANE_BODY void segmentBody(Sets<kSets>& sets, int n, const Step& segment) {
    const Step step = segment;  // held apart from the blocks written, so nothing is read again
    Floats x[kSets];
    Ints below[kSets];
    for (int k = 0; k < kSets; ++k) {
        x[k] = sets.x[k];
        below[k] = sets.below[k];
    }
    int i = 0;
    for (; i + kTile <= n; i += kTile) {
        TileRows rows[kSets];
        for (int j = 0; j < kTile; ++j)
            for (int k = 0; k < kSets; ++k) {
                step(x[k], below[k]);
                rows[k][j] = x[k];
            }
        for (int k = 0; k < kSets; ++k) storeTile(sets.out + k * kLanes, i, rows[k]);
    }
    if (i < n) {
        TileRows rows[kSets]{};
        for (int j = 0; j < n - i; ++j)
            for (int k = 0; k < kSets; ++k) {
                step(x[k], below[k]);
                rows[k][j] = x[k];
            }
        for (int k = 0; k < kSets; ++k) storeRest(sets.out + k * kLanes, i, n - i, rows[k]);
    }
    for (int k = 0; k < kSets; ++k) {
        sets.x[k] = x[k];
        sets.below[k] = below[k];
    }
}

// The voices from `first` on, kSets groups of them.
template <int kSets, typename Step>
void runSets(EnvelopeLaneRun& run, int first, int n, const Step& step, float* scratch, LaneBuild build) {
    Sets<kSets> sets;
    const int lanes = run.count - first < kSets * kLanes ? run.count - first : kSets * kLanes;
    for (int k = 0; k < kSets; ++k) {
        sets.x[k] = Floats{};
        sets.below[k] = Ints{};
    }
    for (int l = 0; l < kSets * kLanes; ++l) {
        const bool used = l < lanes;
        sets.out[l] = used ? run.out[first + l] : scratch;
        if (used) sets.x[l / kLanes][l % kLanes] = run.start[first + l];
    }
    runLaneKernel<segmentBody<kSets, Step>>(build, sets, n, step);
    for (int l = 0; l < lanes; ++l) {
        run.end[first + l] = sets.x[l / kLanes][l % kLanes];
        run.below[first + l] = sets.below[l / kLanes][l % kLanes] != 0;
    }
}

// Every voice of the run, as many groups at a time as it fills (at most four).
template <typename Step>
void runSegment(EnvelopeLaneRun& run, int n, const Step& step) {
    if (n > kBlockSize) n = kBlockSize;
    alignas(32) float scratch[kBlockSize];
    const LaneBuild build = laneBuild();
    for (int first = 0; first < run.count; first += kMostSets * kLanes) {
        switch ((run.count - first + kLanes - 1) / kLanes) {
            case 1:
                runSets<1>(run, first, n, step, scratch, build);
                break;
            case 2:
                runSets<2>(run, first, n, step, scratch, build);
                break;
            case 3:
                runSets<3>(run, first, n, step, scratch, build);
                break;
            default:
                runSets<kMostSets>(run, first, n, step, scratch, build);
                break;
        }
    }
}

}  // namespace

// A voice whose value one more step leaves where it is has come to rest: every step of the block
// gives that value again, so the block is that value throughout and only the others glide.
void glideEnvelopeLanes(EnvelopeLaneRun& run, int n, float target, float coef, float level) {
    if (n > kBlockSize) n = kBlockSize;
    EnvelopeLaneRun moving;
    int movingVoice[kVoiceSlots];
    for (int k = 0; k < run.count; ++k) {
        const float x = run.start[k];
        if (x + (target - x) * coef == x) {
            std::fill_n(run.out[k], n, x);
            run.end[k] = x;
            run.below[k] = x < level;
        } else {
            movingVoice[moving.count] = k;
            moving.add(run.out[k], x);
        }
    }
    if (moving.count == run.count) {
        runSegment(run, n, GlideStep{target, coef, level});
        return;
    }
    runSegment(moving, n, GlideStep{target, coef, level});
    for (int j = 0; j < moving.count; ++j) {
        run.end[movingVoice[j]] = moving.end[j];
        run.below[movingVoice[j]] = moving.below[j];
    }
}

void releaseEnvelopeLanes(EnvelopeLaneRun& run, int n, float coef, float floor) {
    runSegment(run, n, ReleaseStep{coef, floor});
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
