// Whole patches through the instrument's exported entry, as a host plays them: the patch restored
// as a chunk, a chord held until every voice sounds, then host blocks at 44.1 kHz. Each iteration
// renders one host block.
//   WholePatch/block:512 and /block:64   every module kind sounding, 32 held notes
//   PlainSaw/notes:1, 8, 32               one saw into VCA 1
//   TwoOscillator/notes:32                two saws, a biquad low-pass with its envelope, VCA 1
//   Ladder/notes:32                       one saw through the ladder into VCA 1
//   Idle/block:512                        the whole patch with no note held
//   SyncFmLoop/notes:0 and 1              a hard-sync and FM loop of two fixed-pitch oscillators
//   SyncFmLoopFree/notes:0 and 1          the same loop without its sync cable
// Counters (bench/realtime_counters.h): "x_realtime" (seconds of audio per second of CPU) and
// "cpu_percent" (the share of one core that playing in real time takes).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/patch_player.h"
#include "tools/bench-patches/bench_patches.h"

namespace {

using namespace ostinar;

void playPatch(benchmark::State& state, const std::string& patch, int notes, int block) {
    bench::playChunk(state, benchpatch::benchChunk(patch), benchpatch::kFirstHeldNote, notes, block);
}

void BM_WholePatch(benchmark::State& state) {
    playPatch(state, "Bench_Full", 32, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_WholePatch)->ArgName("block")->Arg(512)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_PlainSaw(benchmark::State& state) {
    playPatch(state, "Bench_Saw", static_cast<int>(state.range(0)), 512);
}
BENCHMARK(BM_PlainSaw)->ArgName("notes")->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_TwoOscillator(benchmark::State& state) {
    playPatch(state, "Bench_TwoOsc", static_cast<int>(state.range(0)), 512);
}
BENCHMARK(BM_TwoOscillator)->ArgName("notes")->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_Ladder(benchmark::State& state) {
    playPatch(state, "Bench_Ladder", static_cast<int>(state.range(0)), 512);
}
BENCHMARK(BM_Ladder)->ArgName("notes")->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_Idle(benchmark::State& state) { playPatch(state, "Bench_Full", 0, static_cast<int>(state.range(0))); }
BENCHMARK(BM_Idle)->ArgName("block")->Arg(512)->Unit(benchmark::kMicrosecond);

// A patch's cost may never run far above its cost without the sync cables: the two are measured
// side by side.
void BM_SyncFmLoop(benchmark::State& state) {
    playPatch(state, "Bench_SyncFm", static_cast<int>(state.range(0)), 512);
}
BENCHMARK(BM_SyncFmLoop)->ArgName("notes")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SyncFmLoopFree(benchmark::State& state) {
    playPatch(state, "Bench_SyncFmFree", static_cast<int>(state.range(0)), 512);
}
BENCHMARK(BM_SyncFmLoopFree)->ArgName("notes")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
