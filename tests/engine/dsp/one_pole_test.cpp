// Keeping a recursion out of the subnormals: which values the flush leaves as they are.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/dsp/one_pole.h"

namespace ostinar {
namespace {

// Every float from the bound up through the ten binades above it, both signs, comes out of the
// flush to the bit as it went in: kernels that leave the flush out while their values stay that
// large rely on it. Higher up the guard is ever smaller against the spacing of floats.
TEST(FlushTiny, LeavesEveryValueOfAtLeastTheBoundAsItIs) {
    const uint32_t first = std::bit_cast<uint32_t>(kFlushTinyKeeps);
    const uint32_t end = std::bit_cast<uint32_t>(std::ldexp(kFlushTinyKeeps, 10));
    uint32_t changed = 0, example = 0;
    for (const uint32_t sign : {0u, 0x80000000u})
        for (uint32_t bits = first; bits < end; ++bits) {
            const float x = std::bit_cast<float>(bits | sign);
            if (std::bit_cast<uint32_t>(flushTiny(x)) != (bits | sign)) {
                ++changed;
                example = bits | sign;
            }
        }
    EXPECT_EQ(changed, 0u) << "for instance " << std::bit_cast<float>(example);
}

// Below the bound the flush does change values: the largest binade below it holds some, and a value
// far below the guard becomes 0.
TEST(FlushTiny, ChangesValuesBelowTheBound) {
    const float half = 0.5f * kFlushTinyKeeps;
    EXPECT_NE(flushTiny(half), half);
    EXPECT_EQ(flushTiny(1e-34f), 0.0f);
    EXPECT_EQ(std::bit_cast<uint32_t>(flushTiny(-0.0f)), 0u);
}

}  // namespace
}  // namespace ostinar
