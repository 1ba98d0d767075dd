/*
 * Polls a non-blocking flock with growing pauses until a deadline, because a blocking flock takes
 * no time limit. lockFileByName builds on this: it opens and locks the file, checks that the name
 * still leads to the descriptor, and starts over when it does not, with one deadline covering all
 * its rounds.
 */
#include "presets/bounded_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace ostinar {

namespace {

using Clock = std::chrono::steady_clock;

// Between two tries of a held lock: short at first, since most holds last
// milliseconds, then a few tries a second.
constexpr std::chrono::milliseconds kFirstRetryMs{1};
constexpr std::chrono::milliseconds kLongestRetryMs{50};

// Device and inode together identify a file, so equal pairs mean the name still leads to the
// locked one. lstat does not follow links, so a link put in the file's place counts as a different
// file.
bool leadsTo(const std::filesystem::path& file, int fd) {
    struct stat locked {};
    struct stat named {};
    return ::fstat(fd, &locked) == 0 && ::lstat(file.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
           locked.st_ino == named.st_ino;
}

}  // namespace

LockResult lockExclusivelyWithin(int fd, std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    std::chrono::milliseconds pause = kFirstRetryMs;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockResult::taken;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return LockResult::refused;
        const auto now = Clock::now();
        if (now >= deadline) return LockResult::busy;
        // The pauses run 1, 2, 4, 8, 16, 32 and then 50 ms; the last is cut to the time left, so
        // one more try falls at the deadline.
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, kLongestRetryMs);
    }
}

int openExclusivelyLocked(const std::filesystem::path& path, int flags, unsigned mode,
                          std::chrono::milliseconds patience, LockResult* result) {
    const int fd = ::open(path.c_str(), flags, mode);
    const LockResult locked = fd < 0 ? LockResult::refused : lockExclusivelyWithin(fd, patience);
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

int lockFileByName(const std::filesystem::path& file, std::chrono::milliseconds patience) {
    const auto deadline = Clock::now() + patience;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(deadline - Clock::now(), Clock::duration::zero()));
        // With no time left this still makes one try, since the lock loop tries before it looks at
        // the clock.
        const int fd = openExclusivelyLocked(file, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644, left);
        if (fd < 0) return -1;
        if (leadsTo(file, fd)) return fd;
        // Taken on a file a save replaced meanwhile: the new one is locked next.
        unlockAndClose(fd);
        if (Clock::now() >= deadline) return -1;
    }
}

}  // namespace ostinar
