/*
 * Reads map files whole and gathers the ids they hold, parsing a file only when its stamp differs
 * from the one kept for its name. readFolderFile pairs a file's bytes with a stamp, and idsIn uses
 * it for every map file that files_ cannot answer for. remember lets a caller that already knows a
 * file's id spare idsIn that read.
 */
#include "controlmap/control_folder_files.h"

#include <sys/stat.h>

#include <string_view>
#include <system_error>
#include <utility>

#include "controlmap/control_map.h"
#include "controlmap/xml_file.h"
#include "platform/folders/regular_file.h"

namespace ostinar {

namespace {

constexpr std::string_view kMapFileExtension = ".xml";

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

FileStamp stampOf(const struct stat& status) {
    return {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

std::optional<FileStamp> stampOf(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return stampOf(status);
}

}  // namespace

bool operator==(const FileStamp& a, const FileStamp& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           sameTime(a.modified, b.modified) && sameTime(a.changed, b.changed);
}

FolderFileRead readFolderFile(const std::filesystem::path& path, std::string& bytes,
                              std::optional<FileStamp>& stamp, std::string& problem) {
    bytes.clear();
    const std::optional<FileStamp> before = stampOf(path);
    FileBytes read = readRegularFile(path, kMaxXmlFileBytes);
    if (!read.bytes) {
        // A link that leads nowhere is still the user's entry.
        struct stat entry {};
        if (read.refusal == FileRefusal::Missing && ::lstat(path.c_str(), &entry) != 0)
            return FolderFileRead::absent;
        problem = read.refusal == FileRefusal::TooLarge
                      ? "it is larger than 4 MB"
                      : "it " + describeRefusal(read.refusal, kMaxXmlFileBytes);
        return FolderFileRead::unreadable;
    }
    bytes = std::move(*read.bytes);
    const std::optional<FileStamp> after = stampOf(path);
    // Equal stamps before and after tie the bytes to one version. If a rename swaps the file in
    // between, the inodes differ and no stamp is given, so an id is never kept under the wrong
    // version.
    stamp = before && after && *before == *after ? before : std::nullopt;
    return FolderFileRead::read;
}

bool isMapFileName(const std::string& fileName) {
    // Strictly longer, so "a.xml" counts but a bare ".xml" does not.
    return fileName.size() > kMapFileExtension.size() && fileName.ends_with(kMapFileExtension);
}

void MapFileIds::remember(const std::string& fileName, const std::optional<FileStamp>& stamp,
                          std::optional<int> id) {
    // Without a stamp the old entry goes too, so idsIn finds nothing to match and reads the file.
    if (stamp)
        files_[fileName] = {*stamp, id};
    else
        files_.erase(fileName);
}

std::set<int> MapFileIds::idsIn(const std::filesystem::path& folder) {
    std::set<int> ids;
    // Built afresh on each call, so files deleted or renamed since drop out of the cache.
    std::map<std::string, Known> now;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!isMapFileName(name)) continue;
        struct stat status {};
        // stat follows links: a link to a regular file counts, while a folder named "a.xml" is
        // passed over.
        if (::stat(it->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        const auto known = files_.find(name);
        std::optional<int> id;
        if (known != files_.end() && known->second.stamp == stampOf(status)) {
            id = known->second.id;
            now.insert(*known);
        } else {
            std::string bytes, problem;
            std::optional<FileStamp> stamp;
            // An unreadable file adds no id and is not kept, so the next call tries it again.
            if (readFolderFile(it->path(), bytes, stamp, problem) != FolderFileRead::read) continue;
            ControlMap map(-1, {});
            if (map.readControlMapBytes(bytes, problem) && map.getId() >= 0) id = map.getId();
            // A file without a usable id is kept as well, which spares parsing it again until its
            // stamp moves.
            if (stamp) now[name] = {*stamp, id};
        }
        if (id) ids.insert(*id);
    }
    files_ = std::move(now);
    return ids;
}

}  // namespace ostinar
