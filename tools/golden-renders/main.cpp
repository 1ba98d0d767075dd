// Regenerates the committed golden-render checksums:
//
//   golden-renders [PLUGIN.so [CHECKSUMS.txt]]
//
// by default the built instrument and the checksum file in the source tree.
// Renders over a data folder of its own holding only the factory library, as
// the test does, so no user's library changes what a new instance plays.
#include <stdlib.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tools/golden-renders/golden_renders.h"

int main(int argc, char** argv) {
    using namespace ostinar::golden;
    const std::string plugin = argc > 1 ? argv[1] : OSTINAR_SO;
    const std::filesystem::path output = argc > 2 ? argv[2] : OSTINAR_GOLDEN_CHECKSUMS;
    std::string dataHome = (std::filesystem::temp_directory_path() / "ostinar-golden-XXXXXX").string();
    if (::mkdtemp(dataHome.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    int status = 0;
    try {
        std::string error;
        if (!installFactoryLibrary(dataHome, error)) throw std::runtime_error(error);
        std::map<std::string, std::uint64_t> sums;
        for (const RenderCase& c : renderCases()) {
            float peak = 0.0f;
            sums[c.name()] = renderChecksum(plugin, c, peak);
            std::printf("%-40s peak %.4f\n", c.name().c_str(), static_cast<double>(peak));
        }
        if (!writeChecksums(output, sums)) {
            std::fprintf(stderr, "cannot write %s\n", output.c_str());
            status = 1;
        } else {
            std::printf("wrote %zu checksums to %s\n", sums.size(), output.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dataHome, ignored);
    return status;
}
