#pragma once
// Scans of a block for silence, for the effects that rest on a silent bus: the test of every
// sample runs in vectors, with no early way out, and answers as the same test sample by sample
// does (denormals included: a vector compare and a scalar one read them alike).
#include <cstdint>

namespace ostinar {

// Every sample == 0.0f.
bool allZero(const float* x, int32_t n);
// Every sample strictly between -bound and bound, compared in double.
bool allWithin(const float* x, int32_t n, double bound);

}  // namespace ostinar
