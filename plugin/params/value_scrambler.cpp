#include "plugin/params/value_scrambler.h"

#include <bit>

namespace ostinar {

const PresetValueScrambler& PresetValueScrambler::instance() {
    static const PresetValueScrambler scrambler;
    return scrambler;
}

std::array<uint32_t, 4> PresetValueScrambler::scramble(float value) const noexcept {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    std::array<uint32_t, 4> words{};
    for (int k = 0; k < 4; ++k) {
        const uint32_t byte = (bits >> (8 * k)) & 0xFFu;
        words[k] = byte * kMultipliers[k] + kAddends[k];
    }
    return words;
}

float PresetValueScrambler::unscramble(const std::array<int32_t, 4>& words) const noexcept {
    uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) {
        // |words[k] / multiplier| stays far inside the int range, so the subtraction
        // cannot overflow; a negative result wraps in the unsigned shift as it should.
        const int32_t part = words[k] / int32_t(kMultipliers[k]) - kOffsets[k];
        bits |= static_cast<uint32_t>(part) << (8 * k);
    }
    return std::bit_cast<float>(bits);
}

}  // namespace ostinar
