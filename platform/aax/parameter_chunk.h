#pragma once

// The chunk every effect saves of its own: the normalised value of each of
// its parameters by id. Little-endian:
//   "PVal"                      4 bytes
//   count                       32-bit unsigned
//   count times:
//     id length (1..255)        8-bit unsigned
//     id                        that many bytes
//     value                     64-bit IEEE double
// A saved project hands it back as it pleases, so the reader takes nothing
// on trust: a record that does not end exactly where its last entry ends is
// refused whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/aax/aax_types.h"

namespace ostinar {

inline constexpr std::size_t kParameterChunkIdMaxBytes = 255;

struct ParameterChunkEntry {
    std::string id;
    double value;
};

// Ids longer than kParameterChunkIdMaxBytes or empty are left out.
std::vector<std::uint8_t> WriteParameterChunk(const std::vector<ParameterChunkEntry>& entries);

// Nothing when the bytes are not such a record.
std::optional<std::vector<ParameterChunkEntry>> ReadParameterChunk(const std::uint8_t* data,
                                                                   std::size_t size);

}  // namespace ostinar
