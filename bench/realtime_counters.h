#pragma once
// The counters every benchmark reports for one iteration that renders `audioSeconds` of sound:
// "x_realtime" is seconds of audio rendered per second of CPU; "cpu_percent" the share of one
// core that real-time rendering takes.
#include <benchmark/benchmark.h>

namespace ostinar::bench {

inline void setRealtimeCounters(benchmark::State& state, double audioSeconds) {
    state.counters["x_realtime"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["cpu_percent"] = benchmark::Counter(
        audioSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace ostinar::bench
