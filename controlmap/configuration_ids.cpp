#include "controlmap/configuration_ids.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

namespace ostinar {

namespace {

// Far longer than any count: a longer file holds none.
constexpr std::size_t kMaxCountBytes = 32;

class LockedFile {
public:
    explicit LockedFile(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644)) {
        if (fd_ < 0) return;
        int locked = 0;
        do {
            locked = ::flock(fd_, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~LockedFile() {
        if (fd_ < 0) return;
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool held() const { return fd_ >= 0; }
    std::string read() const {
        char bytes[kMaxCountBytes + 1];
        const ssize_t n = ::pread(fd_, bytes, sizeof bytes, 0);
        return n > 0 ? std::string(bytes, std::size_t(n)) : std::string();
    }
    bool write(const std::string& text) const {
        return ::pwrite(fd_, text.data(), text.size(), 0) == ssize_t(text.size()) &&
               ::ftruncate(fd_, off_t(text.size())) == 0;
    }

private:
    int fd_;
};

}  // namespace

std::optional<int> parseConfigurationIdCount(std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (text.empty() || text.size() > kMaxCountBytes) return std::nullopt;
    long long count = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        count = count * 10 + (c - '0');
        if (count > INT_MAX) return std::nullopt;
    }
    return int(count);
}

std::optional<int> takeConfigurationId(const std::filesystem::path& folder,
                                       const std::function<bool(int)>& taken) {
    const LockedFile file(folder / kConfigurationIdsFileName);
    if (!file.held()) return std::nullopt;
    int id = parseConfigurationIdCount(file.read()).value_or(0);
    while (id < INT_MAX && taken(id)) ++id;
    if (id == INT_MAX || !file.write(std::to_string(id + 1) + "\n")) return std::nullopt;
    return id;
}

}  // namespace ostinar
