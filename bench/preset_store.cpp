// The shared store over a library of 10,000 presets (100 banks of 10
// sub-banks of 10 presets): the tree built from the folders and from the
// tree cache, and a preset added to a sub-bank of 1,000 with the renumbering
// of its folders; and what the library lock of the data folder costs a save
// of one preset's parameter file: the save alone, the save with the library
// held, and the save after another process changed the library (the tree of
// 1,000 presets read again first).

#include "presets/file_io.h"
#include "presets/library_lock.h"
#include "presets/library_paths.h"
#include "presets/preset_store.h"
#include "presets/preset_store_scope.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path& dataFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "ostinar-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
        return fs::path(pattern) / "Corvane" / "Ostinar";
    }();
    return folder;
}

void put(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void putLibrary(int banks, int subBanks, int presets) {
    fs::remove_all(dataFolder());
    for (int b = 0; b < banks; ++b) {
        const fs::path bank = dataFolder() / "save" / ("P" + std::to_string(b));
        put(bank / "NomPreset", "Bank" + std::to_string(b));
        for (int s = 0; s < subBanks; ++s) {
            const fs::path subBank = bank / ("B" + std::to_string(s));
            put(subBank / "NomBanque", "Sub" + std::to_string(s));
            for (int p = 0; p < presets; ++p) {
                const fs::path preset = subBank / ("I" + std::to_string(p));
                put(preset / "NomInstrument", "Preset" + std::to_string(100000 + p));
                put(preset / "Parametres", "");
            }
        }
    }
}

const ostinar::PresetStoreSettings settings{"Ostinar", "ZORM"};

void BM_TreeFromFolders(benchmark::State& state) {
    putLibrary(100, 10, 10);
    for (auto _ : state) {
        auto store = std::make_unique<ostinar::PresetStore>(settings);
        benchmark::DoNotOptimize(store->bankCount());
        // The release rewrites the cache: not part of the build.
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeFromFolders)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TreeFromCache(benchmark::State& state) {
    putLibrary(100, 10, 10);
    { ostinar::PresetStore first(settings); }
    for (auto _ : state) {
        put(dataFolder() / "session.dat", "");
        auto store = std::make_unique<ostinar::PresetStore>(settings);
        benchmark::DoNotOptimize(store->bankCount());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeFromCache)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddPresetToLargeSubBank(benchmark::State& state) {
    putLibrary(1, 1, 1000);
    ostinar::PresetStore store(settings);
    for (auto _ : state) {
        // "A..." sorts first, so every folder behind it moves up one number.
        std::string name = "A";
        store.addPreset(name, 0, 0);
        state.PauseTiming();
        store.removePreset(0, 0, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddPresetToLargeSubBank)->Unit(benchmark::kMillisecond)->Iterations(3);

// About the size of a real preset's parameter file: one line per parameter.
const std::string& parameterFileText() {
    static const std::string text = [] {
        std::string lines;
        for (int k = 0; k < 818; ++k) lines += "PARAMETER_" + std::to_string(k) + " 5.000000e-001\n";
        return lines;
    }();
    return text;
}

void savePreset(ostinar::PresetStore& store) {
    std::unique_ptr<ostinar::CCPFileIO> file = store.openPresetFileForWrite(5, 5, 5);
    if (!file) std::abort();
    file->write(parameterFileText().data(), 1, parameterFileText().size());
    if (file->close() != 0) std::abort();
}

void BM_SavePresetAlone(benchmark::State& state) {
    putLibrary(10, 10, 10);
    ostinar::PresetStore store(settings);
    for (auto _ : state) savePreset(store);
}
BENCHMARK(BM_SavePresetAlone)->Unit(benchmark::kMillisecond);

void BM_SavePresetWithTheLibraryHeld(benchmark::State& state) {
    putLibrary(10, 10, 10);
    ostinar::PresetStore store(settings);
    for (auto _ : state) {
        const ostinar::PresetStore::LibraryHold hold(store);
        savePreset(store);
    }
}
BENCHMARK(BM_SavePresetWithTheLibraryHeld)->Unit(benchmark::kMillisecond);

// The hold itself: lock file opened, locked, its stamp read, unlocked, closed.
void BM_LibraryHoldAlone(benchmark::State& state) {
    putLibrary(10, 10, 10);
    ostinar::PresetStore store(settings);
    for (auto _ : state) {
        const ostinar::PresetStore::LibraryHold hold(store);
        benchmark::DoNotOptimize(&hold);
    }
}
BENCHMARK(BM_LibraryHoldAlone)->Unit(benchmark::kMicrosecond);

void BM_SavePresetAfterAnotherProcessChangedTheLibrary(benchmark::State& state) {
    putLibrary(10, 10, 10);
    ostinar::PresetStore store(settings);
    // Stands for the other process: a holder of the lock that leaves a new stamp.
    ostinar::LibraryLock other(dataFolder() / ostinar::kLibraryLockFileName);
    for (auto _ : state) {
        state.PauseTiming();
        other.lock();
        other.writeNewStamp();
        other.unlock();
        state.ResumeTiming();
        const ostinar::PresetStore::LibraryHold hold(store);
        savePreset(store);
    }
    if (store.reloadCount() < int(state.iterations())) std::abort();
}
BENCHMARK(BM_SavePresetAfterAnotherProcessChangedTheLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
