#pragma once
// The lock every process takes before it changes the control folder or hands
// out a configuration id: an exclusive flock on the folder itself, which the
// system drops when a process dies. Held, it makes a look at a file and the
// change made because of what was seen one step for every other process.
//
// Some file systems refuse an exclusive lock on a folder (an NFS mount
// without local locks locks only files opened for writing): there the id
// counter ".configuration-ids", opened for writing, is locked instead, which
// every process on such a folder falls back to alike. Where that is refused
// too, nothing keeps processes apart: the lock says so (refused()), and the
// caller goes on with its file-by-file checks but hands out no id.
//
// The wait is bounded: a process that hangs or is stopped while it holds the
// lock must not freeze another one's start or close. When the patience runs
// out the lock says so (busy()); the caller goes on without it as above, or
// leaves its change to a later hold.
//
// Not recursive: a second lock of one folder in one process waits for the
// first, so a holder passes its hold down instead of locking again.

#include <chrono>
#include <filesystem>

#include "presets/bounded_lock.h"

namespace ostinar {

// How long a lock of the control folder waits for another holder: far longer
// than any process holds it to read or write its maps.
inline constexpr std::chrono::milliseconds kControlFolderPatienceMs{3000};

class ControlFolderLock {
public:
    // Waits at most `patience` for the lock; held() says whether it was taken.
    explicit ControlFolderLock(const std::filesystem::path& folder,
                               std::chrono::milliseconds patience = kControlFolderPatienceMs);
    ~ControlFolderLock();
    ControlFolderLock(const ControlFolderLock&) = delete;
    ControlFolderLock& operator=(const ControlFolderLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Not held because another holder kept it past the patience.
    bool busy() const { return !held() && busy_; }
    // Not held because nothing in the folder can be locked.
    bool refused() const { return !held() && !busy_; }
    // The id counter's descriptor when the lock is held on it (the folder
    // itself refused), so its reader does not lock it a second time; else -1.
    int lockedCounter() const { return onCounter_ ? fd_ : -1; }

private:
    int fd_ = -1;
    bool busy_ = false;
    bool onCounter_ = false;
};

// Takes away the temporary files (the ".<name>.tmp<pid>-<n>" that an atomic
// save or an id reservation leaves) of processes that are gone. Run under
// the lock, before the folder is read.
void removeAbandonedTemporaries(const std::filesystem::path& folder);

}  // namespace ostinar
