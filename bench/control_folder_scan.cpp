// The control folder as the first instance of a process finds it: the start
// (the scan of every map file) with 500 to 5,000 maps of ten ties each, the
// same when every map shares one id (each but the first gets a new id of its
// own, which the close writes back), and the making of one new map (its id)
// beside 500 maps. Counter "x_budget": how many times the work fits into its
// goal (250 ms for a start, 5 ms for a new map); at 1 or above it is met.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "controlmap/control_map_repository.h"
#include "controlmap/refcounted_singleton.h"

namespace {

namespace fs = std::filesystem;
using Repository = ostinar::RefCountedSingleton<ostinar::ControlMapRepository>;

constexpr double kStartBudgetSeconds = 0.25;
constexpr double kNewMapBudgetSeconds = 5e-3;
constexpr int kTiesPerMap = 10;

fs::path scratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "ostinar-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// count maps "map <n>", with id n, or all with id 3.
void putMaps(const fs::path& folder, int count, bool sharedId) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int n = 0; n < count; ++n) {
        const std::string name = "map " + std::to_string(n);
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map name=\"" + name + "\" id=\"" +
                           std::to_string(sharedId ? 3 : n) + "\">\n  <map name=\"map\">\n";
        for (int tie = 0; tie < kTiesPerMap; ++tie)
            text += "    <control type=\"cc\" id=\"" + std::to_string(tie) + "\">\n      <entry param=\"" +
                    std::to_string(tie) + "\" min=\"0\" max=\"1\"/>\n    </control>\n";
        text += "  </map>\n</map>\n";
        std::ofstream(folder / (name + ".xml"), std::ios::binary) << text;
    }
}

juce::File juceFolder(const fs::path& folder) { return juce::File(juce::String::fromUTF8(folder.c_str())); }

void budget(benchmark::State& state, double seconds) {
    state.counters["x_budget"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}

void start(benchmark::State& state, bool sharedId) {
    const fs::path folder = scratchFolder() / "control";
    const int count = int(state.range(0));
    putMaps(folder, count, sharedId);
    for (auto _ : state) {
        Repository::Reference repository = Repository::getInstance();
        repository->setFolder(juceFolder(folder));
        benchmark::DoNotOptimize(repository->names().size());
        // The close (which writes the new ids back) and a fresh folder are
        // not the start's.
        state.PauseTiming();
        repository.reset();
        if (sharedId) putMaps(folder, count, sharedId);
        state.ResumeTiming();
    }
    budget(state, kStartBudgetSeconds);
    fs::remove_all(folder.parent_path());
}

void BM_StartWithMaps(benchmark::State& state) { start(state, false); }
BENCHMARK(BM_StartWithMaps)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_StartWithMapsSharingOneId(benchmark::State& state) { start(state, true); }
BENCHMARK(BM_StartWithMapsSharingOneId)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// Each new map's id is reserved in the folder until the close: a bounded run
// keeps the reservations from swamping the folder.
void BM_NewMapBeside500(benchmark::State& state) {
    const fs::path folder = scratchFolder() / "control";
    putMaps(folder, 500, false);
    Repository::Reference repository = Repository::getInstance();
    repository->setFolder(juceFolder(folder));
    int made = 0;
    for (auto _ : state) {
        const juce::String name("new " + juce::String(made++));
        repository->add(name, ostinar::ControlMap(repository->nextFreeId(), name));
    }
    budget(state, kNewMapBudgetSeconds);
    repository.reset();
    fs::remove_all(folder.parent_path());
}
BENCHMARK(BM_NewMapBeside500)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
