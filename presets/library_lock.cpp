#include "presets/library_lock.h"

#include "presets/atomic_file.h"
#include "presets/file_result.h"

#include <juce_core/juce_core.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>

namespace ostinar {

namespace {

constexpr std::size_t kMaxStampBytes = 64;
// A link put back by someone else as often as it is replaced is given up on.
constexpr int kMaxOpenAttempts = 8;

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int LibraryLock::openLockFile() const {
    for (int attempt = 0; attempt < kMaxOpenAttempts; ++attempt) {
        // Opened for each hold and closed after it, so a forked child never
        // shares a held lock with its parent. The holder writes the stamp: a
        // link here is replaced by a file of our own, never written through.
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (fd < 0 && errno == ELOOP) {
            juce::Logger::writeToLog("The lock file " + juce::String(path_.string()) +
                                     " is a link: it is replaced by a file");
            if (writeFileAtomically(path_, {}) != kFileOk) return -1;
            continue;
        }
        if (fd < 0) return -1;
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            juce::Logger::writeToLog("The lock file " + juce::String(path_.string()) +
                                     " is not a regular file: it is left as it is");
            ::close(fd);
            return -1;
        }
        return fd;
    }
    return -1;
}

bool LibraryLock::acquire(bool wait) {
    if (fd_ >= 0) return true;
    for (int attempt = 0; attempt < kMaxOpenAttempts; ++attempt) {
        const int fd = openLockFile();
        if (fd < 0) return false;
        int locked = 0;
        do {
            locked = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            ::close(fd);
            return false;
        }
        // The lock holds only while the file locked is the one at the path:
        // another process that replaced a link meanwhile made a new one.
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::lstat(path_.c_str(), &named) == 0 && sameFile(held, named)) {
            fd_ = fd;
            return true;
        }
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
    return false;
}

bool LibraryLock::lock() { return acquire(true); }

bool LibraryLock::tryLock() { return acquire(false); }

void LibraryLock::unlock() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

std::string LibraryLock::stamp() const {
    if (fd_ < 0) return {};
    char bytes[kMaxStampBytes];
    const ssize_t n = ::pread(fd_, bytes, sizeof bytes, 0);
    return n > 0 ? std::string(bytes, std::size_t(n)) : std::string();
}

std::string LibraryLock::writeNewStamp() {
    if (fd_ < 0) return {};
    // The process, the time and a random number: no two holders, not even a
    // library's lock file deleted and made again, write the same token.
    static std::mt19937_64 random{std::random_device{}()};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string token =
        std::to_string(::getpid()) + "-" + std::to_string(now) + "-" + std::to_string(random());
    if (::pwrite(fd_, token.data(), token.size(), 0) != ssize_t(token.size())) return {};
    if (::ftruncate(fd_, off_t(token.size())) != 0) return {};
    return token;
}

}  // namespace ostinar
