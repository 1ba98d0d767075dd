#pragma once

// The lock by which processes take turns at changing one library: an
// advisory lock (flock) on a file of the data folder, so a process that dies
// holding it leaves nothing locked. The file also carries the change stamp,
// a token that every holder which changed the library writes afresh; a
// process that finds another token than the one it last saw knows that its
// tree may be stale.
//
// Waiting for the lock can take as long as another process's change: it is
// never taken on the audio thread.

#include <filesystem>
#include <string>

namespace ostinar {

class LibraryLock {
public:
    explicit LibraryLock(std::filesystem::path file) : path_(std::move(file)) {}
    ~LibraryLock() { unlock(); }
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

    // Waits until this object holds the lock. False when the lock file
    // cannot be opened (no data folder): the caller then goes on unguarded.
    bool lock();
    // As lock, but gives up at once when another holder has it.
    bool tryLock();
    void unlock();
    bool held() const { return fd_ >= 0; }

    // The stamp the last changing holder left; empty for none. Only while held.
    std::string stamp() const;
    // Writes a new stamp no holder has written before and returns it.
    std::string writeNewStamp();

    const std::filesystem::path& path() const { return path_; }

private:
    bool acquire(bool wait);
    // The lock file opened for reading and writing, made when missing; -1
    // when it cannot be opened or is no regular file.
    int openLockFile() const;

    std::filesystem::path path_;
    int fd_ = -1;
};

}  // namespace ostinar
