#pragma once

// What the autoload folder has given the library: one line per imported
// file, "<size> <digest> <file name>", in "autoload.dat" of the data folder.
// A file listed with the same name, size and digest is not imported again,
// whatever its bank is called and however many processes start at once (the
// record is read and written with the library held). The record is read as
// outside bytes: a line that is not one of ours is dropped.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ostinar {

class PresetStoreSettings;

struct AutoloadEntry {
    std::uint64_t size = 0;
    std::string digest;  // 16 lower-case hexadecimal digits
    std::string fileName;
    bool operator==(const AutoloadEntry&) const = default;
};

// The entry of a file as it is now; empty fileName when it cannot be read.
AutoloadEntry describeAutoloadFile(const std::filesystem::path& file);

// The entries of a record's text; malformed lines are skipped.
std::vector<AutoloadEntry> parseAutoloadRecord(std::string_view text);
// The text of entries; an entry whose name would break its line is left out.
std::string formatAutoloadRecord(const std::vector<AutoloadEntry>& entries);

class AutoloadRecord {
public:
    explicit AutoloadRecord(const PresetStoreSettings* settings) : settings_(settings) {}
    // Reads the record of the data folder (none: empty).
    void read();
    bool contains(const AutoloadEntry& entry) const;
    void add(AutoloadEntry entry);
    void remove(const AutoloadEntry& entry);
    // Writes the record whole (the old one stays until the new one is
    // complete); nothing when nothing changed since the last write.
    int write();

private:
    const PresetStoreSettings* settings_;
    std::vector<AutoloadEntry> entries_;
    bool changed_ = false;
};

}  // namespace ostinar
