#include "controlmap/control_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include "controlmap/configuration_ids.h"
#include "presets/temporary_names.h"

namespace ostinar {

namespace {

// Between two tries of a held lock: short at first, since most holds last
// milliseconds, then a few tries a second.
constexpr std::chrono::milliseconds kFirstRetryMs{1};
constexpr std::chrono::milliseconds kLongestRetryMs{50};

LockResult lockWithin(int fd, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::chrono::milliseconds pause = kFirstRetryMs;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockResult::taken;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return LockResult::refused;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return LockResult::busy;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, kLongestRetryMs);
    }
}

}  // namespace

int openExclusivelyLocked(const std::filesystem::path& path, int flags, unsigned mode,
                          std::chrono::milliseconds patience, LockResult* result) {
    const int fd = ::open(path.c_str(), flags, mode);
    const LockResult locked = fd < 0 ? LockResult::refused : lockWithin(fd, patience);
    if (result != nullptr) *result = locked;
    if (locked == LockResult::taken) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

void unlockAndClose(int fd) {
    if (fd < 0) return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

ControlFolderLock::ControlFolderLock(const std::filesystem::path& folder,
                                     std::chrono::milliseconds patience) {
    LockResult result = LockResult::refused;
    fd_ = openExclusivelyLocked(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, patience, &result);
    if (result == LockResult::refused) {
        fd_ = openExclusivelyLocked(folder / kConfigurationIdsFileName,
                                    O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644, patience, &result);
        onCounter_ = fd_ >= 0;
    }
    busy_ = result == LockResult::busy;
}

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
