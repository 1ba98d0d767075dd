// The scrambled form is a file format: the integers below are worked out by
// hand from its definition (byte k of the value's bit pattern, lowest first,
// times multiplier k plus addend k), so a change of the constants or of the
// byte order fails here before it can make old preset files unreadable.

#include "plugin/params/value_scrambler.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace ostinar {
namespace {

struct KnownValue {
    float value;
    uint32_t bits;
    std::array<uint32_t, 4> words;
};

// multipliers 9973, 7717, 12011, 5683; addends 3000017, 1234567, 777777, 2468013
const KnownValue kKnown[] = {
    // 0x3F000000: bytes 00 00 00 3F -> 63 * 5683 + 2468013
    {0.5f, 0x3F000000u, {3000017u, 1234567u, 777777u, 2826042u}},
    // 0x3F800000: bytes 00 00 80 3F -> 128 * 12011 + 777777
    {1.0f, 0x3F800000u, {3000017u, 1234567u, 2315185u, 2826042u}},
    // 0xC0200000: bytes 00 00 20 C0 -> 32 * 12011 + 777777, 192 * 5683 + 2468013
    {-2.5f, 0xC0200000u, {3000017u, 1234567u, 1162129u, 3559149u}},
    // 0x3DCCCCCD: bytes CD CC CC 3D -> 205 * 9973 + 3000017, 204 * 7717 + 1234567, ...
    {0.1f, 0x3DCCCCCDu, {5044482u, 2808835u, 3228021u, 2814676u}},
};

std::array<int32_t, 4> asInts(const std::array<uint32_t, 4>& words) {
    return {int32_t(words[0]), int32_t(words[1]), int32_t(words[2]), int32_t(words[3])};
}

TEST(PresetValueScrambler, KnownValuesScrambleToTheirHandComputedIntegersAndBack) {
    const PresetValueScrambler& scrambler = PresetValueScrambler::instance();
    for (const KnownValue& known : kKnown) {
        ASSERT_EQ(std::bit_cast<uint32_t>(known.value), known.bits);
        EXPECT_EQ(scrambler.scramble(known.value), known.words) << known.value;
        EXPECT_EQ(std::bit_cast<uint32_t>(scrambler.unscramble(asInts(known.words))), known.bits);
    }
}

TEST(PresetValueScrambler, EveryBitPatternComesBackAndEveryIntegerStaysBelowTwoToThe31) {
    const PresetValueScrambler& scrambler = PresetValueScrambler::instance();
    std::mt19937 random(11);
    std::vector<uint32_t> patterns = {0u,          0x80000000u, 0x7F800000u, 0xFF800000u,
                                      0x7FC00001u, 0x00000001u, 0xFFFFFFFFu, 0x7F7FFFFFu};
    for (int i = 0; i < 200000; ++i) patterns.push_back(random());
    for (uint32_t bits : patterns) {
        const auto words = scrambler.scramble(std::bit_cast<float>(bits));
        for (uint32_t w : words) ASSERT_LT(w, 0x80000000u);
        ASSERT_EQ(std::bit_cast<uint32_t>(scrambler.unscramble(asInts(words))), bits) << std::hex << bits;
    }
}

TEST(PresetValueScrambler, OnlyTheQuotientOfEachIntegerCounts) {
    // Integer division drops whatever lies below the next multiple: 3001872 is
    // 301 * 9973 - 1, the largest integer that still decodes to byte 0.
    const std::array<int32_t, 4> padded = {3001872, 1234567 + 1, 777777 + 5, 2826042 + 7};
    EXPECT_EQ(PresetValueScrambler::instance().unscramble(padded), 0.5f);
}

TEST(PresetValueScrambler, IntegersOutOfRangeSpillIntoOtherBytesWithoutOverflow) {
    const PresetValueScrambler& scrambler = PresetValueScrambler::instance();
    const int32_t zeroByte[4] = {3000017, 1234567, 777777, 2468013};
    // Integer 0 decoding to 256 sets the lowest bit of byte 1.
    std::array<int32_t, 4> spill = {zeroByte[0] + 256 * 9973, zeroByte[1], zeroByte[2], zeroByte[3]};
    EXPECT_EQ(std::bit_cast<uint32_t>(scrambler.unscramble(spill)), 0x00000100u);
    // Integer 3 decoding to 256: shifted by 24 bits it falls off the top.
    spill = {zeroByte[0], zeroByte[1], zeroByte[2], zeroByte[3] + 256 * 5683};
    EXPECT_EQ(std::bit_cast<uint32_t>(scrambler.unscramble(spill)), 0u);
    // Negative and extreme integers decode to some pattern (the shift is unsigned:
    // the sanitizer build would stop on a signed overflow or a negative shift).
    for (int32_t w : {0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        const std::array<int32_t, 4> words = {w, w, w, w};
        (void)scrambler.unscramble(words);
    }
    // 0 for every integer: each byte decodes to -offset, and the bytes overlap.
    const std::array<int32_t, 4> zeros = {0, 0, 0, 0};
    const uint32_t expected =
        uint32_t(-300) | uint32_t(-159) << 8 | uint32_t(-64) << 16 | uint32_t(-434) << 24;
    EXPECT_EQ(std::bit_cast<uint32_t>(scrambler.unscramble(zeros)), expected);
}

}  // namespace
}  // namespace ostinar
