#include "engine/dsp/sample_hold_lanes.h"

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar {

namespace {
using wide::Floats, wide::Signed, wide::kWidth, wide::loadLanes, wide::storeLanes;
static_assert(kVoiceLanes % kWidth == 0);

// Eight lanes at a time, every sample of the chunk with the lanes' state in registers. Without a
// clocked lane only the glide runs.
OSTINAR_LANE_BODY void sampleHoldBody(SampleHoldLanes& lanes, float c, const LaneBlock* taken, LaneBlock& out,
                                      int n) {
    for (int l = 0; l < kVoiceLanes; l += kWidth) {
        Floats held, y;
        loadLanes(held, &lanes.held[l]);
        loadLanes(y, &lanes.current[l]);
        if (taken) {
            Floats phase, period;
            Signed clocked;
            loadLanes(phase, &lanes.phase[l]);
            loadLanes(period, &lanes.period[l]);
            loadLanes(clocked, &lanes.clocked[l]);
            const Signed counting = clocked != 0;
            const Floats zero = Floats{};
            for (int i = 0; i < n; ++i) {
                Floats x;
                loadLanes(x, &(*taken)[i][l]);
                const Floats counted = phase + 1.0f;
                const Signed ends = counting & (counted >= period);
                Floats wrapped = counted - period;
                wrapped = wrapped >= period ? zero : wrapped;  // a period under one sample: every sample
                phase = counting ? (ends ? wrapped : counted) : phase;
                held = ends ? x : held;
                y -= (y - held) * c;
                storeLanes(&out[i][l], y);
            }
            storeLanes(&lanes.phase[l], phase);
        } else {
            for (int i = 0; i < n; ++i) {
                y -= (y - held) * c;
                storeLanes(&out[i][l], y);
            }
        }
        storeLanes(&lanes.held[l], held);
        storeLanes(&lanes.current[l], y);
    }
}
}  // namespace

void runSampleHoldLanes(SampleHoldLanes& lanes, float c, const LaneBlock* taken, LaneBlock& out, int n) {
    runLaneKernel<sampleHoldBody>(lanes, c, taken, out, n);
}

}  // namespace ostinar
