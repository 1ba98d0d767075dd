// The oversampled saturator of a saturated mixer channel: 32 voices, each a block of a loud tone
// of its own, in each build of the lane kernels the processor has. Counters: "x_realtime" is seconds
// of audio rendered per second of CPU; "cpu_percent" the share of one core that real-time rendering
// takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/realtime_counters.h"
#include "engine/dsp/denormals.h"
#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/saturator.h"
#include "engine/engine_constants.h"

namespace {

using namespace ostinar;

constexpr double kRate = 44100.0;
constexpr int kBlocks = 64;  // blocks of input before it repeats

void saturatedVoices(benchmark::State& state, LaneBuild build) {
    if (build > bestLaneBuild()) {
        state.SkipWithError("the processor lacks this build of the lanes");
        return;
    }
    OversampledSaturator saturator;
    if (saturator.init(static_cast<int32_t>(kRate)) != 0) {
        state.SkipWithError("the saturator has no lines");
        return;
    }
    // Up to 3.6 times full scale, a different pitch in every voice: the shaper meets its whole table.
    std::vector<float> input(size_t(kBlocks) * kVoiceSlots * kBlockSize);
    for (size_t i = 0; i < input.size(); ++i) {
        const size_t voice = (i / kBlockSize) % kVoiceSlots;
        input[i] = 3.6f * float(std::sin(0.01 * double(i) * (1.0 + 0.05 * double(voice))));
    }
    std::vector<float> block(size_t(kVoiceSlots) * kBlockSize);
    useLaneBuild(build);
    ScopedFlushDenormals ftz;
    const bench::CpuMeter loop;
    int b = 0;
    for (auto _ : state) {
        const float* from = input.data() + size_t(b) * kVoiceSlots * kBlockSize;
        std::copy_n(from, block.size(), block.data());
        for (int v = 0; v < kVoiceSlots; ++v) saturator.process(block.data() + v * kBlockSize, kBlockSize, v);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
        b = (b + 1) % kBlocks;
    }
    useLaneBuild(bestLaneBuild());
    bench::setRealtimeCounters(state, double(kBlockSize) / kRate, loop);
}

void BM_SaturatedVoices32(benchmark::State& state) { saturatedVoices(state, bestLaneBuild()); }
void BM_SaturatedVoices32Avx2(benchmark::State& state) { saturatedVoices(state, LaneBuild::Avx2); }
void BM_SaturatedVoices32Baseline(benchmark::State& state) { saturatedVoices(state, LaneBuild::Baseline); }
BENCHMARK(BM_SaturatedVoices32);
BENCHMARK(BM_SaturatedVoices32Avx2);
BENCHMARK(BM_SaturatedVoices32Baseline);

}  // namespace

BENCHMARK_MAIN();
