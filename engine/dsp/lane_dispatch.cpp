#include "engine/dsp/lane_dispatch.h"

#include <atomic>

namespace ostinar {

namespace {

// Asked once when the library loads, so the render never meets a first-call guard.
LaneBuild processorBest() noexcept {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2")) return LaneBuild::Baseline;
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512bw");
    return avx512 ? LaneBuild::Avx512 : LaneBuild::Avx2;
}
const LaneBuild best = processorBest();
std::atomic<LaneBuild> chosen{best};

}  // namespace

LaneBuild laneBuild() noexcept { return chosen.load(std::memory_order_relaxed); }

LaneBuild bestLaneBuild() noexcept { return best; }

void useLaneBuild(LaneBuild build) noexcept {
    chosen.store(build < best ? build : best, std::memory_order_relaxed);
}

}  // namespace ostinar
