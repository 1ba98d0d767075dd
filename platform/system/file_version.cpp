#include "platform/system/file_version.h"

// The note is found through the program headers: every PT_NOTE segment is a
// run of notes (name size, description size, type, then the name and the
// description, each ending at the segment's alignment). Every offset and
// size comes from the file, so each is checked against what was read before
// it is used, and a note segment larger than any real one is not read.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ostinar {

namespace {

constexpr std::uint32_t kNoteSegment = 4;                 // PT_NOTE
constexpr std::uint64_t kMaxNoteSegmentBytes = 1u << 16;  // real ones hold a few dozen bytes
constexpr std::size_t kIdentBytes = 16;
constexpr std::array<unsigned char, 4> kElfMagic = {0x7f, 'E', 'L', 'F'};
constexpr std::size_t kVersionBytes = 8;

// Reads bytes at an offset of the file; false when they are not all there.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual bool read(std::uint64_t offset, std::size_t size, unsigned char* out) const = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    bool read(std::uint64_t offset, std::size_t size, unsigned char* out) const override {
        if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
        // An empty segment reads into an empty buffer, whose data may be null.
        if (size != 0) std::memcpy(out, bytes_.data() + offset, size);
        return true;
    }

private:
    std::string_view bytes_;
};

class FileSource final : public ByteSource {
public:
    explicit FileSource(int fd) : fd_(fd) {}
    bool read(std::uint64_t offset, std::size_t size, unsigned char* out) const override {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::pread(fd_, out + done, size - done, off_t(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += std::size_t(got);
        }
        return true;
    }

private:
    int fd_;
};

// Fields of the file's own byte order and word size.
struct Layout {
    bool bits64 = false;
    bool bigEndian = false;

    std::uint64_t word(const unsigned char* p, std::size_t bytes) const {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::size_t at = bigEndian ? i : bytes - 1 - i;
            value = (value << 8) | p[at];
        }
        return value;
    }
    std::uint64_t address(const unsigned char* p) const { return word(p, bits64 ? 8 : 4); }
};

struct Segment {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t align = 0;
};

std::uint64_t padded(std::uint64_t size, std::uint64_t align) { return (size + align - 1) / align * align; }

std::optional<FileVersion> versionInNotes(const std::vector<unsigned char>& notes, const Layout& layout,
                                          std::uint64_t align) {
    std::uint64_t at = 0;
    while (notes.size() - at >= 12) {
        const std::uint64_t nameSize = layout.word(&notes[at], 4);
        const std::uint64_t descSize = layout.word(&notes[at + 4], 4);
        const std::uint64_t type = layout.word(&notes[at + 8], 4);
        // The description and the next note begin at the alignment,
        // counted from the start of this note.
        const std::uint64_t nameAt = at + 12;
        const std::uint64_t descAt = at + padded(12 + nameSize, align);
        const std::uint64_t end = descAt + padded(descSize, align);
        if (end > notes.size()) return std::nullopt;
        const std::string_view name(reinterpret_cast<const char*>(notes.data() + nameAt),
                                    std::size_t(nameSize));
        // The name's size counts its terminating zero.
        if (type == kVersionNoteType && descSize == kVersionBytes &&
            nameSize == kVersionNoteOwner.size() + 1 &&
            name.substr(0, kVersionNoteOwner.size()) == kVersionNoteOwner && name.back() == '\0') {
            const unsigned char* desc = notes.data() + descAt;
            return FileVersion{std::uint16_t(layout.word(desc, 2)), std::uint16_t(layout.word(desc + 2, 2)),
                               std::uint16_t(layout.word(desc + 4, 2)),
                               std::uint16_t(layout.word(desc + 6, 2))};
        }
        at = end;
    }
    return std::nullopt;
}

std::optional<FileVersion> versionIn(const ByteSource& source) {
    std::array<unsigned char, 64> header{};
    if (!source.read(0, kIdentBytes, header.data())) return std::nullopt;
    if (std::memcmp(header.data(), kElfMagic.data(), kElfMagic.size()) != 0) return std::nullopt;
    Layout layout;
    if (header[4] != 1 && header[4] != 2) return std::nullopt;
    if (header[5] != 1 && header[5] != 2) return std::nullopt;
    layout.bits64 = header[4] == 2;
    layout.bigEndian = header[5] == 2;

    const std::size_t headerBytes = layout.bits64 ? 64 : 52;
    if (!source.read(kIdentBytes, headerBytes - kIdentBytes, header.data() + kIdentBytes))
        return std::nullopt;
    const std::uint64_t tableAt = layout.address(&header[layout.bits64 ? 32 : 28]);
    const std::uint64_t entryBytes = layout.word(&header[layout.bits64 ? 54 : 42], 2);
    const std::uint64_t entries = layout.word(&header[layout.bits64 ? 56 : 44], 2);
    const std::size_t minEntryBytes = layout.bits64 ? 56 : 32;
    if (entryBytes < minEntryBytes) return std::nullopt;

    if (tableAt > UINT64_MAX - entries * entryBytes) return std::nullopt;

    std::vector<unsigned char> entry(minEntryBytes);
    for (std::uint64_t i = 0; i < entries; ++i) {
        if (!source.read(tableAt + i * entryBytes, minEntryBytes, entry.data())) return std::nullopt;
        if (layout.word(entry.data(), 4) != kNoteSegment) continue;
        Segment segment;
        if (layout.bits64) {
            segment = {layout.word(&entry[8], 8), layout.word(&entry[32], 8), layout.word(&entry[48], 8)};
        } else {
            segment = {layout.word(&entry[4], 4), layout.word(&entry[16], 4), layout.word(&entry[28], 4)};
        }
        if (segment.size > kMaxNoteSegmentBytes) continue;
        std::vector<unsigned char> notes(std::size_t(segment.size));
        if (!source.read(segment.offset, notes.size(), notes.data())) continue;
        // Notes are padded to 4 bytes, or to 8 in a segment aligned so.
        if (auto version = versionInNotes(notes, layout, segment.align == 8 ? 8 : 4)) return version;
    }
    return std::nullopt;
}

class OpenFile {
public:
    explicit OpenFile(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

bool isRegularFile(const struct stat& status) { return S_ISREG(status.st_mode); }

}  // namespace

std::string FileVersion::text() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build) + "." +
           std::to_string(revision);
}

std::optional<FileVersion> fileVersion(const std::filesystem::path& path) {
    // Opening a device or a pipe can block or act on it, so only a regular
    // file is opened, and it is checked again once open.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !isRegularFile(status)) return std::nullopt;
    OpenFile file(path);
    if (file.fd() < 0 || ::fstat(file.fd(), &status) != 0 || !isRegularFile(status)) return std::nullopt;
    return versionIn(FileSource(file.fd()));
}

std::optional<FileVersion> fileVersionOfImage(std::string_view bytes) {
    return versionIn(MemorySource(bytes));
}

}  // namespace ostinar
