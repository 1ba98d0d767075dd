// The instrument through its exported entry, as a host drives it: a chord of
// eight notes on oscillator 1's saw through VCA 1, rendered in host blocks of
// 512 frames, with and without a second thread calling setParameter on the
// host-visible parameters as fast as it can. Each iteration is one block,
// timed alone on the audio thread's CPU clock (a spinning wait would count;
// time the thread spends preempted by other programs does not), so the worst
// block shows whether the audio thread ever waits for the writer, and what
// applying a full command queue at the start of a block costs.
// Counters: "worst_block_us" and "mean_block_us" (CPU), "x_realtime_worst"
// and "x_realtime": the block's duration of audio over the worst and the mean
// CPU time it took; "p999_block_us": the block time that 99.9 % of blocks
// stay within; "worst_wall_us": the worst block by the wall clock,
// preemption included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/sounding_chord.h"
#include "plugin/params/parameter_ids.h"

namespace {

using namespace ostinar;
using bench::threadCpuSeconds;

constexpr double kRate = bench::SoundingChord::kRate;
constexpr int kHostBlock = bench::SoundingChord::kHostBlock;

void BM_RenderBlockBesideParameterChanges(benchmark::State& state) {
    const bool hammer = state.range(0) != 0;
    bench::SoundingChord chord;
    Vst2Session& session = chord.session;
    Vst2Plugin& plugin = session.plugin();
    std::vector<float> left(kHostBlock), right(kHostBlock);

    std::atomic<bool> stop{false};
    std::atomic<long> changes{0};
    std::thread hammerThread;
    if (hammer) {
        hammerThread = std::thread([&] {
            for (long i = 0; !stop.load(std::memory_order_relaxed); ++i) {
                // Parameter 5 keeps its sustain so the chord sounds throughout.
                const auto id = static_cast<VstInt32>(i % kHostParameterCount);
                plugin.setParameter(id == 5 ? 6 : id, static_cast<float>(i % 100) * 0.01f);
                changes.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }

    double worst = 0.0, total = 0.0, worstWall = 0.0;
    long blocks = 0;
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(state.max_iterations));
    for (auto _ : state) {
        const double cpuStart = threadCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        session.process(left.data(), right.data(), kHostBlock);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        const double seconds = threadCpuSeconds() - cpuStart;
        state.SetIterationTime(seconds);
        benchmark::DoNotOptimize(left.data());
        worst = std::max(worst, seconds);
        worstWall = std::max(worstWall, wall);
        total += seconds;
        times.push_back(seconds);
        ++blocks;
    }
    std::sort(times.begin(), times.end());
    const double p999 = times.empty() ? 0.0 : times[times.size() * 999 / 1000];
    stop.store(true);
    if (hammerThread.joinable()) hammerThread.join();

    const double blockSeconds = kHostBlock / kRate;
    const double mean = total / static_cast<double>(std::max(blocks, 1L));
    state.counters["worst_block_us"] = worst * 1e6;
    state.counters["mean_block_us"] = mean * 1e6;
    state.counters["x_realtime_worst"] = blockSeconds / worst;
    state.counters["x_realtime"] = blockSeconds / mean;
    state.counters["worst_wall_us"] = worstWall * 1e6;
    state.counters["p999_block_us"] = p999 * 1e6;
    state.counters["parameter_changes"] = static_cast<double>(changes.load());
}
BENCHMARK(BM_RenderBlockBesideParameterChanges)
    ->ArgName("hammer")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
