#include "controlmap/control_folder_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

#include "controlmap/control_map.h"
#include "controlmap/xml_file.h"

namespace ostinar {

namespace {

constexpr std::string_view kMapFileExtension = ".xml";

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

FileStamp stampOf(const struct stat& status) {
    return {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

}  // namespace

bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           sameTime(a.modified, b.modified) && sameTime(a.changed, b.changed);
}

namespace {

FolderFileRead readOpenedFile(int fd, std::string& bytes, FileStamp& stamp, std::string& problem) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        problem = "it cannot be opened";
        return FolderFileRead::unreadable;
    }
    if (!S_ISREG(status.st_mode)) {
        problem = "it is no regular file";
        return FolderFileRead::unreadable;
    }
    if (status.st_size > static_cast<off_t>(kMaxXmlFileBytes)) {
        problem = "it is larger than 4 MB";
        return FolderFileRead::unreadable;
    }
    stamp = stampOf(status);
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    // One byte more than the stamp's size tells a file that grew meanwhile.
    char extra = 0;
    for (;;) {
        char* into = got < bytes.size() ? bytes.data() + got : &extra;
        const std::size_t room = got < bytes.size() ? bytes.size() - got : 1;
        const ssize_t n = ::read(fd, into, room);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (n > 0 && got >= bytes.size())) {
            problem = n < 0 ? "it cannot be read" : "it changed while it was read";
            return FolderFileRead::unreadable;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return FolderFileRead::read;
}

}  // namespace

FolderFileRead readFolderFile(const std::filesystem::path& path, std::string& bytes, FileStamp& stamp,
                              std::string& problem) {
    bytes.clear();
    // Not blocking: a pipe or device under a map's name must not hang the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // A link that leads nowhere is still the user's entry.
        struct stat entry {};
        if (errno == ENOENT && ::lstat(path.c_str(), &entry) != 0) return FolderFileRead::absent;
        problem = "it cannot be opened";
        return FolderFileRead::unreadable;
    }
    const FolderFileRead read = readOpenedFile(fd, bytes, stamp, problem);
    ::close(fd);
    return read;
}

bool isMapFileName(const std::string& fileName) {
    return fileName.size() > kMapFileExtension.size() && fileName.ends_with(kMapFileExtension);
}

void MapFileIds::remember(const std::string& fileName, const FileStamp& stamp, std::optional<int> id) {
    files_[fileName] = {stamp, id};
}

std::set<int> MapFileIds::idsIn(const std::filesystem::path& folder) {
    std::set<int> ids;
    std::map<std::string, Known> now;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!isMapFileName(name)) continue;
        struct stat status {};
        if (::stat(it->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        const auto known = files_.find(name);
        if (known != files_.end() && known->second.stamp == stampOf(status)) {
            now.insert(*known);
        } else {
            std::string bytes, problem;
            FileStamp stamp;
            std::optional<int> id;
            if (readFolderFile(it->path(), bytes, stamp, problem) != FolderFileRead::read) continue;
            ControlMap map(-1, {});
            if (map.readControlMapBytes(bytes, problem) && map.getId() >= 0) id = map.getId();
            now[name] = {stamp, id};
        }
        if (const std::optional<int> id = now[name].id) ids.insert(*id);
    }
    files_ = std::move(now);
    return ids;
}

}  // namespace ostinar
