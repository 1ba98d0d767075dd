#pragma once
// A scan of a block for infinities and NaNs (every exponent bit set), for the modules that mend
// such samples: the usual answer, none, comes from a few vector steps rather than a test per sample.
#include <cstdint>

namespace ostinar {

bool anyNonFinite(const float* x, int32_t n);

}  // namespace ostinar
