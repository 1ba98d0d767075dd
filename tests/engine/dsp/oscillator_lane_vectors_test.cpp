// Pieces of the oscillator lanes that the AVX-512 build does its own way, held to their definition
// or to what the other builds do: the sixteen-row turn of the block's end.
#include <gtest/gtest.h>

#include "engine/dsp/wide_kernel.h"

namespace ostinar {
namespace {

TEST(OscillatorLaneVectors, SixteenRowsTurnIntoEightLanesOfSixteenSamples) {
    constexpr int kWidth = wide::kWidth;
    // Row s, lane l holds 100 s + l; r[j] holds rows 2j and 2j + 1, as read from sixteen rows.
    wide::Floats16 r[kWidth];
    for (int j = 0; j < kWidth; ++j)
        for (int e = 0; e < 2 * kWidth; ++e) r[j][e] = float(100 * (2 * j + e / kWidth) + e % kWidth);
    wide::transpose(r);
    for (int l = 0; l < kWidth; ++l)
        for (int s = 0; s < 2 * kWidth; ++s) EXPECT_EQ(r[l][s], float(100 * s + l)) << "lane " << l << ", row " << s;
}

}  // namespace
}  // namespace ostinar
