#pragma once
// What the benchmarks that load the instrument library as a host loads it share: a private data
// folder for the plug-in to read and write, and the calling thread's CPU clock.
#include <benchmark/benchmark.h>
#include <time.h>

#include "platform/vst2/host/private_data_folder.h"

namespace ostinar::bench {

using ostinar::PrivateDataFolder;

// The calling thread's CPU clock: a spinning wait counts, time spent preempted by other programs
// does not.
inline double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace ostinar::bench
