// The envelopes' steady segments for 32 voices (decay toward the sustain level and release), in
// lanes (the render's way) and one voice after the other (what each lane is held to). Each
// iteration runs one engine block.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/realtime_counters.h"
#include "engine/dsp/denormals.h"
#include "engine/dsp/envelope_lanes.h"

namespace {

using namespace ostinar;

constexpr double kRate = 44100.0;

template <void (*kSegment)(EnvelopeLaneRun&, int)>
void runSegment(benchmark::State& state) {
    const ScopedFlushDenormals ftz;
    std::vector<float> blocks(kVoiceSlots * kBlockSize);
    float value[kVoiceSlots];
    for (int v = 0; v < kVoiceSlots; ++v) value[v] = 0.9f - 0.01f * float(v);
    const bench::CpuMeter loop;
    for (auto _ : state) {
        EnvelopeLaneRun run;
        for (int v = 0; v < kVoiceSlots; ++v) run.add(&blocks[v * kBlockSize], value[v]);
        kSegment(run, kBlockSize);
        benchmark::DoNotOptimize(run.end);
        benchmark::ClobberMemory();
    }
    bench::setRealtimeCounters(state, kBlockSize / kRate, loop);
}

void decayLanes(EnvelopeLaneRun& r, int n) { glideEnvelopeLanes(r, n, 0.5f, 0.002f, 0.501f); }
void decayOneByOne(EnvelopeLaneRun& r, int n) { glideEnvelopeOneByOne(r, n, 0.5f, 0.002f, 0.501f); }
void releaseLanes(EnvelopeLaneRun& r, int n) { releaseEnvelopeLanes(r, n, 0.002f, 1e-4f); }
void releaseOneByOne(EnvelopeLaneRun& r, int n) { releaseEnvelopeOneByOne(r, n, 0.002f, 1e-4f); }

BENCHMARK(runSegment<decayLanes>)->Name("BM_EnvelopeDecay/lanes");
BENCHMARK(runSegment<decayOneByOne>)->Name("BM_EnvelopeDecay/one_by_one");
BENCHMARK(runSegment<releaseLanes>)->Name("BM_EnvelopeRelease/lanes");
BENCHMARK(runSegment<releaseOneByOne>)->Name("BM_EnvelopeRelease/one_by_one");

}  // namespace

BENCHMARK_MAIN();
