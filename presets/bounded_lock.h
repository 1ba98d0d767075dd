#pragma once
// Exclusive flocks waited for a bounded time. Files that processes share
// (the control folder, the preferences) are locked around each change, and a
// process that hangs or is stopped while it holds such a lock must not freeze
// every other one: after the patience the caller goes on without it.

#include <chrono>
#include <filesystem>

namespace ostinar {

enum class LockResult {
    taken,
    busy,     // another holder kept it past the patience
    refused,  // the file system grants no such lock here
};

// Tries flock(LOCK_EX) on fd until it is taken, refused or the patience is over.
LockResult lockExclusivelyWithin(int fd, std::chrono::milliseconds patience);

// Opens `path` with the open(2) `flags` (and `mode` where it creates) and waits
// at most `patience` for an exclusive flock on it: the descriptor, or -1 when
// either failed (result, when given, says which way). Unlock and close it with
// unlockAndClose().
int openExclusivelyLocked(const std::filesystem::path& path, int flags, unsigned mode,
                          std::chrono::milliseconds patience, LockResult* result = nullptr);
void unlockAndClose(int fd);

// The lock of a file that every save replaces by a rename: the file itself,
// opened for writing (made when missing, never through a link). A lock counts
// only while the name still leads to the file locked, so a holder that finds
// it replaced meanwhile locks the new one. -1 when none is had in time.
int lockFileByName(const std::filesystem::path& file, std::chrono::milliseconds patience);

// A locked descriptor, unlocked and closed when it goes.
class HeldLock {
public:
    explicit HeldLock(int fd) : fd_(fd) {}
    ~HeldLock() { unlockAndClose(fd_); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

}  // namespace ostinar
