#pragma once

// A fuzz target's check: a wrong result aborts, which the fuzzer reports
// with the input that caused it.

#include <cstdlib>

namespace ostinar::fuzz {

inline void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace ostinar::fuzz
