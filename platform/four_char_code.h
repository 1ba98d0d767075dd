#pragma once
#include <cstdint>

namespace ostinar {

// A four-character code as the 32-bit number both the plug-in interface and our
// bank files use: "VstP" -> 0x56737450 (little-endian memory holds it reversed).
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

}  // namespace ostinar
