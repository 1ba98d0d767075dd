#pragma once
// The map files of the control folder as the repository reads them: each
// file's bytes with the stamp that tells whether it was replaced since, and
// the ids all of them hold.
//
// A new configuration's id must differ from every id a file of the folder
// holds, whoever wrote it; reading every file again for each new id costs a
// start with many maps seconds. So the ids are kept with each file's stamp,
// and a file is read again only when its stamp moved (every save of a map
// replaces its file by a rename, which gives it a new inode).

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace ostinar {

// What tells one version of a file from another without reading it.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    friend bool operator==(const FileStamp& a, const FileStamp& b);
};

enum class FolderFileRead { absent, read, unreadable };

// Reads a file of the folder whole: absent when there is none; unreadable
// (problem says why) when it is no regular file, is larger than any map
// could be or cannot be read; else its bytes, with the stamp it had while
// they were read (none when it changed meanwhile).
FolderFileRead readFolderFile(const std::filesystem::path& path, std::string& bytes,
                              std::optional<FileStamp>& stamp, std::string& problem);

// True for the names of the folder's map files ("<name>.xml").
bool isMapFileName(const std::string& fileName);

class MapFileIds {
public:
    // The id a file held at that stamp (none: unreadable or no id); a file
    // read without a steady stamp is read again next time.
    void remember(const std::string& fileName, const std::optional<FileStamp>& stamp, std::optional<int> id);
    // Every id >= 0 the map files of the folder hold now.
    std::set<int> idsIn(const std::filesystem::path& folder);
    void clear() { files_.clear(); }

private:
    struct Known {
        FileStamp stamp;
        std::optional<int> id;
    };
    std::map<std::string, Known> files_;
};

}  // namespace ostinar
