// Ring modulator with 32 sounding voices, its output taken, driven as the render drives it: its
// own oscillator as the carrier, plain and oversampled.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/prepared_engine.h"
#include "bench/realtime_counters.h"
#include "engine/dsp/denormals.h"
#include "engine/modules/ring_mod.h"
#include "engine/synth_engine.h"

namespace {

using namespace ostinar;

// Only turns a block into seconds for the counters; nothing here hands this rate to the engine.
constexpr double kRate = 44100.0;

void ringModulate(benchmark::State& state, bool oversample) {
    auto engine = ostinar::bench::preparedEngine(state);
    if (!engine) return;
    RingModModule& ring = engine->ringMod;
    RingModSettings& s = engine->ringModSettings;
    s.voiceCount = kVoiceSlots;
    ring.handleMessage(s, kRingModCodeVoiceCount);
    s.frequency = 330.0f;
    s.value = 0.8f;
    s.selector = oversample ? 1 : 0;
    // Has to go out before the voice loop, which reuses s.selector for the voice state and so
    // overwrites the oversampling choice.
    ring.handleMessage(s, kRingModCodeSettings);
    std::vector<float> buffer(kVoiceSlots * kBufferLength);
    SignalPort audio[kVoiceSlots];
    for (int v = 0; v < kVoiceSlots; ++v) {
        float* b = buffer.data() + v * kBufferLength;
        // The phase step is 0.05 radians per sample for voice 0 and 1.6 for voice 31, so no two
        // voices carry the same tone.
        for (int i = 0; i < kBufferLength; ++i) b[i] = float(0.5 * std::sin(0.05 * (v + 1) * i));
        // The port starts kHistoryLength samples into the voice's stretch; the sine fills those
        // earlier samples too, so a look back before the block finds signal.
        audio[v].data = b + kHistoryLength;
        ring.getOutput(RingModModule::kPortOutput, v);
        ring.bindInput(RingModModule::kSlotAudio, &audio[v], v);
        s.voice = v;
        s.selector = kVoiceSounding;
        ring.handleMessage(s, kRingModCodeVoiceState);
    }
    ScopedFlushDenormals ftz;
    const ostinar::bench::CpuMeter loop;
    for (auto _ : state) {
        ring.process();
        benchmark::DoNotOptimize(
            ring.port(RingModModule::kPortOutput, kVoiceSlots - 1)->data[kBlockSize - 1]);
    }
    // One block's duration, not 32 times that: the voices sound at the same time.
    ostinar::bench::setRealtimeCounters(state, double(kBlockSize) / kRate, loop);
}

void BM_RingModPlain(benchmark::State& state) { ringModulate(state, false); }
BENCHMARK(BM_RingModPlain);

void BM_RingModOversampled(benchmark::State& state) { ringModulate(state, true); }
BENCHMARK(BM_RingModOversampled);

}  // namespace

BENCHMARK_MAIN();
