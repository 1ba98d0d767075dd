#pragma once

// Small ELF files for the tests of the version reader: a header, a program
// header table (a loadable segment, then one note segment per list of
// notes) and the notes, in either word size and byte order. Only what the
// reader looks at is filled in.

#include <cstdint>
#include <string>
#include <vector>

namespace ostinar::test {

struct ElfNote {
    std::string owner;  // written with its terminating zero
    std::uint32_t type = 1;
    std::string description;
};

struct ElfImage {
    bool bits64 = true;
    bool bigEndian = false;
    std::uint64_t noteAlign = 4;
    std::vector<std::vector<ElfNote>> noteSegments;
};

class ElfWriter {
public:
    ElfWriter(bool bits64, bool bigEndian) : bits64_(bits64), bigEndian_(bigEndian) {}

    void word(std::uint64_t value, std::size_t bytes) {
        for (std::size_t i = 0; i < bytes; ++i) {
            const std::size_t shift = 8 * (bigEndian_ ? bytes - 1 - i : i);
            out_ += char((value >> shift) & 0xFF);
        }
    }
    void address(std::uint64_t value) { word(value, bits64_ ? 8 : 4); }
    void bytes(const std::string& text) { out_ += text; }
    void padTo(std::size_t align) {
        while (out_.size() % align != 0) out_ += '\0';
    }
    std::size_t size() const { return out_.size(); }
    std::string take() { return std::move(out_); }

private:
    bool bits64_;
    bool bigEndian_;
    std::string out_;
};

// The four 16-bit parts of a version note, in the image's byte order.
inline std::string versionDescription(std::uint16_t major, std::uint16_t minor, std::uint16_t build,
                                      std::uint16_t revision, bool bigEndian = false) {
    ElfWriter writer(true, bigEndian);
    for (std::uint16_t part : {major, minor, build, revision}) writer.word(part, 2);
    return writer.take();
}

inline ElfNote versionNote(std::uint16_t major, std::uint16_t minor, std::uint16_t build,
                           std::uint16_t revision, bool bigEndian = false) {
    return {"Corvane", 1, versionDescription(major, minor, build, revision, bigEndian)};
}

inline std::string noteBytes(const std::vector<ElfNote>& notes, bool bigEndian, std::uint64_t align) {
    ElfWriter writer(true, bigEndian);
    for (const ElfNote& note : notes) {
        writer.word(note.owner.size() + 1, 4);
        writer.word(note.description.size(), 4);
        writer.word(note.type, 4);
        writer.bytes(note.owner + '\0');
        writer.padTo(align);
        writer.bytes(note.description);
        writer.padTo(align);
    }
    return writer.take();
}

inline std::string elfImage(const ElfImage& image) {
    const std::size_t headerBytes = image.bits64 ? 64 : 52;
    const std::size_t entryBytes = image.bits64 ? 56 : 32;
    const std::size_t entries = image.noteSegments.size() + 1;
    std::vector<std::string> segments;
    for (const auto& notes : image.noteSegments)
        segments.push_back(noteBytes(notes, image.bigEndian, image.noteAlign));

    ElfWriter w(image.bits64, image.bigEndian);
    w.bytes(std::string("\177ELF", 4));
    w.word(image.bits64 ? 2 : 1, 1);
    w.word(image.bigEndian ? 2 : 1, 1);
    w.word(1, 1);  // ELF version
    w.padTo(16);
    w.word(3, 2);  // a shared object
    w.word(image.bits64 ? 62 : 3, 2);
    w.word(1, 4);
    w.address(0);            // entry
    w.address(headerBytes);  // program headers
    w.address(0);            // section headers
    w.word(0, 4);            // flags
    w.word(headerBytes, 2);
    w.word(entryBytes, 2);
    w.word(entries, 2);
    w.word(image.bits64 ? 64 : 40, 2);
    w.word(0, 2);
    w.word(0, 2);

    std::uint64_t at = headerBytes + entries * entryBytes;
    const auto entry = [&](std::uint32_t type, std::uint64_t offset, std::uint64_t size,
                           std::uint64_t align) {
        if (image.bits64) {
            w.word(type, 4);
            w.word(4, 4);  // readable
            w.address(offset);
            w.address(offset);
            w.address(offset);
            w.address(size);
            w.address(size);
            w.address(align);
        } else {
            w.word(type, 4);
            w.address(offset);
            w.address(offset);
            w.address(offset);
            w.address(size);
            w.address(size);
            w.word(4, 4);
            w.address(align);
        }
    };
    entry(1, 0, 0, 0x1000);  // a loadable segment the reader passes over
    for (const std::string& segment : segments) {
        at = (at + image.noteAlign - 1) / image.noteAlign * image.noteAlign;
        entry(4, at, segment.size(), image.noteAlign);
        at += segment.size();
    }
    for (const std::string& segment : segments) {
        w.padTo(std::size_t(image.noteAlign));
        w.bytes(segment);
    }
    return w.take();
}

// The project's version as the build stamps it: four parts, the missing
// ones 0 ("1.0.0" is "1.0.0.0").
inline std::string stampedProjectVersion(std::string projectVersion) {
    std::size_t parts = 1;
    for (char c : projectVersion) parts += c == '.';
    for (; parts < 4; ++parts) projectVersion += ".0";
    return projectVersion;
}

}  // namespace ostinar::test
