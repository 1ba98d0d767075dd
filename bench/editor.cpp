// The editor's speed goals, through the instrument's exported entry as a host
// drives it, with the editor opened offscreen (no window system: what is
// measured is the editor's own work):
// - "OpenToFirstFrameColdCache": a new instance's first opening, from the
//   open call to the end of the first idle, which paints the whole window;
//   the process holds no editor bitmap before it (the first opening a host
//   shows). Goal 300 ms.
// - "OpenToFirstFrameWarmCache": the same for a later opening while another
//   editor keeps the bitmaps.
// - "UntouchedIdle": one host idle of an open editor nobody touches, the
//   host idling it every 30 ms. The counter "core_percent" is the share of
//   one core that takes. Goal below 1%.
// The counter "ms_per_pass" is the time of one measured pass.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "bench/plugin_rig.h"
#include "platform/vst2/host/host_callback.h"
#include "platform/vst2/host/plugin_loader.h"

namespace {

using namespace ostinar;
using Clock = std::chrono::steady_clock;

constexpr auto kHostIdlePeriod = std::chrono::milliseconds(30);

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A closing editor prints its stored height on standard output: kept out of
// the benchmark's report.
void closeQuietly(Vst2Plugin& plugin) {
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, STDOUT_FILENO);
    plugin.dispatch(effEditClose);
    std::fflush(stdout);
    if (saved >= 0) ::dup2(saved, STDOUT_FILENO);
    for (int fd : {saved, null})
        if (fd >= 0) ::close(fd);
}

std::unique_ptr<Vst2Plugin> makeInstance(Vst2HostCallback& host) {
    auto plugin = std::make_unique<Vst2Plugin>(OSTINAR_SO, host);
    plugin->open();
    return plugin;
}

// Opens the editor offscreen and idles it once; the seconds that took.
double openAndPaint(Vst2Plugin& plugin) {
    const auto start = Clock::now();
    plugin.dispatch(effEditOpen, 0, 0, nullptr);
    plugin.dispatch(effEditIdle);
    return secondsSince(start);
}

void openToFirstFrame(benchmark::State& state, bool keepCacheWarm) {
    bench::PrivateDataFolder folder;
    Vst2HostCallback host;
    // An instance that lives through the run keeps the process's bitmaps.
    Vst2HostCallback keeperHost;
    std::unique_ptr<Vst2Plugin> keeper;
    if (keepCacheWarm) {
        keeper = makeInstance(keeperHost);
        openAndPaint(*keeper);
    }
    double total = 0.0;
    for (auto _ : state) {
        auto plugin = makeInstance(host);
        const double seconds = openAndPaint(*plugin);
        state.SetIterationTime(seconds);
        total += seconds;
        closeQuietly(*plugin);
        plugin->close();
    }
    if (keeper) {
        closeQuietly(*keeper);
        keeper->close();
    }
    state.counters["ms_per_pass"] = state.iterations() ? total * 1000.0 / state.iterations() : 0.0;
}

void OpenToFirstFrameColdCache(benchmark::State& state) { openToFirstFrame(state, false); }
BENCHMARK(OpenToFirstFrameColdCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void OpenToFirstFrameWarmCache(benchmark::State& state) { openToFirstFrame(state, true); }
BENCHMARK(OpenToFirstFrameWarmCache)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void UntouchedIdle(benchmark::State& state) {
    bench::PrivateDataFolder folder;
    Vst2HostCallback host;
    auto plugin = makeInstance(host);
    openAndPaint(*plugin);
    // The cables and the first library polls settle first.
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(kHostIdlePeriod);
        plugin->dispatch(effEditIdle);
    }
    double total = 0.0;
    for (auto _ : state) {
        std::this_thread::sleep_for(kHostIdlePeriod);
        const auto start = Clock::now();
        plugin->dispatch(effEditIdle);
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    closeQuietly(*plugin);
    plugin->close();
    const double perIdle = state.iterations() ? total / state.iterations() : 0.0;
    state.counters["ms_per_pass"] = perIdle * 1000.0;
    state.counters["core_percent"] = 100.0 * perIdle / std::chrono::duration<double>(kHostIdlePeriod).count();
}
// About ten seconds of host idles.
BENCHMARK(UntouchedIdle)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(330);

}  // namespace

BENCHMARK_MAIN();
