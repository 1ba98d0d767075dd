#pragma once
// Band-limited unit steps for the oscillator's edge correction.
//
// A step is sampled at `oversampling` points per output sample; its derivative
// is a Kaiser-windowed sinc. The insertion puts entry `centre` = length / 2 on
// the edge and treats every index below 0 as 0 and every index past the end as
// 1: each table starts at 0, and its last entry lies within 0.0015 of 1, so
// the part of an edge left uncorrected is too small to fold audibly.
//
// Besides the plain table, every step is stored phase by phase: for a phase
// ph in [0, oversampling) the taps steps[ph + k * oversampling] lie next to
// each other, so inserting an edge reads one short contiguous run instead of
// striding through the whole table.

#include <cstdint>

namespace ostinar {

struct StepTable {
    int oversampling = 0;           // F: table points per output sample (ticks per sample)
    float tickFraction = 0;         // 1 / F
    int length = 0;                 // L: entries, even
    int centre = 0;                 // C = L / 2: the step position used by the insertion
    int span = 0;                   // zc = L / F, in whole samples
    int rewind = 0;                 // M = (zc / 2) / 2: samples an edge is delayed by
    int tapsPerPhase = 0;           // entries per phase run: ceil(L / F) + 1
    int oversamplingShift = 0;      // log2(F): F is a power of two
    const float* steps = nullptr;   // L entries
    const float* phases = nullptr;  // F runs of tapsPerPhase entries; 1.0 past the end

    // The run of phase (i mod F), positioned at tap i / F. Valid for 0 <= i < L.
    const float* tapsAt(int64_t i) const {
        return phases + (i & (oversampling - 1)) * tapsPerPhase + (i >> oversamplingShift);
    }
};

// The table for a sample rate: F = 512 up to 44100 Hz, 1024 up to 48000 Hz,
// 2048 above. The first call builds all three tables (allocation happens
// there, so call prepareStepTables() at preparation, never first on the
// audio thread); later calls only look them up.
const StepTable& stepTableForSampleRate(double sampleRate);
void prepareStepTables();

}  // namespace ostinar
