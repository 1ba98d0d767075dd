// The cost of Plugshell's road: one block through the fake AAX host,
// Plugshell's render callback and its VST 2.4 host, against the same block
// handed straight to the instrument's own entry, eight voices of a pad
// sounding at 48 kHz. The two are timed block by block in turn, so a load
// that comes and goes on the machine falls on both alike, and each is
// timed in CPU time of the benchmark's thread. Counters: each
// road's seconds of audio per second of CPU and Plugshell's overhead in
// percent of the direct road's time.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "tests/support/aax_host/direct_vst2.h"
#include "tests/support/aax_host/fake_aax_host.h"
#include "tests/support/aax_host/fake_algorithm.h"
#include "tests/support/factory_state.h"

namespace ostinar::bench {
namespace {

constexpr float kRate = 48000.0f;
constexpr int kVoices = 8;
constexpr int kMaxBlock = 512;
constexpr AAX_CTypeID kStateChunk = 0x004b3449;  // the product id, under which Plugshell keeps the state

// An install tree in a temporary folder: Plugshell.so with the instrument
// where it looks for it, and private data and configuration folders.
struct InstallTree {
    InstallTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostinar-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        root = pattern;
        std::filesystem::create_directories(root / "bin" / "x64");
        std::filesystem::create_directories(root / "data");
        std::filesystem::copy_file(PLUGSHELL_SO, root / "bin" / "Plugshell.so");
        std::filesystem::create_symlink(OSTINAR_SO, root / "bin" / "x64" / "Ostinar.so");
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("HOME", root.c_str(), 1);
    }
    ~InstallTree() {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    std::filesystem::path root;
};

double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

std::vector<AAX_CMidiPacket> chord() {
    std::vector<AAX_CMidiPacket> packets;
    for (int v = 0; v < kVoices; ++v)
        packets.push_back(test::midiPacket(std::uint32_t(v), 0x90, std::uint8_t(48 + 3 * v), 100));
    return packets;
}

void BM_PlugshellAgainstDirect(benchmark::State& state) {
    const int block = int(state.range(0));
    static InstallTree tree;
    // Plugshell.so stays loaded to the end: its log keeps per-thread buffers
    // whose clean-up lives in its code.
    static test::FakeAaxHost& host = *new test::FakeAaxHost(tree.root / "bin" / "Plugshell.so");
    const std::vector<std::uint8_t> pad = test::factoryState("Sweep_Pad");

    auto instance = host.createInstance();
    if (!instance) throw std::runtime_error("Plugshell made no instance");
    std::vector<std::uint8_t> record(pad);
    record.resize(pad.size() + 60, 0);
    instance->restoreChunk(kStateChunk, std::int32_t(record.size()), record);
    test::FakeAlgorithm algorithm(*instance, *host.component(), kMaxBlock);
    algorithm.sampleRate = kRate;

    test::DirectVst2 direct(OSTINAR_SO, kMaxBlock);
    direct.setChunk(pad);
    test::FakeTransport transport;

    // The chord, then half a second for every voice to sound.
    algorithm.midiIn.setPackets(chord());
    direct.render(block, kRate, transport, chord());
    algorithm.render(block);
    algorithm.midiIn.setPackets({});
    for (int frame = block; frame < int(kRate) / 2; frame += block) {
        algorithm.render(block);
        direct.render(block, kRate, transport, {});
    }

    // Each road's time is the CPU time of this thread, so another program
    // taking the core meanwhile is not counted; the order of the two roads
    // alternates, so neither always comes to a cache the other has warmed.
    double throughPlugshell = 0.0;
    double straight = 0.0;
    const std::vector<AAX_CMidiPacket> none;
    bool plugshellFirst = true;
    for (auto _ : state) {
        for (int road = 0; road < 2; ++road) {
            const bool plugshell = (road == 0) == plugshellFirst;
            const double start = threadSeconds();
            if (plugshell)
                algorithm.render(block);
            else
                direct.render(block, kRate, transport, none);
            (plugshell ? throughPlugshell : straight) += threadSeconds() - start;
        }
        plugshellFirst = !plugshellFirst;
        benchmark::DoNotOptimize(algorithm.outputs[0][0]);
        benchmark::DoNotOptimize(direct.output(0)[0]);
    }
    const double audio = double(state.iterations()) * block / kRate;
    const double plugshellSeconds = throughPlugshell;
    const double directSeconds = straight;
    state.counters["plugshell_x_realtime"] = audio / plugshellSeconds;
    state.counters["direct_x_realtime"] = audio / directSeconds;
    state.counters["overhead_percent"] = 100.0 * (plugshellSeconds - directSeconds) / directSeconds;
}
BENCHMARK(BM_PlugshellAgainstDirect)->Arg(512)->Arg(64)->MinTime(3.0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ostinar::bench

BENCHMARK_MAIN();
