#pragma once

// The one way the product reads a file it did not make itself. A file of
// the data, config or download folders may be anything a user or another
// program left there: a named pipe whose open or read never returns, a link
// to a device that yields bytes without end, a sparse file of terabytes.
// Each file is opened without blocking, checked to be a regular file and
// measured before a byte is read, and refused (never changed) when it is
// none or larger than its reader's cap.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ostinar {

enum class FileRefusal {
    None,
    Missing,     // nothing at the path (a link to nothing included)
    CannotOpen,  // there, but the system refuses to open it
    Folder,      // a folder where a file was looked for
    NotRegular,  // a named pipe, a device or a socket
    TooLarge,    // over the reader's cap
    ReadFailed,  // opened and measured, but its bytes could not be read
};

// Why a file was refused, to follow its path in a log line ("is not a
// regular file", "is larger than 1048576 bytes"); empty for None.
std::string describeRefusal(FileRefusal refusal, std::uint64_t maxBytes);

// A file opened for reading: the descriptor (owned), its size when opened,
// or the reason it was refused (and no descriptor).
class OpenedFile {
public:
    OpenedFile() = default;
    OpenedFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    explicit OpenedFile(FileRefusal refusal) : refusal_(refusal) {}
    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&& other) noexcept;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    ~OpenedFile();

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; }
    FileRefusal refusal() const { return refusal_; }
    // Hands the descriptor over (to fdopen, for one); -1 when there is none.
    int release();

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    FileRefusal refusal_ = FileRefusal::None;
};

// Opens a regular file of at most maxBytes bytes for reading. Links are
// followed: what counts is the file they lead to.
OpenedFile openRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes);

// The whole content of a regular file of at most maxBytes bytes (a file that
// grows past the cap while it is read is refused as well).
struct FileBytes {
    std::optional<std::string> bytes;
    FileRefusal refusal = FileRefusal::None;
};
FileBytes readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes);

}  // namespace ostinar
