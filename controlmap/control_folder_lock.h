#pragma once
// The lock every process takes before it changes the control folder or hands
// out a configuration id: an exclusive flock on the folder itself, which the
// system drops when a process dies. Held, it makes a look at a file and the
// change made because of what was seen one step for every other process.
//
// Not recursive: a second lock of one folder in one process waits for the
// first, so a holder passes its hold down instead of locking again.

#include <filesystem>

namespace ostinar {

class ControlFolderLock {
public:
    // Waits for the lock; held() says whether it was taken.
    explicit ControlFolderLock(const std::filesystem::path& folder);
    ~ControlFolderLock();
    ControlFolderLock(const ControlFolderLock&) = delete;
    ControlFolderLock& operator=(const ControlFolderLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Opens `path` with the open(2) `flags` (and `mode` where it creates) and waits
// for an exclusive flock on it: the descriptor, or -1 when either failed.
// Unlock and close it with unlockAndClose().
int openExclusivelyLocked(const std::filesystem::path& path, int flags, unsigned mode = 0);
void unlockAndClose(int fd);

// Takes away the temporary files (the ".<name>.tmp<pid>-<n>" that an atomic
// save or an id reservation leaves) of processes that are gone. Run under
// the lock, before the folder is read.
void removeAbandonedTemporaries(const std::filesystem::path& folder);

}  // namespace ostinar
