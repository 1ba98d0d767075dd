/*
 * Turns a list of parameter ids and values into one byte record and back. The writer appends entry
 * after entry and fills in the count last; the reader walks the bytes with a single offset and
 * gives up at the first mismatch. Numbers are put together byte by byte, so the layout does not
 * depend on the machine's byte order. Values travel as raw bits and are not range-checked on
 * either side.
 */
#include "platform/aax/parameter_chunk.h"

#include <bit>

#include "platform/four_char_code.h"

namespace ostinar {

namespace {

constexpr std::uint32_t kMagic = fourCharCode("PVal");
constexpr std::size_t kHeaderBytes = 8;
// Length byte, the shortest id of one byte, and the value.
constexpr std::size_t kSmallestEntryBytes = 1 + 1 + 8;

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(std::uint8_t(value >> shift));
}

std::uint32_t getU32(const std::uint8_t* in) {
    return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
           std::uint32_t(in[3]) << 24;
}

}  // namespace

std::vector<std::uint8_t> WriteParameterChunk(const std::vector<ParameterChunkEntry>& entries) {
    std::vector<std::uint8_t> out;
    putU32(out, kMagic);
    // Holds the place of the count, which is known only after the loop has skipped the ids it
    // cannot store.
    putU32(out, 0);
    std::uint32_t count = 0;
    for (const ParameterChunkEntry& entry : entries) {
        if (entry.id.empty() || entry.id.size() > kParameterChunkIdMaxBytes) continue;
        out.push_back(std::uint8_t(entry.id.size()));
        out.insert(out.end(), entry.id.begin(), entry.id.end());
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(entry.value);
        putU32(out, std::uint32_t(bits));
        putU32(out, std::uint32_t(bits >> 32));
        ++count;
    }
    for (std::size_t i = 0; i < 4; ++i) out[4 + i] = std::uint8_t(count >> (8 * i));
    return out;
}

std::optional<std::vector<ParameterChunkEntry>> ReadParameterChunk(const std::uint8_t* data,
                                                                   std::size_t size) {
    if (data == nullptr || size < kHeaderBytes || getU32(data) != kMagic) return std::nullopt;
    // In a record of 28 bytes, 20 follow the header, so a count above 2 is refused.
    const std::uint32_t count = getU32(data + 4);
    // A count the bytes cannot hold is refused before anything is reserved.
    if (count > (size - kHeaderBytes) / kSmallestEntryBytes) return std::nullopt;
    std::vector<ParameterChunkEntry> entries;
    entries.reserve(count);
    std::size_t at = kHeaderBytes;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at >= size) return std::nullopt;
        const std::size_t idBytes = data[at++];
        // The offset is at most `size` here, so the subtraction cannot wrap. Checking id and value
        // together keeps the reads below within the data.
        if (idBytes == 0 || size - at < idBytes + 8) return std::nullopt;
        std::string id(reinterpret_cast<const char*>(data + at), idBytes);
        at += idBytes;
        const std::uint64_t bits = std::uint64_t(getU32(data + at)) | std::uint64_t(getU32(data + at + 4))
                                                                          << 32;
        at += 8;
        entries.push_back({std::move(id), std::bit_cast<double>(bits)});
    }
    if (at != size) return std::nullopt;
    return entries;
}

}  // namespace ostinar
