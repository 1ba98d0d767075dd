// The record of the autoload folder's imports as a start reads it from the
// data folder: whatever the bytes, each entry kept is one the record can
// write again, and writing and reading it again gives the same entries.
#include <cstdint>
#include <string_view>

#include "presets/autoload_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<ostinar::AutoloadEntry> entries = ostinar::parseAutoloadRecord(text);
    for (const ostinar::AutoloadEntry& entry : entries)
        if (entry.fileName.empty() || entry.fileName.find('\n') != std::string::npos ||
            entry.digest.size() != 16)
            __builtin_trap();
    const std::string written = ostinar::formatAutoloadRecord(entries);
    if (ostinar::parseAutoloadRecord(written) != entries) __builtin_trap();
    return 0;
}
