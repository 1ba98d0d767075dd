#pragma once
// The eight-lane vector types of the lane kernels and their loads and stores. The types are the
// compiler's vector extensions: the baseline build runs them as two 128-bit halves, the wide build
// (see lane_dispatch.h) in one 256-bit register.
#include <cstdint>
#include <cstring>

namespace ostinar::wide {

constexpr int kWidth = 8;
using Floats = float __attribute__((vector_size(kWidth * sizeof(float))));
using Words = uint32_t __attribute__((vector_size(kWidth * sizeof(uint32_t))));
using Signed = int32_t __attribute__((vector_size(kWidth * sizeof(int32_t))));
// Eight lanes of double precision and their 64-bit masks: two 256-bit halves in the AVX2 build.
using Doubles = double __attribute__((vector_size(kWidth * sizeof(double))));
using Longs = int64_t __attribute__((vector_size(kWidth * sizeof(int64_t))));

// Eight lanes to and from memory; the vectors go by reference, never by value, so no call carries
// a 256-bit value whatever the build.
template <typename V, typename T>
__attribute__((always_inline)) inline void loadLanes(V& v, const T* p) {
    std::memcpy(&v, p, sizeof v);
}
template <typename V, typename T>
__attribute__((always_inline)) inline void storeLanes(T* p, const V& v) {
    std::memcpy(p, &v, sizeof v);
}

}  // namespace ostinar::wide
