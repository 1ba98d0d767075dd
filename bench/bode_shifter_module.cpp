// Frequency shifter with 32 sounding voices, all three outputs taken, driven as the render drives
// it: a shift of 100 Hz from the base alone, and a shift swept by an audio-rate FM input that
// makes every sample glide the shift and recompute the oscillator step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/prepared_engine.h"
#include "bench/realtime_counters.h"
#include "engine/dsp/denormals.h"
#include "engine/modules/bode_shifter.h"
#include "engine/synth_engine.h"

namespace {

using namespace ostinar;

// Serves only to turn a block into seconds of audio for the counters; shiftVoices does not hand it
// to the engine.
constexpr double kRate = 44100.0;

// Builds the whole patch through the module's own messages and port bindings first, so the timed
// loop holds nothing but process(). With audioRateFm false the FM slot stays unbound and the base
// shift stands alone.
void shiftVoices(benchmark::State& state, bool audioRateFm) {
    auto engine = ostinar::bench::preparedEngine(state);
    if (!engine) return;
    BodeShifterModule& shifter = engine->bodeShifter;
    BodeShifterSettings& s = engine->bodeShifterSettings;
    s.voiceCount = kVoiceSlots;
    shifter.handleMessage(s, kBodeCodeVoiceCount);
    s.baseFrequency = 100.0f;
    s.range = 3;
    s.mix = 0.5f;
    shifter.handleMessage(s, kBodeCodeSettings);
    std::vector<float> audioSamples(kVoiceSlots * kBufferLength), fmSamples(kBufferLength);
    for (int i = 0; i < kBufferLength; ++i) fmSamples[i] = float(std::sin(0.01 * i));
    SignalPort audio[kVoiceSlots];
    SignalPort fm;
    // Data starts kHistoryLength samples into the buffer, so reads at negative indexes down to
    // -kHistoryLength stay inside it.
    fm.data = fmSamples.data() + kHistoryLength;
    for (int v = 0; v < kVoiceSlots; ++v) {
        float* b = audioSamples.data() + v * kBufferLength;
        // A different pitch per voice: 0.05 rad per sample is about 351 Hz for voice 0, ten times
        // that for voice 9.
        for (int i = 0; i < kBufferLength; ++i) b[i] = float(0.5 * std::sin(0.05 * (v + 1) * i));
        audio[v].data = b + kHistoryLength;
        for (int32_t port : {BodeShifterModule::kPortA, BodeShifterModule::kPortB, BodeShifterModule::kPortM})
            shifter.getOutput(port, v);
        shifter.bindInput(BodeShifterModule::kSlotAudio, &audio[v], v);
        if (audioRateFm) shifter.bindInput(BodeShifterModule::kSlotFm1, &fm, v);
        // The one settings object is reused for each message, so voice and state must be set
        // before the call.
        s.voice = v;
        s.voiceState = kVoiceSounding;
        shifter.handleMessage(s, kBodeCodeVoiceState);
    }
    ScopedFlushDenormals ftz;
    const ostinar::bench::CpuMeter loop;
    for (auto _ : state) {
        shifter.process();
        // Reads the last voice's final mix sample, which keeps the rendered result observable to
        // the optimizer.
        benchmark::DoNotOptimize(
            shifter.port(BodeShifterModule::kPortM, kVoiceSlots - 1)->data[kBlockSize - 1]);
    }
    ostinar::bench::setRealtimeCounters(state, double(kBlockSize) / kRate, loop);
}

void BM_BodeShifterBaseShift(benchmark::State& state) { shiftVoices(state, false); }
BENCHMARK(BM_BodeShifterBaseShift);

void BM_BodeShifterAudioRateFm(benchmark::State& state) { shiftVoices(state, true); }
BENCHMARK(BM_BodeShifterAudioRateFm);

}  // namespace

BENCHMARK_MAIN();
