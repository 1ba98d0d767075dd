#pragma once
// The frequency shifter's front end for one voice: an eighth-order low-pass (flat to 0.36 x rate,
// -25 dB at 0.4 x rate) that keeps the shifted spectrum clear of Nyquist, then two chains of five
// first-order allpasses fed with the same signal, whose outputs I and Q stay 90 degrees apart
// (chain I trailing, within 1 degree from 30 Hz to 16.2 kHz at 44.1 kHz).
//
//   low-pass (direct form I):  y = sum_k b_k x[n-k] - sum_k a_k y[n-k]
//   allpass stage:             r = (s + r1) c - s1
//
// Double precision throughout; values below 1e-38 in magnitude are flushed to 0 where they would
// otherwise linger in the recursions.
#include "engine/dsp/voice_lanes.h"

namespace ostinar {

struct QuadratureSplit {
    static constexpr int kLowPassOrder = 8;
    static constexpr int kStages = 5;

    double lowPassIn[kLowPassOrder] = {};   // x[n-1] .. x[n-8]
    double lowPassOut[kLowPassOrder] = {};  // y[n-1] .. y[n-8]
    double chainIn[2][kStages] = {};        // per chain (I, Q) and stage: previous input
    double chainOut[2][kStages] = {};       // previous output

    // The low-passed sample, rounded to float as the oscillator stage takes it.
    float lowPass(float x) noexcept;
    // The two chain outputs for the low-passed sample p.
    void split(float p, float& i, float& q) noexcept;
};

// The same split for every voice slot side by side (see voice_lanes.h): lane by lane the same
// operations in the same order, so each lane gives exactly what QuadratureSplit gives its voice.
struct QuadratureSplitLanes {
    static constexpr int kLowPassOrder = QuadratureSplit::kLowPassOrder;
    static constexpr int kStages = QuadratureSplit::kStages;

    double lowPassIn[kLowPassOrder][kVoiceLanes] = {};
    double lowPassOut[kLowPassOrder][kVoiceLanes] = {};
    double chainIn[2][kStages][kVoiceLanes] = {};
    double chainOut[2][kStages][kVoiceLanes] = {};

    // Back to silence for one lane.
    void reset(int lane) noexcept;
    // n <= kLaneChunk samples of the lanes marked in `run` (groups of lanes with none marked are
    // skipped; an unmarked lane's state is kept as it was): low-pass, then split into I and Q.
    void run(const bool (&run)[kVoiceLanes], const LaneBlock& in, LaneBlock& i, LaneBlock& q, int n) noexcept;
};

}  // namespace ostinar
