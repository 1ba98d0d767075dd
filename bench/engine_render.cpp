// Whole render path under a full voice load: 9 oscillators (oscillator 1 straight into VCA 1,
// oscillators 2..9 into mixer channels 1..8, mixer channel 1 into VCA 2), both VCA envelopes
// gated by the keyboard and sounding for every voice, both buses to the output, pulled through
// the output FIFO in host-sized calls.
// Counter "x_realtime": seconds of audio rendered per second of CPU.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/synth_engine.h"
#include "tools/engine-smoke/test_patch.h"

namespace {

using ostinar::ModuleCode;
using ostinar::ModuleMessage;
using ostinar::SynthEngine;

constexpr double kRate = 44100.0;
constexpr int32_t kHostBlock = 512;
constexpr int32_t kMixerInput1 = 100, kMixerOut1 = 57, kVca2Audio = 133, kVca2EnvelopeGate = 137;

std::unique_ptr<SynthEngine> fullLoad(int32_t voices) {
    auto engine = std::make_unique<SynthEngine>();
    ModuleMessage m{};
    m.channels = 2;
    engine->prepare(m);
    engine->setSampleRate(static_cast<float>(kRate));
    ostinar::smoke::buildTestPatch(*engine, m);
    for (int32_t i = 1; i < ostinar::kOscillatorCount; ++i) {
        m.moduleIndex = i;
        m.oscFrequency = 0.5f + 0.02f * static_cast<float>(i);  // spread over a few semitones
        engine->dispatchWhileStopped(m, ModuleCode::Oscillator);
        engine->connectWhileStopped(5 * i, kMixerInput1 + i - 1);  // saw of oscillator i + 1
    }
    engine->connectWhileStopped(kMixerOut1, kVca2Audio);
    engine->connectWhileStopped(ostinar::smoke::kKeyboardGate, kVca2EnvelopeGate);
    m.envAttackTime = 5.0f;
    m.envSustainLevel = 1.0f;
    engine->dispatchWhileStopped(m, ModuleCode::EnvelopeVca2);
    m.vcaLevel = 0.0f;
    m.option = 0;
    engine->dispatchWhileStopped(m, ModuleCode::Vca2Level);
    m.bus1Gain = 0.5f;
    m.bus2Gain = 0.5f;
    engine->dispatchWhileStopped(m, ModuleCode::BusGainsLeft);
    engine->dispatchWhileStopped(m, ModuleCode::BusGainsRight);
    m.voiceCount = voices;
    engine->dispatchWhileStopped(m, ModuleCode::VoiceCount);
    for (int32_t v = 0; v < voices; ++v) ostinar::smoke::playNote(*engine, m, 36 + v, 100, true);
    return engine;
}

void BM_FullVoiceLoad(benchmark::State& state) {
    const auto voices = static_cast<int32_t>(state.range(0));
    auto engine = fullLoad(voices);
    std::vector<float> left(kHostBlock), right(kHostBlock);
    const auto pull = [&] {
        for (int32_t done = 0; done < kHostBlock;) {
            int32_t n = kHostBlock - done, more = 0;
            engine->pullReplacing(left.data() + done, right.data() + done, n, more);
            done += n;
        }
    };
    for (int i = 0; i < 200; ++i) pull();  // past the attacks
    int32_t sounding = 0;
    for (int32_t v = 0; v < voices; ++v) sounding += engine->voiceState[v] == ostinar::kVoiceSounding ? 1 : 0;
    if (sounding != voices) state.SkipWithError("not every voice is sounding");
    for (auto _ : state) {
        pull();
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    state.counters["x_realtime"] =
        benchmark::Counter(kHostBlock / kRate, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["voices"] = voices;
}
BENCHMARK(BM_FullVoiceLoad)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
