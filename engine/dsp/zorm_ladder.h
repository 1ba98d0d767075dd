#pragma once
// The Zorm four-pole ladder low-pass, run at twice the sample rate, per voice slot.
//
// Each input sample i becomes two sub-samples, (previous + x_i) / 2 and x_i; every sub-sample:
//   cutoff  c <- c + (target - c) 0.08, fc = 512^cv c / 2 held to 15 .. fmax / 2
//   w = 2 pi fc / sr, g = 0.9892 w - 0.4342 w^2 + 0.1381 w^3 - 0.0202 w^4 (one-pole gain, fitted)
//   feedback r <- r + (2 Q - r) 0.1
//   s0 = x - r sat k 0.52 (k eases the feedback above 5 kHz)
//   four stages y_n <- y_n + (u_n - y_n) g, u_n = (10/13) y_(n-1) + (3/13) y_(n-1)' (the previous
//   sub-sample's value: a one-zero blend in front of each pole, as in the transistor ladder)
//   sat = sign(y4) tanh(|10 y4|) from a 50-entry table, out = 2 y4
// Only the even sub-samples are kept. Values are flushed to 0 by adding and subtracting 1e-25.
//
// Voices run side by side in groups of lanes so the serial stage chain of one voice overlaps with
// the others; each voice's arithmetic is the same as when run alone.
#include <cstdint>

#include "engine/dsp/range_table.h"
#include "engine/engine_constants.h"

namespace ostinar {

inline constexpr int32_t kZormSaturationSize = 50;

// tanh(i / 10) rounded to six decimals, i = 0..49.
void buildZormSaturation(float (&table)[kZormSaturationSize]);

// Ladder memories of every voice slot, kept in single precision and never reset by a set-up.
struct ZormLadderState {
    float stage[4][kVoiceSlots] = {};
    float input[kVoiceSlots] = {};           // s0 of the previous sub-sample
    float saturated[kVoiceSlots] = {};       // saturated feedback of the previous sub-sample
    float previousSample[kVoiceSlots] = {};  // last input sample of the previous block
    float feedback[kVoiceSlots] = {};
    float cutoff[kVoiceSlots] = {};  // per sub-sample smoothed cutoff, Hz

    void clearVoice(int32_t v);
};

// One voice's block: blockSize samples in, blockSize out, cv per sample (cv[0] repeated for a
// static sum, which steadyCv then tells), the block-rate cutoff in Hz and the resonance 0..4.
struct ZormLadderVoice {
    int32_t slot = 0;
    const float* in = nullptr;
    float* out = nullptr;
    const float* cv = nullptr;
    float cutoffHz = 0.0f;
    float resonance = 0.0f;
    bool steadyCv = false;
    // Set by the run: some output sample of the block is infinite or NaN.
    bool nonFinite = false;
};

struct ZormLadderSetup {
    float halfMaxCutoffHz = 0.0f;
    float samplePeriod = 0.0f;
    ScaledRangeLookup exp512;
    const float* saturation = nullptr;  // kZormSaturationSize entries
};

// Voices run side by side, in up to four groups of eight lanes (engine/dsp/lane_dispatch.h).
void runZormLadder(ZormLadderState& state, ZormLadderVoice* voices, int32_t count, int32_t blockSize,
                   const ZormLadderSetup& setup);
// The same voices one after the other, sample by sample: what each lane is held to.
void runZormLadderOneByOne(ZormLadderState& state, ZormLadderVoice* voices, int32_t count, int32_t blockSize,
                           const ZormLadderSetup& setup);

}  // namespace ostinar
