#pragma once
// The counters every benchmark reports for one iteration that renders `audioSeconds` of sound:
// "x_realtime" is seconds of audio rendered per second of CPU; "cpu_percent" the share of one
// core, in percent, that real-time rendering takes. The library prints any rate as a time or
// a rate, so the share is worked out here from the thread's own CPU clock over the loop and
// reported as a plain number.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace ostinar::bench {

// The calling thread's CPU time from its making on; make it just before the benchmark's loop.
class CpuMeter {
public:
    CpuMeter() : start_(now()) {}
    double seconds() const { return now() - start_; }

private:
    static double now() {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    }
    double start_;
};

inline void setRealtimeCounters(benchmark::State& state, double audioSeconds, const CpuMeter& loop) {
    state.counters["x_realtime"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsIterationInvariantRate);
    const double rendered = audioSeconds * static_cast<double>(state.iterations());
    state.counters["cpu_percent"] = rendered > 0.0 ? 100.0 * loop.seconds() / rendered : 0.0;
}

// Wall-clock milliseconds per iteration since `start`, for the passes measured against a time goal.
inline double millisecondsPer(std::chrono::steady_clock::time_point start,
                              benchmark::IterationCount iterations) {
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return iterations > 0 ? elapsed.count() / static_cast<double>(iterations) : 0.0;
}

}  // namespace ostinar::bench
