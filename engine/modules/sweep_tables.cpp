#include "engine/modules/sweep_tables.h"

#include <cmath>

#include "engine/engine_alloc.h"

namespace ostinar {

int32_t SweepTables::build() {
    free();
    sine = allocateFloats(kSize + 1);
    exp = allocateFloats(kSize);
    if (!sine || !exp) {
        free();
        return 1;
    }
    for (int32_t j = 0; j < kSize; ++j) sine[j] = static_cast<float>(std::sin(2.0 * M_PI * j / kSize));
    sine[kSize] = sine[0];
    // exp[k] = 4^((2k - 8190) / 8190): 0.25 at 0, 1 at 4095, 4 at 8190.
    for (int32_t k = 0; k < kSize; ++k)
        exp[k] = static_cast<float>(std::pow(4.0, (2.0 * k - kExpLast) / static_cast<double>(kExpLast)));
    return 0;
}

void SweepTables::free() {
    freeFloats(sine);
    freeFloats(exp);
}

}  // namespace ostinar
