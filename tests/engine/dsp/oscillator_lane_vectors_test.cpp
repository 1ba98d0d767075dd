// Pieces of the oscillator lanes that the AVX-512 build does its own way, held to their definition
// or to what the other builds do: the truncation of tick counts and the sixteen-row turn of the
// block's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/dsp/lane_dispatch.h"
#include "engine/dsp/oscillator_lane_vectors.h"
#include "engine/dsp/wide_kernel.h"

namespace ostinar {
namespace {

using oscillator_lanes::Doubles512;
using oscillator_lanes::Doubles8;
using oscillator_lanes::Floats;

OSTINAR_AVX512_TARGET void truncateInAvx512Build(Floats& x) { oscillator_lanes::truncate<Doubles512>(x); }

uint32_t bitsOf(float x) {
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

TEST(OscillatorLaneVectors, TheAvx512TruncationEqualsTheOtherBuildsForEveryValueFromZeroUp) {
    if (bestLaneBuild() != LaneBuild::Avx512) GTEST_SKIP() << "the processor lacks the AVX-512 build";
    // Zero, fractions, either side of 2^23 (from where every float is whole) and of 2^31 (where a
    // conversion to a 32-bit integer no longer holds the value), and beyond.
    const float values[] = {0.0f,
                            0.25f,
                            0.5f,
                            0.999999f,
                            1.0f,
                            1.5f,
                            2.5f,
                            12345.678f,
                            8388607.5f,
                            8388608.0f,
                            8388609.0f,
                            16777218.0f,
                            2147483520.0f,
                            2147483648.0f,
                            4294967296.0f,
                            1.0e30f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity()};
    constexpr int kLanes = int(sizeof(Floats) / sizeof(float));
    for (size_t first = 0; first < std::size(values); first += kLanes) {
        Floats wide{}, plain{};
        for (int l = 0; l < kLanes; ++l) wide[l] = plain[l] = values[(first + size_t(l)) % std::size(values)];
        truncateInAvx512Build(wide);
        oscillator_lanes::truncate<Doubles8>(plain);
        for (int l = 0; l < kLanes; ++l)
            EXPECT_EQ(bitsOf(wide[l]), bitsOf(plain[l]))
                << "truncating " << plain[l] << " (lane " << l << ")";
    }
}

TEST(OscillatorLaneVectors, SixteenRowsTurnIntoEightLanesOfSixteenSamples) {
    constexpr int kWidth = wide::kWidth;
    // Row s, lane l holds 100 s + l; r[j] holds rows 2j and 2j + 1, as read from sixteen rows.
    wide::Floats16 r[kWidth];
    for (int j = 0; j < kWidth; ++j)
        for (int e = 0; e < 2 * kWidth; ++e) r[j][e] = float(100 * (2 * j + e / kWidth) + e % kWidth);
    wide::transpose(r);
    for (int l = 0; l < kWidth; ++l)
        for (int s = 0; s < 2 * kWidth; ++s)
            EXPECT_EQ(r[l][s], float(100 * s + l)) << "lane " << l << ", row " << s;
}

}  // namespace
}  // namespace ostinar
