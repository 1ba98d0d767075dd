#pragma once
// Kernels built twice, for 256-bit AVX2 and for the SSE2 every x86-64 has, the loader picking the
// copy the processor runs (OSTINAR_WIDE_KERNEL on the definition). The eight-lane vector types are
// the compiler's vector extensions: the SSE2 copy runs them as two 128-bit halves. Neither copy
// fuses multiplies and adds, so both give the same results lane by lane.
//
// The wide copy is picked by an ifunc resolver, which the loader runs before any sanitizer runtime
// is up; an instrumented resolver crashes there, so sanitizer builds keep the baseline kernels.
#include <cstdint>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OSTINAR_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define OSTINAR_SANITIZED_BUILD 1
#endif
#endif

#ifdef OSTINAR_SANITIZED_BUILD
#define OSTINAR_WIDE_KERNEL
#else
#define OSTINAR_WIDE_KERNEL __attribute__((target_clones("avx2", "default")))
#endif

namespace ostinar::wide {

constexpr int kWidth = 8;
using Floats = float __attribute__((vector_size(kWidth * sizeof(float))));
using Words = uint32_t __attribute__((vector_size(kWidth * sizeof(uint32_t))));
using Signed = int32_t __attribute__((vector_size(kWidth * sizeof(int32_t))));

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
