#pragma once
// The vector pieces of the oscillator's lane kernels (engine/dsp/oscillator_lanes.cpp): selects on
// the bits, eight double lanes (two halves of four, or one 512-bit register in the AVX-512 build),
// and conversions, compares and table reads lane by lane. Bodies for the lane builds of
// lane_dispatch.h.
#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar::oscillator_lanes {

inline constexpr int kLanes = wide::kWidth;
using wide::Floats;
using Ints = wide::Signed;

// x = m ? y : x lane by lane, for masks of all ones or all zeros, done on the bits (the
// compiler's own lane choice goes one lane at a time for vectors wider than the machine's).
template <typename V, typename M>
OSTINAR_LANE_BODY void keepWhere(V& x, const M& m, const V& y) {
    x = (V)(((M)x & ~m) | ((M)y & m));
}

// Eight double lanes as two halves of four, each one register of the wide build: the compiler
// moves an eight-double vector through memory in pieces and reads the pieces back whole, which
// stalls, and it compares such vectors one lane at a time.
using Doubles4 = double __attribute__((vector_size(4 * sizeof(double))));
using Longs4 = int64_t __attribute__((vector_size(4 * sizeof(int64_t))));
using Ints4 = int32_t __attribute__((vector_size(4 * sizeof(int32_t))));
using Floats4 = float __attribute__((vector_size(4 * sizeof(float))));

struct Doubles8 {
    Doubles4 lo, hi;
    double get(int l) const { return l < 4 ? lo[l] : hi[l - 4]; }
    void set(int l, double x) {
        if (l < 4)
            lo[l] = x;
        else
            hi[l - 4] = x;
    }
};
struct Mask8 {
    Longs4 lo, hi;
};

#define OSTINAR_DOUBLES8_OPERATOR(op)                                                                      \
    OSTINAR_LANE_BODY Doubles8 operator op(const Doubles8& a, const Doubles8& b) {                         \
        return {a.lo op b.lo, a.hi op b.hi};                                                               \
    }                                                                                                      \
    OSTINAR_LANE_BODY Doubles8 operator op(const Doubles8& a, double b) { return {a.lo op b, a.hi op b}; } \
    OSTINAR_LANE_BODY Doubles8 operator op(double a, const Doubles8& b) { return {a op b.lo, a op b.hi}; }
OSTINAR_DOUBLES8_OPERATOR(+)
OSTINAR_DOUBLES8_OPERATOR(-)
OSTINAR_DOUBLES8_OPERATOR(*)
OSTINAR_DOUBLES8_OPERATOR(/)
#undef OSTINAR_DOUBLES8_OPERATOR

// Eight double lanes in one 512-bit register and their 64-bit masks, for the AVX-512 build only:
// the other builds would take such vectors apart lane by lane.
using Doubles512 = wide::Doubles;
using Mask512 = wide::Longs;

// Truncation of values from 0 up, as a conversion to a 64-bit integer does: from 2^23 up every
// float is whole already. The AVX-512 build (`D`, its double lanes) built by GCC rounds toward zero
// in one instruction, which gives the same for every value from 0 up (the baseline has no such
// rounding, and Clang takes the builtin only in a body built for AVX).
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
template <typename D>
OSTINAR_LANE_BODY void truncate(Floats& x) {
#if !defined(__clang__)
    if constexpr (std::is_same_v<D, Doubles512>) {
        x = (Floats)__builtin_ia32_roundps256((__v8sf)x, _MM_FROUND_TO_ZERO);
        return;
    }
#endif
    keepWhere(x, x < 8388608.0f, __builtin_convertvector(__builtin_convertvector(x, Ints), Floats));
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The mask type of a double lanes type.
template <typename D>
struct DoubleLanes;
template <>
struct DoubleLanes<Doubles8> {
    using Mask = Mask8;
};
template <>
struct DoubleLanes<Doubles512> {
    using Mask = Mask512;
};
template <typename D>
using MaskOf = typename DoubleLanes<D>::Mask;

// Every lane x; vectors of 512 bits go by reference, never by value, whatever the build.
template <typename D>
OSTINAR_LANE_BODY void splat(D& y, double x) {
    y = D{} + x;
}
OSTINAR_LANE_BODY void keepWhere(Doubles8& x, const Mask8& m, const Doubles8& y) {
    keepWhere(x.lo, m.lo, y.lo);
    keepWhere(x.hi, m.hi, y.hi);
}

// Eight double lanes kept as Doubles8 (two halves), to and from the lanes type of the build.
OSTINAR_LANE_BODY void loadDoubles(Doubles8& x, const Doubles8& stored) { x = stored; }
OSTINAR_LANE_BODY void storeDoubles(Doubles8& stored, const Doubles8& x) { stored = x; }
OSTINAR_LANE_BODY void loadDoubles(Doubles512& x, const Doubles8& stored) {
    std::memcpy(&x, &stored, sizeof x);
}
OSTINAR_LANE_BODY void storeDoubles(Doubles8& stored, const Doubles512& x) {
    std::memcpy(&stored, &x, sizeof x);
}
static_assert(sizeof(Doubles8) == sizeof(Doubles512));
// stored = m ? y : stored lane by lane, for lanes kept as Doubles8 and worked on whole.
OSTINAR_LANE_BODY void keepWhere(Doubles8& stored, const Mask512& m, const Doubles512& y) {
    Doubles512 x;
    loadDoubles(x, stored);
    keepWhere(x, m, y);
    storeDoubles(stored, x);
}

// y = x where m is set, +0 elsewhere.
OSTINAR_LANE_BODY void only(Doubles8& y, const Doubles8& x, const Mask8& m) {
    y = {(Doubles4)((Longs4)x.lo & m.lo), (Doubles4)((Longs4)x.hi & m.hi)};
}
OSTINAR_LANE_BODY void only(Doubles512& y, const Doubles512& x, const Mask512& m) {
    y = (Doubles512)((Mask512)x & m);
}

// A mask of the float lanes' width widened to the double lanes'.
OSTINAR_LANE_BODY void widen(Mask8& wide, const Ints& m) {
    wide = {__builtin_convertvector(__builtin_shufflevector(m, m, 0, 1, 2, 3), Longs4),
            __builtin_convertvector(__builtin_shufflevector(m, m, 4, 5, 6, 7), Longs4)};
}
OSTINAR_LANE_BODY void toDoubles(Doubles8& y, const Floats& x) {
    y = {__builtin_convertvector(__builtin_shufflevector(x, x, 0, 1, 2, 3), Doubles4),
         __builtin_convertvector(__builtin_shufflevector(x, x, 4, 5, 6, 7), Doubles4)};
}
// The AVX-512 build widens and converts in one instruction each. GCC's own conversions to its
// 512-bit lanes go half by half, so there its builtins do them: unlike the intrinsics, they may
// stand in a body not itself built for AVX-512 that is only ever inlined into the AVX-512 build
// (and GCC's note on the ABI of 512-bit values concerns calls, which these bodies never are).
#if defined(__clang__)
OSTINAR_LANE_BODY void widen(Mask512& wide, const Ints& m) { wide = __builtin_convertvector(m, Mask512); }
OSTINAR_LANE_BODY void toDoubles(Doubles512& y, const Floats& x) {
    y = __builtin_convertvector(x, Doubles512);
}
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
OSTINAR_LANE_BODY void widen(Mask512& wide, const Ints& m) {
    wide = (Mask512)__builtin_ia32_pmovsxdq512_mask((__v8si)m, (__v8di)Mask512{}, __mmask8(-1));
}
OSTINAR_LANE_BODY void toDoubles(Doubles512& y, const Floats& x) {
    y = (Doubles512)__builtin_ia32_cvtps2pd512_mask((__v8sf)x, (__v8df)Doubles512{}, __mmask8(-1),
                                                    _MM_FROUND_CUR_DIRECTION);
}
#pragma GCC diagnostic pop
#endif

OSTINAR_LANE_BODY void toFloats(Floats& y, const Doubles8& x) {
    const Floats4 lo = __builtin_convertvector(x.lo, Floats4), hi = __builtin_convertvector(x.hi, Floats4);
    y = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
}
OSTINAR_LANE_BODY void toFloats(Floats& y, const Doubles512& x) { y = __builtin_convertvector(x, Floats); }

// m = a >= b lane by lane, as a mask of the float lanes' width.
OSTINAR_LANE_BODY void atLeast(Ints& m, const Doubles8& a, const Doubles8& b) {
    const Ints4 lo = __builtin_convertvector(a.lo >= b.lo, Ints4),
                hi = __builtin_convertvector(a.hi >= b.hi, Ints4);
    m = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
}
// (GCC's own form goes through a 64-bit mask and a permute; its builtins compare into a mask
// register and widen that to the lanes in two instructions, as above.)
#if defined(__clang__)
OSTINAR_LANE_BODY void atLeast(Ints& m, const Doubles512& a, const Doubles512& b) {
    m = __builtin_convertvector(a >= b, Ints);
}
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
OSTINAR_LANE_BODY void atLeast(Ints& m, const Doubles512& a, const Doubles512& b) {
    m = (Ints)__builtin_ia32_cvtmask2d256(__builtin_ia32_cmppd512_mask(
        (__v8df)a, (__v8df)b, _CMP_GE_OS, __mmask8(-1), _MM_FROUND_CUR_DIRECTION));
}
#pragma GCC diagnostic pop
#endif

// 1 / a and 1 / b lane by lane in one division of sixteen lanes, for the AVX-512 build only: its
// divider takes sixteen floats in about the time it takes eight.
OSTINAR_LANE_BODY void reciprocals(Floats& ra, Floats& rb, const Floats& a, const Floats& b) {
    const wide::Floats16 both = 1.0f / (wide::Floats16)__builtin_shufflevector(a, b, 0, 1, 2, 3, 4, 5, 6, 7,
                                                                               8, 9, 10, 11, 12, 13, 14, 15);
    ra = __builtin_shufflevector(both, both, 0, 1, 2, 3, 4, 5, 6, 7);
    rb = __builtin_shufflevector(both, both, 8, 9, 10, 11, 12, 13, 14, 15);
}

// table[index] lane by lane, for indices from 0 up, the vector put together in registers (a vector
// read back from eight single stores waits for all of them to reach the cache). The indices are
// taken as unsigned, which spares each address a sign extension.
OSTINAR_LANE_BODY void gather(Floats& x, const float* table, const Ints& index) {
    const auto at = [table, &index](int l) { return table[uint32_t(index[l])]; };
    x = Floats{at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7)};
}

// Lane l of eight rows, put together in registers.
OSTINAR_LANE_BODY void column(Floats& x, const float (*rows)[kLanes], int l) {
    x = Floats{rows[0][l], rows[1][l], rows[2][l], rows[3][l],
               rows[4][l], rows[5][l], rows[6][l], rows[7][l]};
}

// True when any lane of the mask (all ones or all zeros a lane) is set, in the build whose double
// lanes are `D`. The AVX-512 build narrows the lanes to a byte each in one instruction and tests
// them as one word; the others or the two halves together and test two words.
template <typename D>
OSTINAR_LANE_BODY bool any(const Ints& m) {
    if constexpr (std::is_same_v<D, Doubles512>) {
        using Bytes8 = int8_t __attribute__((vector_size(8)));
        const Bytes8 bytes = __builtin_convertvector(m, Bytes8);
        uint64_t word;
        std::memcpy(&word, &bytes, sizeof word);
        return word != 0;
    } else {
        using Words2 = uint64_t __attribute__((vector_size(2 * sizeof(uint64_t))));
        const Ints4 both =
            __builtin_shufflevector(m, m, 0, 1, 2, 3) | __builtin_shufflevector(m, m, 4, 5, 6, 7);
        const Words2 words = (Words2)both;
        return (words[0] | words[1]) != 0;
    }
}

}  // namespace ostinar::oscillator_lanes
