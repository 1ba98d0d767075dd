#pragma once

// Tagged records of the bank files and the tree cache, one at a time through
// an open file object:
//
//   offset 0  4 bytes       tag ("NBSB", "PRST", ...)
//   offset 4  2 bytes       length of the data, unsigned, high byte first
//   offset 6  length bytes  data: text without a terminating zero
//
// Records follow each other directly. The data of a record holds at most
// kMaxRecordBytes; a longer record is refused on writing and on reading, so
// no file can make the reader take more than its buffer holds.

#include "presets/file_result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostinar {

class CCPFileIO;

inline constexpr std::size_t kMaxRecordBytes = 512;
inline constexpr std::size_t kRecordTagBytes = 4;

class ChunkStream {
public:
    // kFileCannotOpen for a null file; otherwise the file is remembered and
    // kFileNotOpen returned when it holds no open file.
    int attach(CCPFileIO* file);
    // Forgets the file, before it is destroyed.
    void detach() { file_ = nullptr; }

    // The next written record's tag: the first four bytes of tag, or as many
    // as the text holds (the rest zero). kFileCannotOpen for null.
    int setTag(const char* tag);
    // The next written record's data. kFileCannotOpen for null data (with a
    // length), kRecordTooLong for more than kMaxRecordBytes (the record keeps
    // its previous data).
    int setData(const void* data, std::size_t length);
    // tag, length, data. kFileCannotOpen without a file, kRecordWriteFailed
    // at the first failed write.
    int writeRecord();

    // Reads one record whatever its tag, noting whether the tag was
    // expectedTag (first four bytes). kFileCannotOpen without a file,
    // kRecordShort when any part came up short, kRecordTooLong (before
    // reading the data) for a stated length above kMaxRecordBytes.
    int readRecord(const char* expectedTag);
    bool lastTagMatched() const { return tagMatched_; }

    // The data and a terminating zero into out, which holds
    // kMaxRecordBytes + 1 bytes. kFileCannotOpen for null.
    int dataAsString(char* out) const;
    std::string_view data() const { return {data_.data(), length_}; }
    // Leading blanks, a sign, digits up to the first non-digit; out keeps its
    // value when there is no number, and saturates beyond the int range.
    int dataAsInt(int* out) const;

    void flush();

private:
    std::array<char, kRecordTagBytes> tag_{};
    std::uint16_t length_ = 0;
    CCPFileIO* file_ = nullptr;  // not owned
    bool tagMatched_ = false;
    std::array<char, kMaxRecordBytes + 1> data_{};
};

}  // namespace ostinar
