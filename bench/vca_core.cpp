// One VCA with 32 sounding voices, each with its own audio and envelope block: without AM, with
// audio-rate AM and with control-rate AM, the voices side by side in lanes (the render's way) or
// one after the other (what each lane is held to). Each iteration renders one engine block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/realtime_counters.h"
#include "engine/dsp/denormals.h"
#include "engine/dsp/vca_core.h"

namespace {

using namespace ostinar;

constexpr double kRate = 44100.0;

enum Am { kNoAm, kAudioAm, kControlAm };

void runVca(benchmark::State& state, Am am, VcaLaneKernel kernel) {
    const ScopedFlushDenormals ftz;
    VcaCore vca;
    VcaSettingsCells s;
    s.voiceCount = kVoiceSlots;
    s.blockSize = kBlockSize;
    s.history = kHistoryLength;
    if (vca.init(s, static_cast<int32_t>(kRate)) != 0) {
        state.SkipWithError("init failed");
        return;
    }
    s.amAmount = 0.5f;
    vca.handleMessage(s, kVcaCodeAmAmount);
    for (int v = 0; v < kVoiceSlots; ++v) {
        s.voice = v;
        s.voiceState = kVoiceSounding;
        vca.handleMessage(s, kVcaCodeVoiceState);
    }
    std::vector<float> audio(kVoiceSlots * kBlockSize), env(kVoiceSlots * kBlockSize),
        mod(kVoiceSlots * kBlockSize);
    VcaInputs in{};
    for (int v = 0; v < kVoiceSlots; ++v) {
        for (int i = 0; i < kBlockSize; ++i) {
            audio[v * kBlockSize + i] = float(0.5 * std::sin(0.01 * (v + 1) * i) + 0.1);
            env[v * kBlockSize + i] = 0.8f;
            mod[v * kBlockSize + i] = float(0.3 * std::sin(0.003 * (v + 1) * i));
        }
        in[v].audio = &audio[v * kBlockSize];
        in[v].envelope = &env[v * kBlockSize];
        in[v].am = am == kNoAm ? nullptr : &mod[v * kBlockSize];
        in[v].amControlRate = am == kControlAm;
    }
    const bench::CpuMeter loop;
    for (auto _ : state) {
        vca.process(in, kernel);
        benchmark::DoNotOptimize(vca.outputBlock(0));
        benchmark::ClobberMemory();
    }
    bench::setRealtimeCounters(state, kBlockSize / kRate, loop);
}

void BM_VcaLanes(benchmark::State& state) { runVca(state, static_cast<Am>(state.range(0)), runVcaLanes); }
void BM_VcaOneByOne(benchmark::State& state) {
    runVca(state, static_cast<Am>(state.range(0)), runVcaOneByOne);
}
BENCHMARK(BM_VcaLanes)->ArgName("am")->Arg(kNoAm)->Arg(kAudioAm)->Arg(kControlAm);
BENCHMARK(BM_VcaOneByOne)->ArgName("am")->Arg(kNoAm)->Arg(kAudioAm)->Arg(kControlAm);

}  // namespace
BENCHMARK_MAIN();
