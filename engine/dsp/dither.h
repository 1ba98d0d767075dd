#pragma once
// The filter bank's dither generator: a multiplicative generator over the low 23 bits with the
// exponent of 2 set, so that the bits read as a float in [2, 4), less 3.
#include <cstdint>
#include <cstring>

namespace ostinar {

inline float nextDither(uint32_t& state) {
    state = ((state * 16807u) & 0x007FFFFFu) | 0x40000000u;
    float value;
    std::memcpy(&value, &state, sizeof value);
    return value - 3.0f;
}

// The state `steps` values on, as that many nextDither calls leave it. The low 23 bits are
// multiplied by 16807 modulo 2^23 at each step, whatever the bits above them, so many steps are one
// multiplication by a power of 16807: ditherFactor(steps), which skipDitherBy applies.
// steps >= 0.
inline uint32_t ditherFactor(int32_t steps) {
    uint32_t factor = 1u, base = 16807u;
    for (auto n = static_cast<uint32_t>(steps); n != 0; n >>= 1) {
        if (n & 1u) factor *= base;
        base *= base;
    }
    return factor;
}

// At least one step's worth: the state comes back in the generator's form.
inline uint32_t skipDitherBy(uint32_t state, uint32_t factor) {
    return ((state * factor) & 0x007FFFFFu) | 0x40000000u;
}

inline uint32_t skipDither(uint32_t state, int32_t steps) {
    return steps <= 0 ? state : skipDitherBy(state, ditherFactor(steps));
}

}  // namespace ostinar
