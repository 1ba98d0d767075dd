// Host calls on the audio thread between two callbacks, as a host makes them after a locate or a
// program change: the instrument through its exported entry, rendering blocks of 512 frames at
// 44.1 kHz with a chord held, and between two blocks one parameter, all 344 host parameters, or a
// whole chunk. Each iteration times the calls alone, by the wall clock (a call that waits for a
// render waits in real time) and by the thread's CPU clock (work only: a loaded machine's
// preemption does not count), then renders the next block untimed, so the render drains what the
// calls queued. Counters: "worst_us" and "mean_us" per burst by the wall clock, "worst_cpu_us" and
// "mean_cpu_us" by the CPU clock, "block_share_worst" and "block_share_mean": the burst's wall
// time over the block's duration of audio (well under 1: the host's next block is not delayed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/sounding_chord.h"
#include "plugin/params/parameter_ids.h"

namespace {

using namespace ostinar;
using bench::threadCpuSeconds;

constexpr double kRate = bench::SoundingChord::kRate;
constexpr int kHostBlock = bench::SoundingChord::kHostBlock;

enum Burst : int64_t { kOneParameter, kEveryHostParameter, kChunk };

void BM_AudioThreadCallsBetweenBlocks(benchmark::State& state) {
    const auto burst = static_cast<Burst>(state.range(0));
    bench::SoundingChord chord;
    Vst2Session& session = chord.session;
    Vst2Plugin& plugin = session.plugin();
    const std::vector<std::uint8_t> chunk = plugin.getChunk();
    std::vector<float> left(kHostBlock), right(kHostBlock);
    session.process(left.data(), right.data(), kHostBlock);

    double worst = 0.0, total = 0.0, worstCpu = 0.0, totalCpu = 0.0;
    long bursts = 0;
    for (auto _ : state) {
        const double cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        switch (burst) {
            case kOneParameter:
                plugin.setParameter(40, static_cast<float>(bursts % 100) * 0.01f);
                break;
            case kEveryHostParameter:
                for (VstInt32 id = 0; id < kHostParameterCount; ++id)
                    plugin.setParameter(id, static_cast<float>((id + bursts) % 100) * 0.01f);
                break;
            case kChunk:
                plugin.setChunk(chunk);
                break;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = threadCpuSeconds() - cpuStart;
        state.SetIterationTime(seconds);
        worstCpu = std::max(worstCpu, cpu);
        totalCpu += cpu;
        worst = std::max(worst, seconds);
        total += seconds;
        ++bursts;
        session.process(left.data(), right.data(), kHostBlock);
        benchmark::DoNotOptimize(left.data());
    }
    const double blockSeconds = kHostBlock / kRate;
    const double count = static_cast<double>(std::max(bursts, 1L));
    state.counters["worst_us"] = worst * 1e6;
    state.counters["mean_us"] = total / count * 1e6;
    state.counters["worst_cpu_us"] = worstCpu * 1e6;
    state.counters["mean_cpu_us"] = totalCpu / count * 1e6;
    state.counters["block_share_worst"] = worst / blockSeconds;
    state.counters["block_share_mean"] = total / count / blockSeconds;
}
BENCHMARK(BM_AudioThreadCallsBetweenBlocks)
    ->ArgName("burst")
    ->Arg(kOneParameter)
    ->Arg(kEveryHostParameter)
    ->Arg(kChunk)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
