#include "engine/dsp/oscillator_fm_rows.h"

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/range_table_lanes.h"

namespace ostinar {

namespace {

static_assert(kFmRowsLanes == wide::kWidth && kBlockSize >= wide::kWidth);

// Eight samples of every lane at a time, turned into eight rows; the block's last group, when its
// length is not a multiple of eight, is its last eight samples again, whose rows come out the same.
OSTINAR_LANE_BODY void fillRows(const ScaledLanes& exp16, const FmRowsLane (&lanes)[kFmRowsLanes],
                                float (*rows)[kFmRowsLanes]) {
    using wide::Floats, wide::kWidth;
    for (int n = 0;; n += kWidth) {
        if (n + kWidth > kBlockSize) n = kBlockSize - kWidth;
        Floats f[kWidth];
        for (int l = 0; l < kWidth; ++l) {
            const FmRowsLane& lane = lanes[l];
            if (!lane.expFm) {
                f[l] = Floats{} + lane.blockFrequency;
                continue;
            }
            Floats x, power, linear;
            wide::loadLanes(x, lane.expFm + n);
            readScaledLanes(exp16, x, power);
            wide::loadLanes(linear, lane.linFm + n);
            f[l] = power * lane.baseFrequency + linear * kLinearFmHzPerUnit;
        }
        wide::transpose(f);
        for (int i = 0; i < kWidth; ++i) wide::storeLanes(rows[n + i], f[i]);
        if (n + kWidth == kBlockSize) return;
    }
}

}  // namespace

void fillFrequencyRows(const ScaledRangeLookup& exp16, const FmRowsLane (&lanes)[kFmRowsLanes],
                       float (*rows)[kFmRowsLanes]) {
    runLaneKernel<fillRows>(ScaledLanes(exp16), lanes, rows);
}

}  // namespace ostinar
