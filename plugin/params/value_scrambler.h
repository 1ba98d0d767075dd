#pragma once
// Fifteen host-visible values of a preset file are not written as decimal text
// but as four integers, one per byte of the float's bit pattern: byte k becomes
// byte * multiplier[k] + addend[k]. The constants are part of the file format:
// every file ever written must decode with them, so they never change.

#include <array>
#include <cstdint>

namespace ostinar {

class PresetValueScrambler {
public:
    static constexpr std::array<uint32_t, 4> kMultipliers = {9973u, 7717u, 12011u, 5683u};
    static constexpr std::array<uint32_t, 4> kAddends = {3000017u, 1234567u, 777777u, 2468013u};
    // addend / multiplier: what integer division leaves of the addend.
    static constexpr std::array<int32_t, 4> kOffsets = {
        int32_t(kAddends[0] / kMultipliers[0]), int32_t(kAddends[1] / kMultipliers[1]),
        int32_t(kAddends[2] / kMultipliers[2]), int32_t(kAddends[3] / kMultipliers[3])};

    // The process-wide scrambler; it holds no state.
    static const PresetValueScrambler& instance();

    // The four integers of a value, the first from the lowest byte. Each stays
    // below 2^31, so it prints and reads back as a plain int.
    std::array<uint32_t, 4> scramble(float value) const noexcept;

    // The float whose bit pattern the four integers describe. Integers that no
    // scramble could give are not rejected: integer k is divided (toward zero),
    // the offset taken off and the result shifted into byte k in unsigned 32-bit
    // arithmetic, bits above the 32nd falling away; the four are or-ed.
    float unscramble(const std::array<int32_t, 4>& words) const noexcept;
};

static_assert(255u * PresetValueScrambler::kMultipliers[0] + PresetValueScrambler::kAddends[0] < 0x80000000u);
static_assert(255u * PresetValueScrambler::kMultipliers[1] + PresetValueScrambler::kAddends[1] < 0x80000000u);
static_assert(255u * PresetValueScrambler::kMultipliers[2] + PresetValueScrambler::kAddends[2] < 0x80000000u);
static_assert(255u * PresetValueScrambler::kMultipliers[3] + PresetValueScrambler::kAddends[3] < 0x80000000u);

}  // namespace ostinar
