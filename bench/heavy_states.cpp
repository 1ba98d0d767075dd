// The heavy sound states (tools/heavy-states: the random states that render slowest with a full
// chord, kept in tests/plugin/fixture/heavy-states) through the instrument's exported entry, with
// one note held and with 32, and beside them the plain saw of 32 voices at the bottom and the top
// of its range, whose cost should not grow far with the pitch.
//   HeavyState/<state>/notes:1 and 32
//   Saw/low and /high                    Bench_SawLow and Bench_SawHigh, 32 notes
// Counters (bench/realtime_counters.h): "x_realtime" (seconds of audio per second of CPU) and
// "cpu_percent" (the share of one core that playing in real time takes).
// A heavy state's cost changes as its sound grows (feedback through FM settles over seconds), so
// every run measures the same 2.5 s after the warm-up rather than as many blocks as the library's
// timing asks for: runs with different arguments, or of different builds, then compare.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/patch_player.h"
#include "tools/bench-patches/bench_patches.h"
#include "tools/heavy-states/heavy_states.h"

namespace {

using namespace ostinar;

constexpr int kHostBlock = 512;
constexpr int kMeasuredBlocks = 215;  // 2.5 s at 44.1 kHz

void registerBenchmarks() {
    for (const auto& state : heavy::readStates(OSTINAR_HEAVY_STATES)) {
        const std::vector<std::uint8_t>& chunk = state.second;
        for (int notes : {1, 32}) {
            benchmark::RegisterBenchmark(
                ("HeavyState/" + state.first + "/notes:" + std::to_string(notes)).c_str(),
                [chunk, notes](benchmark::State& state) {
                    bench::playChunk(state, chunk, heavy::kFirstHeldNote, notes, kHostBlock,
                                     bench::WarmUpCheck::Any);
                })
                ->Iterations(kMeasuredBlocks)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    for (const char* range : {"low", "high"}) {
        const std::string patch = std::string("Bench_Saw") + (range[0] == 'l' ? "Low" : "High");
        benchmark::RegisterBenchmark((std::string("Saw/") + range).c_str(), [patch](benchmark::State& state) {
            bench::playChunk(state, benchpatch::benchChunk(patch), benchpatch::kFirstHeldNote, 32,
                             kHostBlock);
        })->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
