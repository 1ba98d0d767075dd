#pragma once
// Which build of the lane kernels runs. Kernels that take voice slots side by side are built three
// times from one body: for the SSE2 every x86-64 has (the baseline), for AVX2 (eight lanes in one
// 256-bit register), and for AVX2 with the AVX-512 extensions (the same eight lanes, with twice the
// registers to hold them and mask registers for the selects). The best build the processor has
// runs, unless tests choose a lesser one to compare them. Every build does the same operations lane
// by lane in the same order, with no fused multiply-add (the engine is built with contraction off),
// so their results are identical.
//
// The choice is a branch on a value read once per kernel call, not an ifunc: no resolver runs
// before the sanitizer runtimes are up, and every build, instrumented or not, holds every copy.
#include <utility>

namespace ostinar {

enum class LaneBuild { Baseline, Avx2, Avx512 };
inline constexpr LaneBuild kLaneBuilds[] = {LaneBuild::Baseline, LaneBuild::Avx2, LaneBuild::Avx512};

// The build the kernels run now.
LaneBuild laneBuild() noexcept;
// Whether a build above the baseline runs (kernels with only an AVX2 form take it then).
inline bool wideLanesEnabled() noexcept { return laneBuild() != LaneBuild::Baseline; }
// The best build this processor can run.
LaneBuild bestLaneBuild() noexcept;
// Runs `build`, or the best the processor has below it (tests compare the builds with it).
void useLaneBuild(LaneBuild build) noexcept;

// The kernel's body is inlined into each build; the wider ones name the targets they are built for.
#define OSTINAR_LANE_BODY __attribute__((always_inline)) inline
#define OSTINAR_WIDE_TARGET __attribute__((target("avx2")))
#define OSTINAR_AVX512_TARGET __attribute__((target("avx2,avx512f,avx512vl,avx512dq,avx512bw")))

namespace lanes {
template <auto body, typename... Args>
OSTINAR_AVX512_TARGET auto avx512Build(Args&&... args) {
    return body(std::forward<Args>(args)...);
}
template <auto body, typename... Args>
OSTINAR_WIDE_TARGET auto wideBuild(Args&&... args) {
    return body(std::forward<Args>(args)...);
}
template <auto body, typename... Args>
auto baselineBuild(Args&&... args) {
    return body(std::forward<Args>(args)...);
}
}  // namespace lanes

// Runs the body of the given build: for kernels whose forms differ by build (as many lanes as the
// build's registers hold). Bodies are declared OSTINAR_LANE_BODY and take their vectors by
// reference, never by value.
template <auto baselineBody, auto avx2Body, auto avx512Body, typename... Args>
auto runLaneKernelOfBuild(LaneBuild build, Args&&... args) {
    switch (build) {
        case LaneBuild::Avx512:
            return lanes::avx512Build<avx512Body>(std::forward<Args>(args)...);
        case LaneBuild::Avx2:
            return lanes::wideBuild<avx2Body>(std::forward<Args>(args)...);
        case LaneBuild::Baseline:
            break;
    }
    return lanes::baselineBuild<baselineBody>(std::forward<Args>(args)...);
}

// Runs `body` in the given build.
template <auto body, typename... Args>
auto runLaneKernel(LaneBuild build, Args&&... args) {
    return runLaneKernelOfBuild<body, body, body>(build, std::forward<Args>(args)...);
}

// Runs `avx512Body` in the AVX-512 build and `body` in the others: for kernels whose AVX-512 form
// lays its lanes out otherwise (eight doubles in one register, two groups to a vector).
template <auto avx512Body, auto body, typename... Args>
auto runLaneKernelOr512(LaneBuild build, Args&&... args) {
    return runLaneKernelOfBuild<body, body, avx512Body>(build, std::forward<Args>(args)...);
}

template <auto body, typename... Args>
auto runLaneKernel(Args&&... args) {
    return runLaneKernel<body>(laneBuild(), std::forward<Args>(args)...);
}

}  // namespace ostinar
