/*
 * Tries to lock the folder itself, then the id counter, and holds the one descriptor that got the
 * lock until destruction.
 */
#include "controlmap/control_folder_lock.h"

#include <fcntl.h>

#include <system_error>

#include "controlmap/configuration_ids.h"
#include "presets/temporary_names.h"

namespace ostinar {

ControlFolderLock::ControlFolderLock(const std::filesystem::path& folder,
                                     std::chrono::milliseconds patience) {
    LockResult result = LockResult::refused;
    fd_ = openExclusivelyLocked(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0, patience, &result);
    // Only a refusal leads on to the counter. After busy, another process holds the folder, and
    // locking a different file would let both go on at once.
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
        // Separate from the iterator's error, so a file that cannot be removed does not end the
        // walk.
        std::error_code ignored;
        if (it->is_regular_file(ignored)) std::filesystem::remove(it->path(), ignored);
    }
}

}  // namespace ostinar
