// One internal block of the whole patch. The caller (the pulls) holds the engine lock and the
// flush-to-zero scope.
#include <algorithm>

#include "engine/synth_engine.h"

namespace ostinar {

void SynthEngine::renderBlock(float* left, float* right) {
    if (!isPrepared()) return;
    // The module pass and the buses are not wired in yet: the block is silent.
    std::fill(left, left + blockSize, 0.0f);
    std::fill(right, right + blockSize, 0.0f);
}

}  // namespace ostinar
