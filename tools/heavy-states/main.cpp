// heavy-states search FIRST COUNT   renders the random states of seeds FIRST .. FIRST + COUNT - 1
//                                   with 32 notes and prints "seed x_realtime peak" for each
// heavy-states keep SEED...         writes those states into the fixture folder as state-SEED.chunk
// heavy-states reference            renders every fixture state and rewrites the reference file
// heavy-states compare OTHER.so      renders every fixture state with 32 notes for kCompareSeconds in
//                                   this build's instrument and in OTHER.so side by side and prints
//                                   "state x_realtime x_realtime_other other/this largest_difference"
// Each render runs on a data folder of its own, removed at exit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/vst2/host/private_data_folder.h"
#include "tools/heavy-states/heavy_states.h"

namespace {

using namespace ostinar::heavy;

constexpr double kSearchSeconds = 0.6;
constexpr double kCompareSeconds = 3.0;

int search(std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t seed = first; seed < first + count; ++seed) {
        const StateRender r = renderState(OSTINAR_SO, recordChunk(randomRecord(seed)), 32, kSearchSeconds);
        float peak = 0.0f;
        for (std::size_t i = 0; i < r.left.size(); ++i)
            peak = std::max({peak, std::fabs(r.left[i]), std::fabs(r.right[i])});
        std::printf("%u %.3f %.3g\n", seed, kSearchSeconds / r.cpuSeconds, static_cast<double>(peak));
        std::fflush(stdout);
    }
    return 0;
}

int keep(int count, char** seeds) {
    const std::filesystem::path folder = OSTINAR_HEAVY_STATES;
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        const auto seed = static_cast<std::uint32_t>(std::stoul(seeds[i]));
        const auto chunk = recordChunk(randomRecord(seed));
        const std::filesystem::path path = folder / ("state-" + std::to_string(seed) + ".chunk");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "heavy-states: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

int reference() {
    const std::filesystem::path folder = OSTINAR_HEAVY_STATES;
    std::map<std::string, std::vector<float>> samples;
    for (const auto& [name, chunk] : readStates(folder))
        samples[name] = referenceSamples(renderState(OSTINAR_SO, chunk, kReferenceNotes, kReferenceSeconds));
    if (samples.empty() || !writeReference(folder / "reference.txt", samples)) {
        std::fprintf(stderr, "heavy-states: no reference written in %s\n", folder.c_str());
        return 1;
    }
    std::printf("%s\n", (folder / "reference.txt").c_str());
    return 0;
}

// Two builds of one sound, measured block by block in turn: their ratio holds however the machine's
// speed wanders, and the largest difference between their samples says whether the sound changed.
int compare(const std::string& other) {
    for (const auto& [name, chunk] : readStates(OSTINAR_HEAVY_STATES)) {
        const std::vector<StateRender> r = renderStates({OSTINAR_SO, other}, chunk, 32, kCompareSeconds);
        float difference = 0.0f;
        for (std::size_t i = 0; i < r[0].left.size(); ++i)
            difference = std::max({difference, std::fabs(r[0].left[i] - r[1].left[i]),
                                   std::fabs(r[0].right[i] - r[1].right[i])});
        std::printf("%s %.3f %.3f %.3f %.3g\n", name.c_str(), kCompareSeconds / r[0].cpuSeconds,
                    kCompareSeconds / r[1].cpuSeconds, r[0].cpuSeconds / r[1].cpuSeconds,
                    static_cast<double>(difference));
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        ostinar::PrivateDataFolder folder;
        if (command == "search" && argc == 4)
            return search(static_cast<std::uint32_t>(std::stoul(argv[2])),
                          static_cast<std::uint32_t>(std::stoul(argv[3])));
        if (command == "keep" && argc > 2) return keep(argc - 2, argv + 2);
        if (command == "reference" && argc == 2) return reference();
        if (command == "compare" && argc == 3) return compare(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "heavy-states: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: heavy-states search FIRST COUNT | keep SEED... | reference | compare OTHER.so\n");
    return 2;
}
