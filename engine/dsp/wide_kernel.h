#pragma once
// The eight-lane vector types of the lane kernels and their loads and stores. The types are the
// compiler's vector extensions: the baseline build runs them as two 128-bit halves, the wide build
// (see lane_dispatch.h) in one 256-bit register. The 8 x 8 transpose turns rows of voices into lanes,
// and the 16 x 8 one of the AVX-512 build sixteen rows at once.
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

namespace ostinar::wide {

constexpr int kWidth = 8;
using Floats = float __attribute__((vector_size(kWidth * sizeof(float))));
using Words = uint32_t __attribute__((vector_size(kWidth * sizeof(uint32_t))));
using Signed = int32_t __attribute__((vector_size(kWidth * sizeof(int32_t))));
// Sixteen lanes of single precision and their masks, for the AVX-512 build only (one 512-bit
// register there; the other builds would take them apart).
using Floats16 = float __attribute__((vector_size(2 * kWidth * sizeof(float))));
using Signed16 = int32_t __attribute__((vector_size(2 * kWidth * sizeof(int32_t))));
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

// table[index] and table[index + 1] lane by lane, for indices from 0 up: each lane's two neighbours
// come in one 64-bit read straight into a vector register (half the reads of two gathers, and no
// pass through general registers or memory), and the pairs are parted in registers. The indices
// are taken as unsigned, which spares each address a sign extension.
__attribute__((always_inline)) inline void gatherPairs(Floats& a, Floats& b, const float* table,
                                                       const Signed& index) {
    using Quarter = float __attribute__((vector_size(4 * sizeof(float))));
    const auto pairs = [table](uint32_t i, uint32_t j) {
        const __m128 low = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(table + i));
        return (Quarter)_mm_loadh_pi(low, reinterpret_cast<const __m64*>(table + j));
    };
    const Quarter p0 = pairs(index[0], index[1]), p1 = pairs(index[2], index[3]);
    const Quarter p2 = pairs(index[4], index[5]), p3 = pairs(index[6], index[7]);
    const Quarter a0 = __builtin_shufflevector(p0, p1, 0, 2, 4, 6),
                  a1 = __builtin_shufflevector(p2, p3, 0, 2, 4, 6);
    const Quarter b0 = __builtin_shufflevector(p0, p1, 1, 3, 5, 7),
                  b1 = __builtin_shufflevector(p2, p3, 1, 3, 5, 7);
    a = __builtin_shufflevector(a0, a1, 0, 1, 2, 3, 4, 5, 6, 7);
    b = __builtin_shufflevector(b0, b1, 0, 1, 2, 3, 4, 5, 6, 7);
}

// Eight rows of eight values turned about: value j of row l ends as value l of row j.
__attribute__((always_inline)) inline void transpose(Floats (&r)[kWidth]) {
    Floats t[kWidth], u[kWidth];
    for (int p = 0; p < kWidth; p += 2) {
        t[p] = __builtin_shufflevector(r[p], r[p + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[p + 1] = __builtin_shufflevector(r[p], r[p + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int q = 0; q < kWidth; q += 4)
        for (int h = 0; h < 2; ++h) {
            u[q + 2 * h] = __builtin_shufflevector(t[q + h], t[q + h + 2], 0, 1, 8, 9, 4, 5, 12, 13);
            u[q + 2 * h + 1] = __builtin_shufflevector(t[q + h], t[q + h + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        }
    for (int j = 0; j < 4; ++j) {
        r[j] = __builtin_shufflevector(u[j], u[j + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        r[j + 4] = __builtin_shufflevector(u[j], u[j + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// Sixteen rows of eight values, r[j] holding rows 2j and 2j + 1 (as read from sixteen rows in a
// row), turned about: value s of r[l] ends as value l of row s. Each step swaps one bit of the
// vector's number with one of the value's place, two vectors at a time; the last puts the rows in
// their order as well.
__attribute__((always_inline)) inline void transpose(Floats16 (&r)[kWidth]) {
    Floats16 a[kWidth], b[kWidth];
    for (int v = 0; v < kWidth; v += 2) {
        a[v] = __builtin_shufflevector(r[v], r[v + 1], 0, 16, 2, 18, 4, 20, 6, 22, 8, 24, 10, 26, 12, 28, 14,
                                       30);
        a[v + 1] = __builtin_shufflevector(r[v], r[v + 1], 1, 17, 3, 19, 5, 21, 7, 23, 9, 25, 11, 27, 13, 29,
                                           15, 31);
    }
    for (int v : {0, 1, 4, 5}) {
        b[v] =
            __builtin_shufflevector(a[v], a[v + 2], 0, 1, 16, 17, 4, 5, 20, 21, 8, 9, 24, 25, 12, 13, 28, 29);
        b[v + 2] = __builtin_shufflevector(a[v], a[v + 2], 2, 3, 18, 19, 6, 7, 22, 23, 10, 11, 26, 27, 14, 15,
                                           30, 31);
    }
    for (int v = 0; v < kWidth / 2; ++v) {
        r[v] =
            __builtin_shufflevector(b[v], b[v + 4], 0, 8, 1, 9, 2, 10, 3, 11, 16, 24, 17, 25, 18, 26, 19, 27);
        r[v + 4] = __builtin_shufflevector(b[v], b[v + 4], 4, 12, 5, 13, 6, 14, 7, 15, 20, 28, 21, 29, 22, 30,
                                           23, 31);
    }
}

}  // namespace ostinar::wide
