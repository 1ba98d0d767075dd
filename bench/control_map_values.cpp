// The control maps' work on the audio thread: one controller value applied
// through an instance's state to a configuration of 400 ties (two of them on
// the moved controller), and one smoother tick over 400 tracked parameters,
// idle or all gliding.
// A whole controller event as the plug-in's MIDI path handles it: the NRPN
// parser, learning (on, with the controller already learned) and the ties.
// Counter "x_budget": how many times the work fits into what the audio thread
// may spend on it (100 ns per value, 300 ns per controller event, 2 us per
// idle tick); at 1 or above the goal is met.
#include <benchmark/benchmark.h>

#include "controlmap/control_manager.h"
#include "controlmap/control_map.h"
#include "controlmap/control_map_state.h"
#include "controlmap/parameter_smoother.h"

namespace {

using namespace ostinar;

constexpr int kTies = 400;
constexpr double kValueBudgetSeconds = 100e-9;
constexpr double kIdleTickBudgetSeconds = 2e-6;
constexpr double kEventBudgetSeconds = 300e-9;

// Parameters 0..399 on 200 controllers, two each.
struct Configured {
    ControlMap map{0, "bench"};
    ParameterSmoother smoother;
    Configured() {
        for (int param = 0; param < kTies; ++param)
            map.assign(kControllerTypeCc + param % 2, param / 2, param);
        smoother.resetFrom(&map);
    }
};

// Stands in for the plug-in: keeps the last value per parameter.
class Sink : public ControlMapHandler {
public:
    void setMappedParameter(ParameterId id, float value) override { values[id % kTies] = value; }
    float getMappedParameter(ParameterId id) override { return values[id % kTies]; }
    float values[kTies] = {};
};

void budget(benchmark::State& state, double seconds) {
    state.counters["x_budget"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ApplyControlValue(benchmark::State& state) {
    ControlMapState maps;
    maps.createConfiguration("bench");
    for (int param = 0; param < kTies; ++param) maps.assign(kControllerTypeCc + param % 2, param / 2, param);
    float value = 0.0f;
    for (auto _ : state) {
        maps.handleControlValue(kControllerTypeCc, 100, value);
        value = value < 1.0f ? value + 1.0f / 127.0f : 0.0f;
    }
    budget(state, kValueBudgetSeconds);
}
BENCHMARK(BM_ApplyControlValue);

// Stands in for the plug-in's MIDI path: what the parser does not consume
// and every finished NRPN is offered to learning and to the ties.
class MidiPath : public MidiNRPNListener {
public:
    MidiPath() : manager(this) {
        ControlMapState& maps = manager.state();
        maps.createConfiguration("bench");
        for (int param = 0; param < kTies; ++param)
            maps.assign(kControllerTypeCc + param % 2, param % 2 ? 128 + param / 2 : param / 2, param);
        maps.selectLearnParameter(1);
        maps.setLearnMode(true);
    }
    void controller(int cc, int value) {
        if (!manager.handleController(cc, value)) offer(kControllerTypeCc, cc, value);
    }
    void nrpnReceived(int number, int value) override { offer(kControllerTypeNrpn, number + 128, value); }

private:
    void offer(int type, int id, int value) {
        const float x = static_cast<float>(value) / 127.0f;
        ControlMapState& maps = manager.state();
        if (maps.learnMode()) maps.learn(type, id, x);
        maps.handleControlValue(type, id, x);
    }
    ControlManager manager;
};

void BM_ControllerEvent(benchmark::State& state) {
    MidiPath path;
    int value = 0;
    for (auto _ : state) {
        path.controller(74, value);
        value = (value + 1) & 0x7F;
    }
    budget(state, kEventBudgetSeconds);
}
BENCHMARK(BM_ControllerEvent);

// NRPN 2 selected and sent: three controller events per iteration.
void BM_NrpnEvents(benchmark::State& state) {
    MidiPath path;
    int value = 0;
    for (auto _ : state) {
        path.controller(99, 0);
        path.controller(98, 2);
        path.controller(6, value);
        value = (value + 1) & 0x7F;
    }
    budget(state, 3 * kEventBudgetSeconds);
}
BENCHMARK(BM_NrpnEvents);

void BM_TickIdle(benchmark::State& state) {
    Configured c;
    Sink sink;
    for (auto _ : state) c.smoother.tick(&sink);
    budget(state, kIdleTickBudgetSeconds);
}
BENCHMARK(BM_TickIdle);

// Every parameter gliding: each tick sends 400 values. No goal of its own;
// shows what a tick costs at its worst.
void BM_TickAllGliding(benchmark::State& state) {
    Configured c;
    Sink sink;
    for (auto _ : state) {
        state.PauseTiming();
        for (int param = 0; param < kTies; ++param) c.smoother.setTarget(param, param % 2 ? 1.0f : 0.0f);
        state.ResumeTiming();
        c.smoother.tick(&sink);
    }
}
BENCHMARK(BM_TickAllGliding);

}  // namespace

BENCHMARK_MAIN();
