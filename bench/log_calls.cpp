// Log calls on the caller's thread: a call whose category is off (the audio
// thread's debug calls) and an enabled line of about 100 bytes, alone and
// with 8 threads logging at once. Times are per call; "allocs_per_call"
// counts the heap allocations of the calling thread inside the timed loop.
//
// The enabled case stops and restarts the writer, outside the timing, every
// 80 lines, so each push finds room in its slot (a slot takes 10,000 bytes
// per writer period) and the figure is the push, not the overrun warning.

#include <benchmark/benchmark.h>

#include "log/clog.h"
#include "tests/support/counting_allocator.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

using ostinar::CLog;
using ostinar::CSingleton;
using ostinar::test::ArmedCount;

constexpr int kLinesPerWriterPass = 80;

void reportAllocations(benchmark::State& state, const ArmedCount& allocations) {
    state.counters["allocs_per_call"] =
        benchmark::Counter(double(allocations.count()), benchmark::Counter::kAvgIterations);
}

void BM_DisabledCall(benchmark::State& state) {
    const int frames = 512;
    ArmedCount allocations;
    for (auto _ : state)
        CSingleton<CLog>::GetInstance()->Debug("process", "processReplacing ", frames, " frames");
    reportAllocations(state, allocations);
}
BENCHMARK(BM_DisabledCall)->Threads(1)->Threads(8);

void BM_EnabledLine(benchmark::State& state) {
    const std::string message(50, 'm');  // with the line's fields, about 100 bytes
    const int id = 171;
    ArmedCount allocations;
    int sinceFlush = 0;
    for (auto _ : state) {
        CSingleton<CLog>::GetInstance()->Info("fakehost", "param ", id, ' ', message);
        if (++sinceFlush == kLinesPerWriterPass) {
            state.PauseTiming();
            ostinar::test::allocation_count::armed = false;
            CSingleton<CLog>::GetInstance()->StopThread();  // copies every slot out
            CSingleton<CLog>::GetInstance()->StartThread();
            ostinar::test::allocation_count::armed = true;
            sinceFlush = 0;
            state.ResumeTiming();
        }
    }
    reportAllocations(state, allocations);
}
BENCHMARK(BM_EnabledLine)->Threads(1)->Threads(8)->UseRealTime();

// log.conf in a private data folder: "fakehost" on, "process" off, the
// output into /dev/null so the console stays readable.
void prepareDataFolder() {
    std::filesystem::path data = std::filesystem::temp_directory_path() / "ostinar-bench-log";
    std::filesystem::create_directories(data / "Corvane");
    std::ofstream(data / "Corvane" / "log.conf") << "OutputFile /dev/null\nfakehost info\n";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    prepareDataFolder();
    // The engine sends standard output into its file; the report keeps the console.
    std::ostream console(std::cout.rdbuf());
    CSingleton<CLog>::Hold();
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&console);
    reporter.SetErrorStream(&console);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    CSingleton<CLog>::Release();
    return 0;
}
