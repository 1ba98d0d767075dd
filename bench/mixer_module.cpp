// Mixer module with 32 sounding voices, every channel's output taken, driven as the render drives
// it: all sixteen channels with audio-rate exponential AM, then one channel saturated. Counters:
// "x_realtime" is seconds of audio rendered per second of CPU; "cpu_percent" the share of one core
// that real-time rendering takes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/prepared_engine.h"
#include "bench/realtime_counters.h"
#include "engine/dsp/denormals.h"
#include "engine/modules/mixer.h"
#include "engine/synth_engine.h"

namespace {

using namespace ostinar;

constexpr double kRate = 44100.0;

// A per-voice audio-rate signal standing in for an oscillator or LFO cable.
struct Source {
    std::vector<float> buffer = std::vector<float>(kVoiceSlots * kBufferLength);
    SignalPort ports[kVoiceSlots];
    Source(double hz, double amplitude) {
        for (int v = 0; v < kVoiceSlots; ++v) {
            float* b = buffer.data() + v * kBufferLength;
            for (int i = 0; i < kBufferLength; ++i)
                b[i] = float(amplitude * std::sin(hz * (1.0 + 0.01 * v) * i * 6.283185307 / kRate));
            ports[v].data = b + kHistoryLength;
            ports[v].historyLength = kHistoryLength;
            ports[v].blockLength = kBlockSize;
        }
    }
};

// `channels` channels with audio and AM patched, `saturated` of them saturated.
void mixChannels(benchmark::State& state, int channels, int saturated) {
    auto engine = ostinar::bench::preparedEngine(state);
    if (!engine) return;
    MixerModule& mixer = engine->mixer;
    MixerSettings& s = engine->mixerSettings;
    s.voiceCount = kVoiceSlots;
    mixer.handleMessage(s, kMixerCodeVoiceCount);
    Source audio(220.0, 0.5), am(5.0, 0.8);
    for (int c = 0; c < channels; ++c) {
        s.channel = c;
        s.value = -3.0f;
        s.saturation = c < saturated;
        mixer.handleMessage(s, kMixerCodeChannel);
        s.value = 0.5f;
        mixer.handleMessage(s, kMixerCodeAmAmount);
        for (int v = 0; v < kVoiceSlots; ++v) {
            mixer.getOutput(c, v);
            mixer.bindInput(c, &audio.ports[v], v);
            mixer.bindModInput(c, &am.ports[v], v);
        }
    }
    for (int v = 0; v < kVoiceSlots; ++v) {
        s.voice = v;
        s.voiceState = kVoiceSounding;
        mixer.handleMessage(s, kMixerCodeVoiceState);
    }
    ScopedFlushDenormals ftz;
    const ostinar::bench::CpuMeter loop;
    for (auto _ : state) {
        mixer.process();
        benchmark::DoNotOptimize(mixer.port(channels - 1, kVoiceSlots - 1).data[kBlockSize - 1]);
    }
    ostinar::bench::setRealtimeCounters(state, double(kBlockSize) / kRate, loop);
}

void BM_SixteenChannelsExponentialAm(benchmark::State& state) { mixChannels(state, 16, 0); }
BENCHMARK(BM_SixteenChannelsExponentialAm);

void BM_OneChannelSaturated(benchmark::State& state) { mixChannels(state, 1, 1); }
BENCHMARK(BM_OneChannelSaturated);

}  // namespace

BENCHMARK_MAIN();
