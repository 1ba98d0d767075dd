#pragma once

// Where Plugshell finds its data files ("log.conf", the hosted plug-in
// library): one ordered list of folders, built once per process from the
// folder of the Plugshell library file and from the maker's folder in the
// common application-data folder.
//
//   1  B                 the folder of the Plugshell library file
//   2  B/resources/
//   3  B/../resources/
//   4  P                 <ProgramData>/Corvane/<library file stem>/
//   5  P/resources/
//
// The process's current folder is not searched: whatever a host happens to
// run in must not decide which code or configuration Plugshell loads.

#include <mutex>
#include <string>
#include <vector>

#include "log/singleton.h"

namespace ostinar::Corvane {

class Resources : public CSingleton<Resources> {
public:
    // Builds the folder list; false (and the list left empty) when the
    // common application-data folder or the library path is unknown.
    bool Init();
    // The first folder in which `name` opens as a regular file; `path` is
    // left unchanged when none does. Builds the list first when needed.
    bool FindFile(const std::string& name, std::string& path);
    std::vector<std::string> Folders();

private:
    bool InitLocked();

    std::mutex mMutex;
    std::vector<std::string> mFolders;
};

inline constexpr const char* PathSeparator() { return "/"; }
// The text before the last separator, trailing separators dropped first.
std::string GetParentFolder(const std::string& path);
// The text after the last separator.
std::string GetFileName(const std::string& path);
// The name without what follows its last "." when that "." lies after the
// last separator.
std::string RemoveExtension(const std::string& name);
// True when `path` opens for reading as a regular file.
bool OpensForReading(const std::string& path);

}  // namespace ostinar::Corvane
