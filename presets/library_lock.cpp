#include "presets/library_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>

namespace ostinar {

namespace {

constexpr std::size_t kMaxStampBytes = 64;

}  // namespace

bool LibraryLock::acquire(bool wait) {
    if (fd_ >= 0) return true;
    // Opened for each hold and closed after it, so a forked child never
    // shares a held lock with its parent.
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    int locked = 0;
    do {
        locked = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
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
