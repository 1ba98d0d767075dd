// The modulation sources with 32 sounding voices at 44.1 kHz, every output taken for every voice,
// driven as the render drives them: both LFOs, the sequencer and the trigger delay as control
// sources, then the noise and both sample-and-holds. Cables join them the way a patch would (the
// noise feeds its own filters and the sample-and-holds, LFOs clock and modulate the rest), set
// through the engine's commands and router. A second benchmark runs the noise alone, all six
// outputs taken. Counters: "x_realtime" is seconds of audio rendered per second of CPU;
// "cpu_percent" the share of one core that real-time rendering takes.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/prepared_engine.h"
#include "bench/realtime_counters.h"
#include "engine/dsp/denormals.h"
#include "engine/jack_names.h"
#include "engine/synth_engine.h"

namespace {

using namespace ostinar;

// Both benchmarks follow one path: fill a ModuleMessage and dispatch it to set the modules, join
// them by jack name in patch(), mark the voices as sounding, then call the modules' process()
// directly in the timed loop. The message is a scratch record passed by reference, so a field
// keeps its value from one dispatch to the next until it is overwritten. An unknown jack name ends
// the benchmark with an error before anything is timed. One iteration is one block of every module
// in the loop, so the counters give their summed cost.
constexpr double kRate = 44100.0;

// Jack names as patch() looks them up: from among the outputs, to among the inputs. The pointers
// are not owned; the tables below use string literals.
struct Cable {
    const char* from;
    const char* to;
};

// Every voice slot sounding for the modules that compute only sounding voices.
void soundEveryVoice(SynthEngine& e) {
    // The voice count is set before any voice is marked. The sequencer and the trigger delay get
    // no voice state here.
    e.setVoiceCount(kVoiceSlots);
    for (int32_t v = 0; v < kVoiceSlots; ++v) {
        // Three modules keep separate settings structs, so the voice number and state go into each
        // of them before the messages are sent.
        e.noiseSettings.voice = e.sampleHoldSettings.voice = e.lfoSettings.voice = v;
        e.noiseSettings.voiceState = e.sampleHoldSettings.voiceState = e.lfoSettings.voiceState =
            kVoiceSounding;
        e.noise.handleMessage(e.noiseSettings, kNoiseCodeVoiceState);
        // Both sample-and-holds share one settings struct, and so do the LFOs; a voice's state is
        // therefore written once and sent to each module.
        for (auto& m : e.sampleHolds) m.handleMessage(e.sampleHoldSettings, kSampleHoldCodeVoiceState);
        for (auto& m : e.lfos) m.handleMessage(e.lfoSettings, kLfoCodeVoiceState);
    }
}

// Patches the cables and takes every listed output for every voice; false when a name is unknown.
bool patch(SynthEngine& e, const Cable* cables, int cableCount, const char* const* outputs, int outputCount) {
    // Cables are connected before the outputs are taken. A failure returns at once and leaves the
    // earlier cables connected, so a caller has to give up on the engine rather than render with
    // it.
    for (int k = 0; k < cableCount; ++k) {
        const int32_t out = outputJackFromName(cables[k].from), in = inputJackFromName(cables[k].to);
        // Both lookups answer a negative number for a name they do not know, which must not reach
        // the router as a jack.
        if (out < 0 || in < 0) return false;
        e.connectWhileStopped(out, in);
    }
    for (int k = 0; k < outputCount; ++k) {
        const int32_t out = outputJackFromName(outputs[k]);
        if (out < 0) return false;
        // Called for its effect on the engine, once per voice; the result is not needed, since the
        // loops read the modules' ports themselves.
        for (int32_t v = 0; v < kVoiceSlots; ++v) e.resolveOutput(out, v);
    }
    return true;
}

void setNoiseFilters(SynthEngine& e, ModuleMessage& m) {
    // These two fields stay set in the caller's message and go along with its later dispatches.
    m.noiseLowPass = 800.0f;
    m.noiseHighPass = 2000.0f;
    e.dispatchWhileStopped(m, ModuleCode::Noise);
}

constexpr const char* kNoiseOutputs[] = {"OUT_NOISE_WHITE0", "OUT_NOISE_WHITE1",    "OUT_NOISE_PINK0",
                                         "OUT_NOISE_PINK1",  "OUT_NOISE_PASSE_BAS", "OUT_NOISE_PASSE_HAUT"};
// Without these cables the low-pass and high-pass outputs would have no patched input; each white
// output feeds one of the two.
constexpr Cable kNoiseCables[] = {{"OUT_NOISE_WHITE0", "INPUT_NOISE_PASSE_BAS"},
                                  {"OUT_NOISE_WHITE1", "INPUT_NOISE_PASSE_HAUT"}};

void BM_NoiseAllOutputs(benchmark::State& state) {
    auto engine = ostinar::bench::preparedEngine(state);
    if (!engine) return;
    SynthEngine& e = *engine;
    ModuleMessage m{};
    setNoiseFilters(e, m);
    // 2 and 6 are the lengths of the two tables above, written by hand: a row added there is not
    // patched until the number here changes too.
    if (!patch(e, kNoiseCables, 2, kNoiseOutputs, 6)) return state.SkipWithError("unknown jack name");
    soundEveryVoice(e);
    ScopedFlushDenormals ftz;
    const ostinar::bench::CpuMeter loop;
    for (auto _ : state) {
        e.noise.process();
        // Reads the last sample of the last voice, so the compiler has to treat the rendered block
        // as used.
        benchmark::DoNotOptimize(
            e.noise.port(NoiseModule::kPortHighPass, kVoiceSlots - 1)->data[kBlockSize - 1]);
    }
    ostinar::bench::setRealtimeCounters(state, double(kBlockSize) / kRate, loop);
}
BENCHMARK(BM_NoiseAllOutputs);

constexpr const char* kSourceOutputs[] = {"OUT_NOISE_WHITE0",
                                          "OUT_NOISE_WHITE1",
                                          "OUT_NOISE_PINK0",
                                          "OUT_NOISE_PINK1",
                                          "OUT_NOISE_PASSE_BAS",
                                          "OUT_NOISE_PASSE_HAUT",
                                          "OUT_LFO1_SIN",
                                          "OUT_LFO1_SAW",
                                          "OUT_LFO1_SQR",
                                          "OUT_LFO1_TRI",
                                          "OUT_LFO1_SH",
                                          "OUT_LFO1_TRIGG",
                                          "OUT_LFO2_SIN",
                                          "OUT_LFO2_SAW",
                                          "OUT_LFO2_SQR",
                                          "OUT_LFO2_TRI",
                                          "OUT_LFO2_SH",
                                          "OUT_LFO2_TRIGG",
                                          "OUT_SEQUENCE_OUTPUT1",
                                          "OUT_SEQUENCE_OUTPUT2",
                                          "OUT_SEQUENCE_OUTPUT3",
                                          "OUT_SEQUENCE_OUTPUT4",
                                          "OUT_SEQUENCE_TRIGG",
                                          "OUT_SEQUENCE_TRIGG_PAS1",
                                          "OUT_SEQUENCE_TRIGG_PAS2",
                                          "OUT_SEQUENCE_TRIGG_PAS3",
                                          "OUT_SEQUENCE_TRIGG_PAS4",
                                          "OUT_SEQUENCE_TRIGG_PAS5",
                                          "OUT_SEQUENCE_TRIGG_PAS6",
                                          "OUT_SEQUENCE_TRIGG_PAS7",
                                          "OUT_SEQUENCE_TRIGG_PAS8",
                                          "OUT_SAMPLE1",
                                          "OUT_SAMPLE2",
                                          "OUT_TRIGG1_DELAI1",
                                          "OUT_TRIGG1_DELAI2"};
// Noise modulates LFO 2, LFO 2 the sequencer, the sequencer LFO 1, and LFO 1 the first
// sample-and-hold and the trigger delay; no path leads back to its start. The timed loop runs the
// LFOs first, so the cables into them from the sequencer and the noise can only bring what an
// earlier iteration left.
constexpr Cable kSourceCables[] = {{"OUT_NOISE_WHITE0", "INPUT_NOISE_PASSE_BAS"},
                                   {"OUT_NOISE_WHITE1", "INPUT_NOISE_PASSE_HAUT"},
                                   {"OUT_NOISE_PINK0", "INPUT_SAMPLE1"},
                                   {"OUT_LFO1_TRI", "INPUT_FM_SAMPLE1"},
                                   {"OUT_NOISE_WHITE1", "INPUT_SAMPLE2"},
                                   {"OUT_SEQUENCE_TRIGG", "INPUT_TRIGG_SAMPLE2"},
                                   {"OUT_SEQUENCE_OUTPUT1", "INPUT_FM_LFO1"},
                                   {"OUT_NOISE_PASSE_BAS", "INPUT_PWM_LFO2"},
                                   {"OUT_LFO2_SIN", "INPUT_FM_LFO_SEQUENCEUR"},
                                   {"OUT_LFO1_TRIGG", "INPUT1_TRIGG_DELAI1"},
                                   {"OUT_SEQUENCE_TRIGG_PAS1", "INPUT2_TRIGG_DELAI1"}};

// The order of assignments and dispatches matters: each dispatch sends the message as it stands,
// and rate, modAmount1 and option are given new values between modules.
void configureSources(SynthEngine& e, ModuleMessage& m) {
    setNoiseFilters(e, m);
    m.rate = 3.0f;
    m.lfoWidth = 0.3f;
    m.modAmount1 = 0.2f;
    m.modAmount2 = 0.5f;
    e.dispatchWhileStopped(m, ModuleCode::Lfo1);
    // Only the rate changes, so LFO 2 gets the same width of 0.3 and amounts of 0.2 and 0.5 as LFO
    // 1.
    m.rate = 0.7f;
    e.dispatchWhileStopped(m, ModuleCode::Lfo2);
    // Sample-and-hold 1 on its clock with FM, 2 on the sequence trigger; both gliding.
    m.rate = 12.0f;
    m.glideTime = 5.0f;
    // Option 0 selects the module's own clock and 1 the trigger input; the rate of 12 and the
    // glide of 5 are the same for both.
    m.option = 0;
    e.dispatchWhileStopped(m, ModuleCode::SampleHold1);
    m.option = 1;
    e.dispatchWhileStopped(m, ModuleCode::SampleHold2);
    m.trigDelayTime1 = 20.0f;
    m.trigDelayTime2 = 50.0f;
    m.trigDelayMode = kTriggerDelaySeparate;
    e.dispatchWhileStopped(m, ModuleCode::TriggerDelay);
    // The sequencer at eight steps a second, every output slewed, output 4 changing row each step.
    for (int32_t k = 0; k < SequencerModule::kSteps; ++k) {
        // One dispatch carries one step, chosen by seqIndex. Step 3, for example, gets values of
        // about 0.3, -0.3 and 0.5, a wait of 1, step 4 as its next and a repeat of 1.
        m.seqIndex = k;
        m.seqValue1 = 0.1f * k;
        m.seqValue2 = -0.1f * k;
        m.seqValue3 = k % 2 ? 0.5f : -0.5f;
        m.seqWait = 1 + k % 3;
        // The remainder sends the last step back to step 0, so the sequence goes round for as long
        // as the benchmark runs.
        m.seqNext = (k + 1) % SequencerModule::kSteps;
        m.seqTie = 0;
        m.seqRepeat = k % 2;
        e.dispatchWhileStopped(m, ModuleCode::SequencerStep);
    }
    // The rate still holds the 12 of the sample-and-holds and modAmount1 the 0.2 of the LFOs, so
    // both are replaced before the settings go out.
    m.rate = 8.0f;
    m.modAmount1 = 0.3f;
    m.seqSmoothing1 = m.seqSmoothing2 = m.seqSmoothing3 = m.seqSmoothing4 = 10.0f;
    m.seqSustain = 30.0f;
    m.seqOutput4Type = 5;
    m.tempoSync = 0;
    m.seqProgression = 1;
    e.dispatchWhileStopped(m, ModuleCode::SequencerSettings);
    // Sent last, when the steps and the settings are already in place.
    e.dispatchWhileStopped(m, ModuleCode::SequencerRun);
}

void BM_ModulationSourcesAllOutputs(benchmark::State& state) {
    auto engine = ostinar::bench::preparedEngine(state);
    if (!engine) return;
    SynthEngine& e = *engine;
    ModuleMessage m{};
    configureSources(e, m);
    // Taken from the arrays, 11 cables and 35 outputs, so a row added to either table is picked up
    // by itself.
    constexpr int kCables = sizeof kSourceCables / sizeof kSourceCables[0];
    constexpr int kOutputs = sizeof kSourceOutputs / sizeof kSourceOutputs[0];
    if (!patch(e, kSourceCables, kCables, kSourceOutputs, kOutputs))
        return state.SkipWithError("unknown jack name");
    soundEveryVoice(e);
    ScopedFlushDenormals ftz;
    const ostinar::bench::CpuMeter loop;
    for (auto _ : state) {
        // Sources run before what they feed where the cables allow it: the sequencer after LFO 2,
        // the trigger delay after LFO 1 and the sequencer whose triggers it takes, and the
        // sample-and-holds after the noise they sample. Moving a call changes which block its
        // readers see.
        for (auto& lfo : e.lfos) lfo.process();
        e.sequencer.process();
        e.triggerDelay.process();
        e.noise.process();
        for (auto& sh : e.sampleHolds) sh.process();
        benchmark::DoNotOptimize(
            e.sampleHolds[1].port(SampleHoldModule::kPortHeld, kVoiceSlots - 1)->data[0]);
    }
    ostinar::bench::setRealtimeCounters(state, double(kBlockSize) / kRate, loop);
}
BENCHMARK(BM_ModulationSourcesAllOutputs);

}  // namespace

BENCHMARK_MAIN();
