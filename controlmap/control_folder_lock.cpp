#include "controlmap/control_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "presets/temporary_names.h"

namespace ostinar {

int openExclusivelyLocked(const std::filesystem::path& path, int flags, unsigned mode) {
    const int fd = ::open(path.c_str(), flags, mode);
    if (fd < 0) return -1;
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) return fd;
    ::close(fd);
    return -1;
}

void unlockAndClose(int fd) {
    if (fd < 0) return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

ControlFolderLock::ControlFolderLock(const std::filesystem::path& folder)
    : fd_(openExclusivelyLocked(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

ControlFolderLock::~ControlFolderLock() { unlockAndClose(fd_); }

void removeAbandonedTemporaries(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!isAbandonedTemporary(it->path().filename().string())) continue;
        std::error_code ignored;
        if (it->is_regular_file(ignored)) std::filesystem::remove(it->path(), ignored);
    }
}

}  // namespace ostinar
