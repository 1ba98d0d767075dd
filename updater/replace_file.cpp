/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target. Both
 * names are in the same folder because a rename cannot cross file systems. A failed write, close
 * or rename removes the temporary and returns false.
 */
#include "updater/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace Corvane {

bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path temporary = path;
    temporary += ".tmp" + std::to_string(::getpid());
    std::error_code error;
    std::filesystem::remove(temporary, error);  // one this process left behind
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    // The close stands first in the condition so that the descriptor is released even after a
    // short write.
    const bool written = ::close(fd) == 0 && done == bytes.size();
    if (written) std::filesystem::rename(temporary, path, error);
    if (written && !error) return true;
    std::filesystem::remove(temporary, error);
    return false;
}

}  // namespace Corvane
