// bench-patches OUTPUT_FOLDER: writes each benchmark patch as OUTPUT_FOLDER/<name>.chunk, the
// state `ostinar-host --chunk-in` restores before it plays.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/bench-patches/bench_patches.h"

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: bench-patches OUTPUT_FOLDER\n");
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        for (const auto& design : ostinar::benchpatch::benchPatches()) {
            const std::string name(design.name);
            const auto chunk = ostinar::benchpatch::benchChunk(name);
            const std::filesystem::path path = folder / (name + ".chunk");
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(chunk.data()),
                      static_cast<std::streamsize>(chunk.size()));
            if (!out.flush()) {
                std::fprintf(stderr, "bench-patches: cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("%s\n", path.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-patches: %s\n", e.what());
        return 1;
    }
    return 0;
}
