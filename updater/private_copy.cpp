/*
 * Writes a program's bytes into a fresh temporary folder and removes that folder when the object
 * ends. All the work happens in the constructor. No destructor runs for an object whose
 * constructor threw, so the open, write and close failures each remove the folder themselves
 * before throwing.
 */
#include "updater/private_copy.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace Corvane::UpdateManager {

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error) {
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

}  // namespace

PrivateCopy::PrivateCopy(std::string_view program, const std::filesystem::path& fileName) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostinar-install-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fail("cannot make a private folder", pattern, errno);
    folder_ = pattern;
    path_ = folder_ / fileName.filename();
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0) {
        // Saved first, because the cleanup may overwrite errno.
        const int error = errno;
        std::filesystem::remove_all(folder_);
        fail("cannot make the private copy", path_, error);
    }
    std::size_t written = 0;
    while (written < program.size()) {
        const ssize_t n = ::write(fd, program.data() + written, program.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so EIO is reported for it.
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            std::filesystem::remove_all(folder_);
            fail("cannot write the private copy", path_, error);
        }
        written += std::size_t(n);
    }
    // Linux refuses to execute a file that is still open for writing, so the descriptor cannot
    // outlive the constructor.
    if (::close(fd) != 0) {
        const int error = errno;
        std::filesystem::remove_all(folder_);
        fail("cannot write the private copy", path_, error);
    }
}

PrivateCopy::~PrivateCopy() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
}

}  // namespace Corvane::UpdateManager
