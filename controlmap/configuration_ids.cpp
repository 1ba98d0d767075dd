#include "controlmap/configuration_ids.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <set>
#include <string>
#include <vector>
#include <system_error>

#include "controlmap/control_folder_lock.h"
#include "presets/temporary_names.h"

namespace ostinar {

namespace {

// Far longer than any count: a longer file holds none.
constexpr std::size_t kMaxCountBytes = 32;
constexpr std::string_view kReservationPrefix = ".configuration-id-";
constexpr std::string_view kTemporaryMark = ".tmp";

// The counter file. Locked on its own too, since older builds lock only it,
// unless the folder's lock is held on it already.
class CounterFile {
public:
    CounterFile(const ControlFolderLock& lock, const std::filesystem::path& path)
        : fd_(lock.lockedCounter()), owned_(fd_ < 0) {
        if (owned_)
            fd_ = openExclusivelyLocked(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644,
                                        kControlFolderPatienceMs);
    }
    ~CounterFile() {
        if (owned_) unlockAndClose(fd_);
    }
    CounterFile(const CounterFile&) = delete;
    CounterFile& operator=(const CounterFile&) = delete;

    // The count it holds; none when it holds none or cannot be opened.
    std::optional<int> count() const {
        if (fd_ < 0) return std::nullopt;
        char bytes[kMaxCountBytes + 1];
        const ssize_t n = ::pread(fd_, bytes, sizeof bytes, 0);
        if (n <= 0) return std::nullopt;
        return parseConfigurationIdCount(std::string_view(bytes, std::size_t(n)));
    }
    void write(int count) const {
        if (fd_ < 0) return;
        const std::string text = std::to_string(count) + "\n";
        // A count that does not reach the disk only costs the ids of
        // deleted configurations: the reservations keep the live ones apart.
        if (::pwrite(fd_, text.data(), text.size(), 0) == ssize_t(text.size()))
            (void)::ftruncate(fd_, off_t(text.size()));
    }

private:
    int fd_;
    bool owned_;
};

// The ids live processes (this one included) reserved.
std::set<int> liveReservations(const std::filesystem::path& folder) {
    std::set<int> ids;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::optional<int> id = reservedConfigurationId(name);
        if (id && !isAbandonedTemporary(name)) ids.insert(*id);
    }
    return ids;
}

bool reserve(const std::filesystem::path& folder, int id) {
    const std::filesystem::path path =
        folder / temporaryName(std::string(kReservationPrefix.substr(1)) + std::to_string(id));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    if (::close(fd) == 0) return true;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return false;
}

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

std::optional<int> reservedConfigurationId(std::string_view name) {
    if (!name.starts_with(kReservationPrefix) || !temporaryOwner(name)) return std::nullopt;
    name.remove_prefix(kReservationPrefix.size());
    const std::size_t mark = name.find(kTemporaryMark);
    if (mark == 0 || mark == std::string_view::npos || mark > 10) return std::nullopt;
    long long id = 0;
    for (const char c : name.substr(0, mark)) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + (c - '0');
    }
    return id > INT_MAX ? std::nullopt : std::optional<int>(int(id));
}

std::vector<int> takeConfigurationIds(const ControlFolderLock& lock, const std::filesystem::path& folder,
                                      std::size_t count, const std::function<bool(int)>& taken) {
    std::vector<int> ids;
    if (count == 0) return ids;
    const CounterFile counter(lock, folder / kConfigurationIdsFileName);
    // The ids of this batch count as reserved once they are.
    std::set<int> reserved = liveReservations(folder);
    const auto freeFrom = [&](int id) {
        while (id < INT_MAX && (taken(id) || reserved.count(id) != 0)) ++id;
        return id;
    };
    // At the end of the ids the count holds nothing any more: what the
    // folder holds still keeps the ids apart.
    int next = counter.count().value_or(0);
    bool wrapped = false;
    while (ids.size() < count) {
        int id = freeFrom(next);
        if (id == INT_MAX && !wrapped) {
            wrapped = true;
            id = freeFrom(0);
        }
        if (id == INT_MAX || !reserve(folder, id)) break;
        ids.push_back(id);
        reserved.insert(id);
        next = id + 1;
    }
    if (!ids.empty()) counter.write(ids.back() + 1);
    return ids;
}

void releaseConfigurationIds(const std::filesystem::path& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        const std::optional<long> owner = temporaryOwner(name);
        if (!reservedConfigurationId(name) || !owner || *owner != long(::getpid())) continue;
        std::error_code ignored;
        std::filesystem::remove(it->path(), ignored);
    }
}

}  // namespace ostinar
