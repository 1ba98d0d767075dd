// Filters with 32 sounding voices, their outputs taken, driven as the render drives them (each
// voice's cutoff, type and resonance every block): one biquad low-pass, one ladder with audio-rate
// FM, the four filters as ladders with audio-rate FM, and the formant filter with its four bands.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/prepared_engine.h"
#include "bench/realtime_counters.h"
#include "engine/dsp/denormals.h"
#include "engine/modules/filter.h"
#include "engine/modules/formant.h"
#include "engine/synth_engine.h"

namespace {

using namespace ostinar;

// Each benchmark takes a prepared engine, binds generated sines straight to the inputs of its
// filter or formant modules and calls their process() in the timed loop, so none of the engine's
// other modules is asked to render. Commands travel through the engine's own settings structs: the
// caller fills the fields, then passes the struct with a code naming the command. Voice count
// comes first, then outputs and inputs, then the loop. One iteration is one block, kBlockSize /
// kRate seconds of audio.
constexpr double kRate = 44100.0;

// One audio-rate source per voice: a different sine in each slot.
struct VoiceSignals {
    // One allocation holds the stretches of all voices and the ports point into it, so the struct
    // has to outlive the loop that reads it, and a copy's ports would still point at the first
    // buffer.
    std::vector<float> buffer = std::vector<float>(kVoiceSlots * kBufferLength);
    SignalPort ports[kVoiceSlots];
    explicit VoiceSignals(double step, double amplitude) {
        for (int v = 0; v < kVoiceSlots; ++v) {
            float* b = buffer.data() + v * kBufferLength;
            // Voice v runs at v + 1 times the step: at 0.03 radians a sample, slot 0 is a sine
            // near 211 Hz and slot 31 (0.96 radians) one near 6.7 kHz.
            for (int i = 0; i < kBufferLength; ++i) b[i] = float(amplitude * std::sin(step * (v + 1) * i));
            // The sine begins kHistoryLength samples before data, so reads at negative indexes
            // find signal too. Nothing refills the buffer, so each block reads the same samples
            // again.
            ports[v].data = b + kHistoryLength;
            ports[v].historyLength = kHistoryLength;
            ports[v].blockLength = kBlockSize;
        }
    }
};

void wire(FilterModule& f, VoiceSignals& audio, VoiceSignals* fm) {
    for (int v = 0; v < kVoiceSlots; ++v) {
        f.getOutput(v);
        f.bindAudioInput(&audio.ports[v], v);
        if (fm) f.bindInput(FilterModule::kFm1Slot, &fm->ports[v], v);
    }
}

// The render's per-block commands to one filter.
void sendPitches(FilterModule& f, FilterSettings& s, int32_t type) {
    // The caller's one settings struct is refilled for each voice, so the fields must be set
    // before the message that carries them. Cutoffs run from 800 for voice 0 to 1420 for voice 31.
    for (int v = 0; v < kVoiceSlots; ++v) {
        s.voice = v;
        s.cutoff = 800.0f + 20.0f * float(v);
        s.resonance = 12.0f;
        s.width = 0.3f;
        s.type = type;
        s.gainDb = 0.0f;
        f.handleMessage(s, kFilterCodePitch);
        s.voiceState = kVoiceSounding;
        f.handleMessage(s, kFilterCodeVoiceState);
    }
}

void runFilters(benchmark::State& state, int count, int32_t type, bool audioRateFm) {
    auto engine = ostinar::bench::preparedEngine(state);
    if (!engine) return;
    FilterSettings& s = engine->filterSettings;
    s.voiceCount = kVoiceSlots;
    VoiceSignals audio(0.03, 0.5), fm(0.002, 0.2);
    for (int k = 0; k < count; ++k) {
        engine->filters[k].handleMessage(s, kFilterCodeVoiceCount);
        wire(engine->filters[k], audio, audioRateFm ? &fm : nullptr);
    }
    ScopedFlushDenormals ftz;
    const ostinar::bench::CpuMeter loop;
    for (auto _ : state) {
        for (int k = 0; k < count; ++k) {
            sendPitches(engine->filters[k], s, type);
            engine->filters[k].process();
        }
        benchmark::DoNotOptimize(engine->filters[count - 1].port(kVoiceSlots - 1).data[kBlockSize - 1]);
    }
    ostinar::bench::setRealtimeCounters(state, double(kBlockSize) / kRate, loop);
}

void BM_FilterBiquadLowPass(benchmark::State& state) { runFilters(state, 1, 6, false); }
BENCHMARK(BM_FilterBiquadLowPass);

void BM_FilterLadderAudioFm(benchmark::State& state) { runFilters(state, 1, 12, true); }
BENCHMARK(BM_FilterLadderAudioFm);

// The four filters stand side by side on the same audio and FM ports; none feeds another.
void BM_FourFiltersLadderAudioFm(benchmark::State& state) { runFilters(state, kFilterCount, 12, true); }
BENCHMARK(BM_FourFiltersLadderAudioFm);

void BM_FormantFourBands(benchmark::State& state) {
    auto engine = ostinar::bench::preparedEngine(state);
    if (!engine) return;
    FormantModule& f = engine->formant;
    FormantSettings& s = engine->formantSettings;
    s.voiceCount = kVoiceSlots;
    f.handleMessage(s, kFormantCodeVoiceCount);
    s.vowel = 0.45f;
    s.vowelModAmount = 0.0f;
    f.handleMessage(s, kFormantCodeVowel);
    VoiceSignals audio(0.03, 0.5);
    for (int v = 0; v < kVoiceSlots; ++v) {
        f.getOutput(FormantModule::kPortOutput, v);
        f.bindInput(FormantModule::kSlotAudio, &audio.ports[v], v);
        // Voices are picked by index here, where the filters use voice. The states go out once,
        // ahead of the loop, so only process() is timed, while runFilters times its messages as
        // well.
        s.index = v;
        s.voiceState = kVoiceSounding;
        f.handleMessage(s, kFormantCodeVoiceState);
    }
    ScopedFlushDenormals ftz;
    const ostinar::bench::CpuMeter loop;
    for (auto _ : state) {
        f.process();
        benchmark::DoNotOptimize(f.port(FormantModule::kPortOutput, kVoiceSlots - 1)->data[kBlockSize - 1]);
    }
    ostinar::bench::setRealtimeCounters(state, double(kBlockSize) / kRate, loop);
}
BENCHMARK(BM_FormantFourBands);

}  // namespace

BENCHMARK_MAIN();
