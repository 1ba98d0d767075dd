#pragma once

// A program's or library's file version: four 16-bit parts our build
// stamps into the binary as an ELF note, the way a version resource sits in
// a binary on other systems. The note's owner is "Corvane", its type 1 and
// its description the four parts (major, minor, build, revision) in the
// file's byte order; the loader maps it with the other notes, so it survives
// stripping. A file without that note has no version.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostinar {

inline constexpr std::string_view kVersionNoteOwner = "Corvane";
inline constexpr std::uint32_t kVersionNoteType = 1;

struct FileVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t build = 0;
    std::uint16_t revision = 0;

    auto operator<=>(const FileVersion&) const = default;

    // "major.minor.build.revision" in decimal.
    std::string text() const;
};

// The version note of the regular file at `path`; nothing for a file that
// cannot be read, is not an ELF file, or carries no such note. Anything but a
// regular file is left unopened.
std::optional<FileVersion> fileVersion(const std::filesystem::path& path);

// The same for a file's bytes already in memory.
std::optional<FileVersion> fileVersionOfImage(std::string_view bytes);

}  // namespace ostinar
