/*
 * Moves one record at a time between a file and a fixed buffer that reading and writing share. For
 * writing, setTag and setData fill the record and writeRecord sends it; readRecord overwrites the
 * length and data but leaves the tag set for writing alone. A view from data() therefore holds its
 * text only until the next setData or readRecord. attach has to come before any record is read or
 * written.
 */
#include "presets/chunk_stream.h"

#include "presets/file_io.h"
#include "presets/number_text.h"

#include <cstring>

namespace ostinar {

int ChunkStream::attach(CCPFileIO* file) {
    if (file == nullptr) return kFileCannotOpen;
    file_ = file;
    return file->state() == kFileStateOpen ? kFileOk : kFileNotOpen;
}

int ChunkStream::setTag(const char* tag) {
    if (tag == nullptr) return kFileCannotOpen;
    tag_.fill(0);
    std::memcpy(tag_.data(), tag, strnlen(tag, kRecordTagBytes));
    return kFileOk;
}

int ChunkStream::setData(const void* data, std::size_t length) {
    if (data == nullptr && length > 0) return kFileCannotOpen;
    if (length > kMaxRecordBytes) return kRecordTooLong;
    if (length > 0) std::memcpy(data_.data(), data, length);
    // At most 512 after the check above, so narrowing to 16 bits loses nothing.
    length_ = std::uint16_t(length);
    return kFileOk;
}

int ChunkStream::writeRecord() {
    if (file_ == nullptr) return kFileCannotOpen;
    // Split by hand so that the machine's byte order does not matter: a length of 300 goes out as
    // 1 and 44, and readRecord gets it back as 1 * 256 + 44.
    const unsigned char length[2] = {static_cast<unsigned char>(length_ >> 8),
                                     static_cast<unsigned char>(length_ & 0xFF)};
    if (file_->write(tag_.data(), 1, tag_.size()) != kFileOk) return kRecordWriteFailed;
    if (file_->write(length, 1, sizeof length) != kFileOk) return kRecordWriteFailed;
    if (length_ > 0 && file_->write(data_.data(), 1, length_) != kFileOk) return kRecordWriteFailed;
    return kFileOk;
}

int ChunkStream::readRecord(const char* expectedTag) {
    if (file_ == nullptr) return kFileCannotOpen;
    char tag[kRecordTagBytes];
    if (file_->read(tag, 1, sizeof tag) != int(sizeof tag)) return kRecordShort;
    std::array<char, kRecordTagBytes> expected{};
    if (expectedTag != nullptr)
        std::memcpy(expected.data(), expectedTag, strnlen(expectedTag, kRecordTagBytes));
    // A tag shorter than four bytes is compared with its zero padding, the form in which setTag
    // stores it.
    tagMatched_ = std::memcmp(tag, expected.data(), sizeof tag) == 0;

    unsigned char length[2];
    if (file_->read(length, 1, sizeof length) != int(sizeof length)) return kRecordShort;
    const std::size_t stated = std::size_t(length[0]) * 256 + length[1];
    if (stated > kMaxRecordBytes) return kRecordTooLong;
    // Set before the data is read: after a short read the length is new while the bytes may be
    // partly old, so data() means something only after kFileOk.
    length_ = std::uint16_t(stated);
    if (stated > 0 && file_->read(data_.data(), 1, stated) != int(stated)) return kRecordShort;
    // The buffer is one byte larger than the longest record, so this zero fits even after 512
    // bytes.
    data_[stated] = '\0';
    return kFileOk;
}

int ChunkStream::dataAsString(char* out) const {
    if (out == nullptr) return kFileCannotOpen;
    std::memcpy(out, data_.data(), length_);
    out[length_] = '\0';
    return kFileOk;
}

int ChunkStream::dataAsInt(int* out) const {
    if (out == nullptr) return kFileCannotOpen;
    // A zero byte in the data ends the number, as it would end a C text.
    std::string_view text = data();
    text = text.substr(0, text.find('\0'));
    parseLeadingInt(text, *out);
    return kFileOk;
}

void ChunkStream::flush() {
    if (file_ != nullptr) file_->flush();
}

}  // namespace ostinar
