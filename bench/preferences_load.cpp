// Loading the preferences file, as the first plug-in instance does in its
// constructor, from files of 10,000, 40,000 and 1,000,000 lines: a grown file
// whose lines repeat the two keys in use (each key's last line wins), and a
// damaged one whose every line is a key of its own. A load must cost the
// file's bytes, never its lines times its keys, and a file beyond the caps
// is refused for the price of reading up to the cap.

#include "presets/preferences.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path scratchFile() {
    std::string pattern = (fs::temp_directory_path() / "ostinar-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern) / ostinar::kPreferencesFileName;
}

void put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string grownFile(long lines) {
    std::string text;
    for (long i = 0; i < lines; ++i)
        text += (i % 2 ? "windowheight:" : "configimported:") + std::to_string(i % 1000) + "\r\n";
    return text;
}

std::string damagedFile(long lines) {
    std::string text;
    for (long i = 0; i < lines; ++i) text += "key" + std::to_string(i) + ":1\r\n";
    return text;
}

void load(benchmark::State& state, std::string (*make)(long)) {
    const fs::path file = scratchFile();
    const std::string text = make(state.range(0));
    put(file, text);
    const juce::File juceFile(juce::String::fromUTF8(file.c_str()));
    for (auto _ : state) {
        ostinar::jucePreferencesManagerImplementation store;
        store.loadFromFile(juceFile);
        benchmark::DoNotOptimize(store.getAllProperties().size());
    }
    state.counters["file_bytes"] = double(text.size());
    state.counters["keys_loaded"] = [&] {
        ostinar::jucePreferencesManagerImplementation store;
        store.loadFromFile(juceFile);
        return double(store.getAllProperties().size());
    }();
    fs::remove_all(file.parent_path());
}

void BM_LoadGrownFile(benchmark::State& state) { load(state, grownFile); }
void BM_LoadDamagedFile(benchmark::State& state) { load(state, damagedFile); }

BENCHMARK(BM_LoadGrownFile)->Arg(10000)->Arg(40000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDamagedFile)->Arg(10000)->Arg(40000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
