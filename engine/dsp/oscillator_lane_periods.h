#pragma once
// An oscillator lane's period worked out from its frequency and width, eight lanes at a time: the
// voice path's arithmetic for a running voice, lane by lane (engine/dsp/oscillator_lanes.cpp).
#include <type_traits>

#include "engine/dsp/oscillator_lane_vectors.h"

namespace ostinar::oscillator_lanes {

// Which of the lanes to update have equal halves (a width of exactly one half): none, some or all.
enum class Halves { None, Some, All };

// A lane's period worked out from its frequency and width, in the build's double lanes `D`.
template <typename D>
struct Period {
    Floats period;
    D cycle, high, slopeTick, slope, jump, low, upper;
};

// The counts of ticks of the period `p.period` at `width`, and the ticks of its low half (`span`):
// the first half of the voice path's updatePeriod for a running voice, after its division. The
// counts of ticks come from floats, whose truncations are floats again. `equal` says which kind of
// period the lanes need, so that only a mixed group works out both and blends them.
template <Halves equal, typename D>
OSTINAR_LANE_BODY void countTicksOf(float tickRate, const Floats& width, Period<D>& p, D& span) {
    Floats ticks = p.period * tickRate + 0.5f;
    truncate<D>(ticks);
    if constexpr (equal != Halves::All) {
        Floats split = ticks * width + 0.5f;
        truncate<D>(split);
        toDoubles(p.high, split);
        toDoubles(p.cycle, ticks);
        span = p.cycle - p.high;
    }
    if constexpr (equal != Halves::None) {
        Floats halves = ticks * 0.5f;
        truncate<D>(halves);
        D halves64;
        toDoubles(halves64, halves);
        if constexpr (equal == Halves::All) {
            p.high = halves64;
            p.cycle = halves64 * 2.0;
            span = halves64;
        } else {
            MaskOf<D> halved;
            widen(halved, width == 0.5f);
            keepWhere(p.high, halved, halves64);
            keepWhere(p.cycle, halved, halves64 * 2.0);
            keepWhere(span, halved, halves64);
        }
    }
}

// The same, from the frequency.
template <Halves equal, typename D>
OSTINAR_LANE_BODY void countTicks(float tickRate, const Floats& frequency, const Floats& width, Period<D>& p,
                                  D& span) {
    p.period = 1.0f / frequency;
    countTicksOf<equal>(tickRate, width, p, span);
}

// The slope, jump and thresholds of a period whose high half lasts `high` ticks and low half
// `span`: the rest of updatePeriod, one division away from the counts.
template <Halves equal, typename D>
OSTINAR_LANE_BODY void slopeOf(double oversampling, const Floats& width, const D& high, const D& span,
                               Period<D>& p) {
    p.slopeTick = 1.0 / span;
    p.slope = oversampling * p.slopeTick;
    p.low = p.slope * 0.5 - 0.5;
    if constexpr (equal == Halves::All) {
        splat(p.jump, 1.0);
        p.upper = p.low;
    } else {
        p.jump = high * p.slopeTick;
        p.upper = (0.5 - p.jump) + p.slope * 0.5;
        if constexpr (equal == Halves::Some) {
            MaskOf<D> halved;
            widen(halved, width == 0.5f);
            D one;
            splat(one, 1.0);
            keepWhere(p.jump, halved, one);
            keepWhere(p.upper, halved, p.low);
        }
    }
}

// The whole period at `frequency` and `width` (the voice path's updatePeriod for a running voice).
template <Halves equal, typename D>
OSTINAR_LANE_BODY void workOutPeriod(float tickRate, double oversampling, const Floats& frequency,
                                     const Floats& width, Period<D>& p) {
    D span;
    countTicks<equal>(tickRate, frequency, width, p, span);
    slopeOf<equal>(oversampling, width, p.high, span, p);
}

// Which kind of period the lanes of `lanes` need, in the build whose double lanes are `D`.
template <typename D, typename Body>
OSTINAR_LANE_BODY void withHalves(const Ints& lanes, const Floats& width, Body body) {
    const Ints equal = lanes & (width == 0.5f);
    if (!any<D>(equal))
        body(std::integral_constant<Halves, Halves::None>{});
    else if (!any<D>(lanes & ~equal))
        body(std::integral_constant<Halves, Halves::All>{});
    else
        body(std::integral_constant<Halves, Halves::Some>{});
}

}  // namespace ostinar::oscillator_lanes
