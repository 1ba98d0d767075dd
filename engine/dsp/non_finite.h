#pragma once
// A scan of a block for infinities and NaNs (every exponent bit set), for the modules that mend
// such samples: the usual answer, none, comes from a few vector steps rather than a test per sample.
#include <cstdint>

namespace ostinar {

// Marks in `seen`, lane by lane, the lanes of a vector of floats' bits with every exponent bit set.
template <typename Mask, typename Words>
__attribute__((always_inline)) inline void markNonFinite(Mask& seen, const Words& bits) {
    constexpr uint32_t kExponent = 0x7f800000u;
    seen |= (bits & kExponent) == kExponent;
}

bool anyNonFinite(const float* x, int32_t n);
// Sets the block's infinities and NaNs to 0 and tells whether there were any: the scan first, and
// sample by sample only where it found one.
bool zeroNonFinite(float* x, int32_t n);

}  // namespace ostinar
