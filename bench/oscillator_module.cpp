// Oscillator module: nine oscillators of 32 voices driven as the render drives them (controls per
// voice and block, PWM gathered from a cable, output ports copied with their history), as a ratio
// to real time. Counters: "x_realtime" is seconds of audio rendered per second of CPU;
// "cpu_percent" is the share of one core that real-time rendering takes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/prepared_engine.h"
#include "bench/realtime_counters.h"
#include "engine/dsp/denormals.h"
#include "engine/modules/oscillator.h"
#include "engine/synth_engine.h"

namespace {

using namespace ostinar;

constexpr double kRate = 44100.0;
constexpr int kOscillators = 9;

// A slow modulation source standing in for an LFO cable into the PWM inputs.
struct ModulationSource {
    std::vector<float> buffer = std::vector<float>(kBufferLength, 0.0f);
    SignalPort port;
    ModulationSource() {
        port.data = buffer.data() + kHistoryLength;
        port.historyLength = kHistoryLength;
        port.blockLength = kBlockSize;
        port.controlRate = 1;
    }
    void set(float value) { std::fill(buffer.begin(), buffer.end(), value); }
};

// The engine's record holds the shared tables and nine prepared oscillators.
void renderNine(benchmark::State& state, const std::vector<int32_t>& ports) {
    const int voices = int(state.range(0));
    auto engine = ostinar::bench::preparedEngine(state);
    if (!engine) return;
    OscillatorSettings& s = engine->oscillatorSettings;
    ModulationSource pwm[kOscillators];
    for (int o = 0; o < kOscillators; ++o) {
        OscillatorModule& m = engine->oscillators[o];
        s.voiceCount = voices;
        m.handleMessage(s, kOscillatorCodeVoiceCount);
        for (int v = 0; v < voices; ++v) {
            for (int32_t p : ports) m.getOutput(p, v);
            m.bindInput(OscillatorModule::kFirstInputSlot + 5, &pwm[o].port, v);
        }
    }
    float hz[kOscillators][kVoiceSlots];
    for (int o = 0; o < kOscillators; ++o)
        for (int v = 0; v < kVoiceSlots; ++v)
            hz[o][v] = 65.4f * std::exp2((float(v) * 1.5f + float(o) * 0.5f) / 12.0f);

    ScopedFlushDenormals ftz;
    long block = 0;
    const ostinar::bench::CpuMeter loop;
    for (auto _ : state) {
        for (int o = 0; o < kOscillators; ++o) {
            OscillatorModule& m = engine->oscillators[o];
            pwm[o].set(0.6f * float(std::sin(double(block) * 0.003 * (o + 1))));
            for (int v = 0; v < voices; ++v) {
                s.voice = v;
                s.frequency = hz[o][v];
                s.pulseWidth = 0.4f;
                s.voiceState = kVoiceSounding;
                s.slowOutputs = 0;
                s.syncMode = 0;
                m.handleMessage(s, kOscillatorCodeVoice);
            }
            m.process();
            benchmark::DoNotOptimize(m.port(ports.front(), voices - 1).data[kBlockSize - 1]);
        }
        ++block;
    }
    ostinar::bench::setRealtimeCounters(state, double(kBlockSize) / kRate, loop);
}

void BM_NineOscillatorsSawPwm(benchmark::State& state) { renderNine(state, {OscillatorModule::kPortSaw}); }
BENCHMARK(BM_NineOscillatorsSawPwm)->Arg(1)->Arg(32);

// Every port taken: ramp, pulse, triangle, sine, cycle positions and cycle gate.
void BM_NineOscillatorsAllPorts(benchmark::State& state) {
    renderNine(state,
               {OscillatorModule::kPortSaw, OscillatorModule::kPortSquare, OscillatorModule::kPortTriangle,
                OscillatorModule::kPortSine, OscillatorModule::kPortSync, OscillatorModule::kPortCycleGate});
}
BENCHMARK(BM_NineOscillatorsAllPorts)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
