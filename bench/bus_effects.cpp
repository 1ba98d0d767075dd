// Both VCA buses through their whole effect chain, as the render runs it block by block: the
// fourteen-band filter bank with every band gliding (each block moves every band to a new gain),
// the stereo gains, the chorus with three taps or the phaser with twelve stages, and the stereo
// delay with feedback and cross-feedback. The buses carry noise, so no stage idles on silence.
// Counters: "x_realtime" is seconds of audio rendered per second of CPU; "cpu_percent" the share
// of one core that real-time rendering takes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/prepared_engine.h"
#include "bench/realtime_counters.h"
#include "engine/dsp/denormals.h"
#include "engine/render_steps.h"
#include "engine/synth_engine.h"

namespace {

using namespace ostinar;

constexpr float kRate = 44100.0f;
constexpr int32_t kChorusThreeTaps = 2, kPhaserTwelveStages = 12;
constexpr int32_t kNoiseLength = 1 << 14;
// A band takes about 20 ms to settle within 1e-5 of a new design: a new gain every 8 blocks
// (8 ms) keeps every band gliding all the time.
constexpr int32_t kBlocksPerGainChange = 8;

enum class Modulation { Chorus, Phaser };

// The bank of `bus` with every band at `gainDb` (alternating in sign from band to band).
void setBank(SynthEngine& e, ModuleMessage& m, int32_t bus, float gainDb) {
    m.busSwitch = 1;
    for (int32_t b = 0; b < FilterBankEffect::kBands; ++b) {
        m.moduleIndex = b;
        m.bandGainDb = b % 2 ? gainDb : -gainDb;
        m.bandQ = 0.5f;
        e.dispatchWhileStopped(m, bus == 0 ? ModuleCode::FilterBank1Band : ModuleCode::FilterBank2Band);
    }
}

void configure(SynthEngine& e, Modulation modulation) {
    e.setSampleRate(kRate);
    ModuleMessage m{};
    m.bus1Gain = m.bus2Gain = 0.5f;
    e.dispatchWhileStopped(m, ModuleCode::BusGainsLeft);
    e.dispatchWhileStopped(m, ModuleCode::BusGainsRight);
    m.selector = modulation == Modulation::Chorus ? 1 : 0;
    e.dispatchWhileStopped(m, ModuleCode::EffectChoice);
    m.dryDb = -3.0f;
    m.wetDb = -3.0f;
    m.modFxRate = 0.7f;
    m.modFxDepth = 0.6f;
    m.modFxStereo = 0.5f;
    m.modFxSpreadRate = 0.2f;
    m.filterResonance = 0.7f;
    m.modFxStages = modulation == Modulation::Chorus ? kChorusThreeTaps : kPhaserTwelveStages;
    m.modFxCentre = modulation == Modulation::Chorus ? 12.0f : 800.0f;
    m.delayTime1 = 350.0f;
    m.delayTime2 = 500.0f;
    m.delayLevel1 = m.delayLevel2 = -6.0f;
    m.delayCross1 = m.delayCross2 = -12.0f;
    m.busSwitch = 1;
    for (int32_t bus = 0; bus < kBusCount; ++bus) {
        setBank(e, m, bus, 6.0f);
        const bool first = bus == 0;
        if (modulation == Modulation::Chorus)
            e.dispatchWhileStopped(m, first ? ModuleCode::Chorus1 : ModuleCode::Chorus2);
        else
            e.dispatchWhileStopped(m, first ? ModuleCode::Phaser1 : ModuleCode::Phaser2);
        e.dispatchWhileStopped(m, first ? ModuleCode::ModEffect1 : ModuleCode::ModEffect2);
        e.dispatchWhileStopped(m, first ? ModuleCode::Delay1 : ModuleCode::Delay2);
    }
}

void bothBuses(benchmark::State& state, Modulation modulation) {
    auto engine = ostinar::bench::preparedEngine(state);
    if (!engine) return;
    SynthEngine& e = *engine;
    configure(e, modulation);
    std::vector<float> noise(kNoiseLength);
    uint32_t seed = 1;
    for (float& x : noise) {
        seed = seed * 1664525u + 1013904223u;
        x = 0.25f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    const int32_t n = e.blockSize;
    std::vector<float> left(static_cast<std::size_t>(n)), right(left);
    ModuleMessage m{};
    float gain = 6.0f;
    int32_t at = 0, block = 0;
    ScopedFlushDenormals ftz;
    const ostinar::bench::CpuMeter loop;
    for (auto _ : state) {
        if (++block == kBlocksPerGainChange) {
            block = 0;
            gain = gain > 5.0f ? 4.0f : 6.0f;
            for (int32_t bus = 0; bus < kBusCount; ++bus) setBank(e, m, bus, gain);
        }
        for (int32_t k = 0; k < kBusCount; ++k) {
            float* bus = k == 0 ? e.bus1Buffer : e.bus2Buffer;
            for (int32_t j = 0; j < n; ++j)
                bus[j] = noise[static_cast<std::size_t>((at + j + k * 999) % kNoiseLength)];
            render_steps::EndDetector detector{e.bus1Level, e.bus1Loud, e.bus1EndGate,
                                               e.sources[kSourceEndTrigger1]};
            render_steps::renderBus(e, k, false, detector, left.data(), right.data());
            benchmark::DoNotOptimize(left.data());
            benchmark::DoNotOptimize(right.data());
        }
        at = (at + n) % kNoiseLength;
    }
    ostinar::bench::setRealtimeCounters(state, double(n) / kRate, loop);
}

void BM_BothBusesBankGlidingChorusThreeTapsDelay(benchmark::State& state) {
    bothBuses(state, Modulation::Chorus);
}
BENCHMARK(BM_BothBusesBankGlidingChorusThreeTapsDelay);

void BM_BothBusesBankGlidingPhaserTwelveStagesDelay(benchmark::State& state) {
    bothBuses(state, Modulation::Phaser);
}
BENCHMARK(BM_BothBusesBankGlidingPhaserTwelveStagesDelay);

}  // namespace

BENCHMARK_MAIN();
