#include "engine/dsp/lane_dispatch.h"

#include <atomic>

namespace ostinar {

namespace {
std::atomic<bool> wideAllowed{true};

// Asked once when the library loads, so the render never meets a first-call guard.
bool processorHasAvx2() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
const bool hasAvx2 = processorHasAvx2();
}  // namespace

bool wideLanesEnabled() noexcept { return hasAvx2 && wideAllowed.load(std::memory_order_relaxed); }

void allowWideLanes(bool allowed) noexcept { wideAllowed.store(allowed, std::memory_order_relaxed); }

}  // namespace ostinar
