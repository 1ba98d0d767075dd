/*
 * Opens a path, examines what was opened and yields either an owned descriptor with its size or
 * the reason for refusal. The checks use the open descriptor rather than the path, so the file
 * examined is the file read even if the path is replaced in between. Reading the whole content
 * builds on this opening step and applies the same cap again while the bytes arrive.
 */
#include "platform/folders/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace ostinar {

std::string describeRefusal(FileRefusal refusal, std::uint64_t maxBytes) {
    switch (refusal) {
        case FileRefusal::None:
            return {};
        case FileRefusal::Missing:
            return "does not exist";
        case FileRefusal::CannotOpen:
            return "cannot be opened";
        case FileRefusal::Folder:
            return "is a folder";
        case FileRefusal::NotRegular:
            return "is not a regular file";
        case FileRefusal::TooLarge:
            return "is larger than " + std::to_string(maxBytes) + " bytes";
        case FileRefusal::ReadFailed:
            return "cannot be read";
    }
    return {};
}

// Only the descriptor is taken from the source, which then reports itself as not open; its size
// and refusal stay as they were.
OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_), refusal_(other.refusal_) {}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        refusal_ = other.refusal_;
    }
    return *this;
}

OpenedFile::~OpenedFile() {
    if (fd_ >= 0) ::close(fd_);
}

// The caller must close the result, since the destructor now finds -1 and does nothing.
int OpenedFile::release() { return std::exchange(fd_, -1); }

OpenedFile openRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
    // Without O_NONBLOCK the open of a named pipe waits for a writer that may
    // never come; for a regular file the flag changes nothing.
    int fd = -1;
    do {
        // O_CLOEXEC keeps the descriptor from programs started later through exec, and O_NOCTTY
        // keeps a terminal at the path from becoming the controlling one.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return OpenedFile(errno == ENOENT || errno == ENOTDIR ? FileRefusal::Missing
                                                              : FileRefusal::CannotOpen);
    // From here on the descriptor has an owner, so each refusal below closes it on return.
    OpenedFile file(fd, 0);
    struct stat status {};
    if (::fstat(fd, &status) != 0) return OpenedFile(FileRefusal::CannotOpen);
    if (S_ISDIR(status.st_mode)) return OpenedFile(FileRefusal::Folder);
    if (!S_ISREG(status.st_mode)) return OpenedFile(FileRefusal::NotRegular);
    const std::uint64_t size = status.st_size > 0 ? std::uint64_t(status.st_size) : 0;
    if (size > maxBytes) return OpenedFile(FileRefusal::TooLarge);
    // Without the release, `file` would close the descriptor just handed to the result.
    return OpenedFile(file.release(), size);
}

FileBytes readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
    OpenedFile file = openRegularFile(path, maxBytes);
    if (!file.isOpen()) return {std::nullopt, file.refusal()};
    std::string bytes;
    // The size measured is a hint: the file may change while it is read. One
    // byte past the cap tells a file that grew over it.
    bytes.resize(std::size_t(file.size()) + 1);
    std::size_t done = 0;
    for (;;) {
        // A full buffer at cap + 1 bytes means the file is too large. With a cap of 100 and a
        // measured size of 10, the buffer starts at 11 bytes and grows to min(101, 4118) = 101.
        if (done == bytes.size()) {
            if (bytes.size() > maxBytes) return {std::nullopt, FileRefusal::TooLarge};
            bytes.resize(
                std::size_t(std::min<std::uint64_t>(maxBytes + 1, std::uint64_t(bytes.size()) * 2 + 4096)));
        }
        const ssize_t n = ::read(file.fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {std::nullopt, FileRefusal::ReadFailed};
        // Zero marks the end of the file; a short read merely goes round again.
        if (n == 0) break;
        done += std::size_t(n);
    }
    if (done > maxBytes) return {std::nullopt, FileRefusal::TooLarge};
    bytes.resize(done);
    return {std::move(bytes), FileRefusal::None};
}

}  // namespace ostinar
