// Oscillator voice core: cost of band-limited saws, as a ratio to real time.
// Counters: "x_realtime" is seconds of audio rendered per second of CPU;
// "cpu_percent" is the share of one core that real-time rendering takes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/realtime_counters.h"
#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/oscillator_core.h"

namespace {

using ostinar::OscillatorCore;
using ostinar::OscillatorCoreInputs;
using ostinar::OscillatorRing;

constexpr double kRate = 44100.0;
constexpr int kBlock = ostinar::kBlockSize;

struct Tables {
    std::vector<float> sine, exp16;
    Tables() : sine(8193), exp16(8192) {
        for (int j = 0; j < 8192; ++j) {
            sine[size_t(j)] = float(std::sin(double(j) * 2.0 * 3.14159265358979323846 / 8192.0));
            exp16[size_t(j)] = float(std::pow(16.0, -3.0 + 6.0 * j / 8192.0));
        }
        sine[8192] = sine[0];
    }
    ostinar::RangeTable sineTable() const { return {8192, sine.data(), 0.0f, 6.2831855f}; }
    ostinar::RangeTable exp16Table() const { return {8192, exp16.data(), -3.0f, 3.0f}; }
};

// One voice, one saw at 440 Hz, ramp copied out every block.
void BM_OneSaw440(benchmark::State& state) {
    static const Tables tables;
    OscillatorCore core;
    core.init(1, kRate, tables.sineTable(), tables.exp16Table());
    std::vector<float> zeros(size_t(core.historyLength() + kBlock), 0.0f);
    OscillatorCoreInputs in;
    in.expFm = in.linFm = zeros.data() + core.historyLength();
    float out[kBlock];
    const ostinar::bench::CpuMeter loop;
    for (auto _ : state) {
        core.setVoiceControls(0, 440.0f, 0.0f, 0);
        core.renderVoice(0, in, {true, false, false, false, true, false});
        core.readBlock(0, OscillatorRing::Ramp, out);
        benchmark::DoNotOptimize(out);
        core.finishVoiceBlock(0);
        core.advanceBlock();
    }
    ostinar::bench::setRealtimeCounters(state, double(kBlock) / kRate, loop);
}
BENCHMARK(BM_OneSaw440);

// Cores of oscillators 1, 2, ... with no modulation.
struct CoreBank {
    std::unique_ptr<OscillatorCore[]> cores;
    std::vector<float> zeros;
    OscillatorCoreInputs in;

    explicit CoreBank(int count) : cores(new OscillatorCore[count]) {
        static const Tables tables;
        for (int o = 0; o < count; ++o) cores[o].init(o + 1, kRate, tables.sineTable(), tables.exp16Table());
        zeros.assign(size_t(cores[0].historyLength() + kBlock), 0.0f);
        in.expFm = in.linFm = zeros.data() + cores[0].historyLength();
    }
};

// Nine oscillators of 32 voices each: saws from 65 Hz to about 1.2 kHz (a
// wide chord), pulse width swept by a slow modulation different for every
// oscillator.
void BM_NineOscillators32VoicesSawPwm(benchmark::State& state) {
    constexpr int kOscillators = 9;
    constexpr int kVoices = ostinar::kVoiceSlots;
    CoreBank bank(kOscillators);
    OscillatorCore* const cores = bank.cores.get();
    OscillatorCoreInputs& in = bank.in;
    float hz[kOscillators][kVoices];
    for (int o = 0; o < kOscillators; ++o)
        for (int v = 0; v < kVoices; ++v)
            hz[o][v] = 65.4f * std::exp2((float(v) * 1.5f + float(o) * 0.5f) / 12.0f);
    float out[kBlock];
    long block = 0;
    const ostinar::bench::CpuMeter loop;
    for (auto _ : state) {
        for (int o = 0; o < kOscillators; ++o) {
            OscillatorCore& core = cores[o];
            in.pwm = 0.6f * float(std::sin(double(block) * 0.003 * (o + 1)));
            for (int v = 0; v < kVoices; ++v) {
                core.setVoiceControls(v, hz[o][v], 0.4f, 0);
                core.renderVoice(v, in, {true, false, false, false, true, false});
                core.readBlock(v, OscillatorRing::Ramp, out);
                benchmark::DoNotOptimize(out);
                core.finishVoiceBlock(v);
            }
            core.advanceBlock();
        }
        ++block;
    }
    ostinar::bench::setRealtimeCounters(state, double(kBlock) / kRate, loop);
}
BENCHMARK(BM_NineOscillators32VoicesSawPwm);

// One oscillator's 32 voices rendered side by side (renderVoices), saw and sine taken, pitches
// from 65 Hz to about 1.2 kHz. Arg 1: every voice's pitch moved at audio rate by a sine of its own
// (a 1 kHz modulator, about a whole tone either way), as by another oscillator; arg 0: steady.
// `build`: the build of the lanes to run, where the processor has it (the best one it has, if not).
void voiceLanes32(benchmark::State& state, ostinar::LaneBuild build) {
    static const Tables tables;
    if (build > ostinar::bestLaneBuild()) {
        state.SkipWithError("the processor lacks this build of the lanes");
        return;
    }
    ostinar::useLaneBuild(build);
    constexpr int kVoices = ostinar::kVoiceSlots;
    const bool audioRateFm = state.range(0) != 0;
    OscillatorCore core;
    core.init(1, kRate, tables.sineTable(), tables.exp16Table());
    const int history = core.historyLength();
    // The modulation repeats every block, so one buffer per voice holds its history as well.
    std::vector<std::vector<float>> fm(kVoices, std::vector<float>(size_t(history + kBlock), 0.0f));
    std::vector<float> zeros(size_t(history + kBlock), 0.0f);
    int voices[kVoices];
    OscillatorCoreInputs inputs[kVoices];
    ostinar::OscillatorCoreOutputs outputs[kVoices];
    for (int v = 0; v < kVoices; ++v) {
        for (int i = -history; i < kBlock; ++i)
            fm[size_t(v)][size_t(i + history)] =
                audioRateFm
                    ? 0.04f * float(std::sin(2.0 * 3.14159265358979323846 * ((i % kBlock) + kBlock) / kBlock +
                                             0.7 * v))
                    : 0.0f;
        voices[v] = v;
        inputs[v].expFm = fm[size_t(v)].data() + history;
        inputs[v].linFm = zeros.data() + history;
        inputs[v].fmControlRate = !audioRateFm;
        outputs[v] = {true, false, true, false, true, false};
    }
    float out[kBlock];
    const ostinar::bench::CpuMeter loop;
    for (auto _ : state) {
        for (int v = 0; v < kVoices; ++v)
            core.setVoiceControls(v, 65.4f * std::exp2(float(v) / 8.0f), 0.5f, 0);
        core.renderVoices(voices, kVoices, inputs, outputs);
        for (int v = 0; v < kVoices; ++v) {
            core.readBlock(v, OscillatorRing::Ramp, out);
            benchmark::DoNotOptimize(out);
            core.readBlock(v, OscillatorRing::Sine, out);
            benchmark::DoNotOptimize(out);
            core.finishVoiceBlock(v);
            core.clearBehind(v, OscillatorRing::Sine);
        }
        core.advanceBlock();
    }
    ostinar::useLaneBuild(ostinar::bestLaneBuild());
    ostinar::bench::setRealtimeCounters(state, double(kBlock) / kRate, loop);
}
void BM_VoiceLanes32(benchmark::State& state) { voiceLanes32(state, ostinar::bestLaneBuild()); }
void BM_VoiceLanes32Avx2(benchmark::State& state) { voiceLanes32(state, ostinar::LaneBuild::Avx2); }
void BM_VoiceLanes32Baseline(benchmark::State& state) { voiceLanes32(state, ostinar::LaneBuild::Baseline); }
BENCHMARK(BM_VoiceLanes32)->ArgName("audio_rate_fm")->Arg(0)->Arg(1);
BENCHMARK(BM_VoiceLanes32Avx2)->ArgName("audio_rate_fm")->Arg(0)->Arg(1);
BENCHMARK(BM_VoiceLanes32Baseline)->ArgName("audio_rate_fm")->Arg(0)->Arg(1);

// The oscillators of a two-oscillator voice: two cores of 32 saws (the chord of 32 held notes
// from C2 up, the second core a little sharp), all voices of a core rendered in one call as the
// module renders them, the ramp read out every block.
void BM_TwoOscillators32SawsTogether(benchmark::State& state) {
    constexpr int kOscillators = 2;
    constexpr int kVoices = ostinar::kVoiceSlots;
    CoreBank bank(kOscillators);
    OscillatorCore* const cores = bank.cores.get();
    int voices[kVoices];
    OscillatorCoreInputs inputs[kVoices];
    ostinar::OscillatorCoreOutputs outputs[kVoices];
    for (int v = 0; v < kVoices; ++v) {
        voices[v] = v;
        inputs[v] = bank.in;
        outputs[v] = {true, false, false, false, true, false};
    }
    float out[kBlock];
    const ostinar::bench::CpuMeter loop;
    for (auto _ : state) {
        for (int o = 0; o < kOscillators; ++o) {
            OscillatorCore& core = cores[o];
            for (int v = 0; v < kVoices; ++v)
                core.setVoiceControls(v, 65.4f * std::exp2((float(v) + 0.02f * float(o)) / 12.0f), 0.0f, 0);
            core.renderVoices(voices, kVoices, inputs, outputs);
            for (int v = 0; v < kVoices; ++v) {
                core.readBlock(v, OscillatorRing::Ramp, out);
                benchmark::DoNotOptimize(out);
                core.finishVoiceBlock(v);
            }
            core.advanceBlock();
        }
    }
    ostinar::bench::setRealtimeCounters(state, double(kBlock) / kRate, loop);
}
BENCHMARK(BM_TwoOscillators32SawsTogether);

}  // namespace

BENCHMARK_MAIN();
