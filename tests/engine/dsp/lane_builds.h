#pragma once
// The builds of the lane kernels this processor can run, for tests that hold them all to the same
// output, and their names for failure messages.
#include <vector>

#include "engine/dsp/lane_dispatch.h"

namespace ostinar::testing {

inline std::vector<LaneBuild> runnableLaneBuilds() {
    std::vector<LaneBuild> builds;
    for (const LaneBuild b : kLaneBuilds)
        if (b <= bestLaneBuild()) builds.push_back(b);
    return builds;
}

inline const char* laneBuildName(LaneBuild build) {
    switch (build) {
        case LaneBuild::Avx512:
            return "AVX-512";
        case LaneBuild::Avx2:
            return "AVX2";
        case LaneBuild::Baseline:
            break;
    }
    return "baseline";
}

// Back to the best build when a test ends, however it ends.
struct BestLaneBuildAfter {
    ~BestLaneBuildAfter() { useLaneBuild(bestLaneBuild()); }
};

}  // namespace ostinar::testing
