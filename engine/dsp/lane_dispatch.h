#pragma once
// Which build of the lane kernels runs. Kernels that take voice slots side by side are built twice
// from one body: for AVX2 (eight lanes in one 256-bit register) and for the SSE2 every x86-64 has.
// The wide build runs where the processor has AVX2, unless it has been turned off (tests do, to
// compare the two). Both builds do the same operations lane by lane in the same order, with no
// fused multiply-add, so their results are identical.
//
// The choice is a branch on a flag read once per kernel call, not an ifunc: no resolver runs
// before the sanitizer runtimes are up, and every build, instrumented or not, holds both copies.
#include <utility>

namespace ostinar {

bool wideLanesEnabled() noexcept;
void allowWideLanes(bool allowed) noexcept;

// The kernel's body is inlined into each build; the wide one names the target it is built for.
#define OSTINAR_LANE_BODY __attribute__((always_inline)) inline
#define OSTINAR_WIDE_TARGET __attribute__((target("avx2")))

namespace lanes {
template <auto body, typename... Args>
OSTINAR_WIDE_TARGET auto wideBuild(Args&&... args) {
    return body(std::forward<Args>(args)...);
}
template <auto body, typename... Args>
auto baselineBuild(Args&&... args) {
    return body(std::forward<Args>(args)...);
}
}  // namespace lanes

// Runs `body` (declared OSTINAR_LANE_BODY, taking its vectors by reference, never by value) in
// the wide build or the baseline one.
template <auto body, typename... Args>
auto runLaneKernel(bool wide, Args&&... args) {
    if (wide) return lanes::wideBuild<body>(std::forward<Args>(args)...);
    return lanes::baselineBuild<body>(std::forward<Args>(args)...);
}

template <auto body, typename... Args>
auto runLaneKernel(Args&&... args) {
    return runLaneKernel<body>(wideLanesEnabled(), std::forward<Args>(args)...);
}

}  // namespace ostinar
