#pragma once
// The counters every benchmark reports for one iteration that renders `audioSeconds` of sound:
// "x_realtime" is seconds of audio rendered per second of CPU; "cpu_percent" the share of one
// core that real-time rendering takes.
#include <benchmark/benchmark.h>

#include <chrono>

namespace ostinar::bench {

inline void setRealtimeCounters(benchmark::State& state, double audioSeconds) {
    state.counters["x_realtime"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["cpu_percent"] = benchmark::Counter(
        audioSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Wall-clock milliseconds per iteration since `start`, for the passes measured against a time goal.
inline double millisecondsPer(std::chrono::steady_clock::time_point start,
                              benchmark::IterationCount iterations) {
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return iterations > 0 ? elapsed.count() / static_cast<double>(iterations) : 0.0;
}

}  // namespace ostinar::bench
