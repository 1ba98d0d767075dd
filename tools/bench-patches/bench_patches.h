#pragma once
// Patches for measuring render cost, as data over the default patch (the
// factory preset designs' form), and their chunks: what a host restores with
// effSetChunk and `ostinar-host --chunk-in` reads. Every patch plays 32 voices.
//
//   Bench_Full    every module kind sounding: nine oscillators (saws, pulses
//                 under width modulation, FM between neighbours, vibrato),
//                 the mixer, the biquad and both ladders, the formant filter,
//                 both VCAs with their envelopes, an AUX envelope, both LFOs,
//                 noise and the sequencer patched, and the filter bank,
//                 chorus and delay on both buses.
//   Bench_Saw     one saw straight into VCA 1.
//   Bench_SawLow  the same saw at the bottom of its range.
//   Bench_SawHigh the same saw at the top of its range.
//   Bench_TwoOsc  two detuned saws mixed into a biquad low-pass that an
//                 envelope of its own opens, then VCA 1: a classic voice.
//   Bench_Ladder  one saw through the ladder low-pass into VCA 1.
//   Bench_SyncFm  two oscillators in a loop at fixed pitches, running with no
//                 note held: one at the top of its range hard-synced to the
//                 other, in the lowest range, which the first's square
//                 frequency-modulates by the full amount.
//   Bench_SyncFmFree  the same without the sync cable.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/factory-presets/factory_library.h"

namespace ostinar::benchpatch {

std::span<const factory::PresetDesign> benchPatches();

// The chunk of the named patch; throws std::runtime_error for an unknown
// name or a design that names an unknown key or jack.
std::vector<std::uint8_t> benchChunk(const std::string& name);

// The lowest note of the held chord the benchmarks play: `count` notes, one a
// semitone above the other from here.
inline constexpr int kFirstHeldNote = 36;

}  // namespace ostinar::benchpatch
