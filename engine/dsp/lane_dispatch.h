#pragma once
// Which build of the lane kernels runs. Kernels that take voice slots side by side are built twice
// from one body: for AVX2 (eight lanes in one 256-bit register) and for the SSE2 every x86-64 has.
// The wide build runs where the processor has AVX2, unless it has been turned off (tests do, to
// compare the two). Both builds do the same operations lane by lane in the same order, with no
// fused multiply-add, so their results are identical.
//
// The choice is a branch on a flag read once per kernel call, not an ifunc: no resolver runs
// before the sanitizer runtimes are up.

namespace ostinar {

bool wideLanesEnabled() noexcept;
void allowWideLanes(bool allowed) noexcept;

// The kernel's body is inlined into each build; the wide one names the target it is built for.
#define OSTINAR_LANE_BODY __attribute__((always_inline)) inline
#define OSTINAR_WIDE_TARGET __attribute__((target("avx2")))

}  // namespace ostinar
