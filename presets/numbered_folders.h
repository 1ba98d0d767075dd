#pragma once

// The numbered folders of one level of the library: the sub-banks B<s> of a
// bank folder or the presets I<p> of a sub-bank folder, each holding a name
// file. An entry's number is its position in its list and the name of its
// folder; these helpers keep the folders in step when positions change, and
// read back what the disk holds when a change could not be completed.

#include <functional>
#include <string>
#include <vector>

namespace ostinar {

class PresetStoreSettings;

struct NumberedFolders {
    const PresetStoreSettings* settings;
    std::string parent;    // the folder holding the numbered folders
    char prefix;           // 'B' or 'I'
    const char* nameFile;  // "NomBanque" or "NomInstrument"

    std::string folderName(int number) const;
    std::string folderPath(int number) const;
    std::string nameFilePath(int number) const;
};

// Renames folders so that the entry at position i lives in prefix<i>.
// numbers[i] is the folder number of the entry at position i; on success
// every numbers[i] is i. Each moved folder goes through its bare number
// first, so two entries can swap folders. A failed rename stops the work:
// the renames already done are undone (as far as the disk lets them) and the
// failure returned, numbers unchanged.
int renumberFolders(const NumberedFolders& level, std::vector<int>& numbers);

// The entries on disk: every folder prefix<n> whose name file can be read,
// by ascending n, with the name file's first word.
struct FolderEntry {
    int number;
    std::string name;
};
std::vector<FolderEntry> readNumberedFolders(const NumberedFolders& level);

// The first words of the name files of prefix0, prefix1, ... in a row, up
// to the first that cannot be read: what discovery finds, each file opened
// once.
std::vector<std::string> readNamesInARow(const NumberedFolders& level);

// How many of prefix0, prefix1, ... in a row hold a readable name file.
int countNumberedFolders(const NumberedFolders& level);

// The first word of a name file into name. 0, or kFileCannotOpen.
int readNameFile(const PresetStoreSettings* settings, const std::string& path, std::string& name);
// A name file holding name as the single word it reads back as, no
// terminator. 0, kFileCannotOpen or the failed write's or close's code.
int writeNameFile(const PresetStoreSettings* settings, const std::string& path, const std::string& name);
// A name file as a rename or a bank import leaves it: text as it stands and
// one zero byte. 0, kFileCannotOpen or the failed write's or close's code.
int writeTerminatedNameFile(const PresetStoreSettings* settings, const std::string& path,
                            const std::string& text);

// True when path (relative to the data folder) is a folder that can be
// searched.
bool folderExists(const PresetStoreSettings* settings, const std::string& path);

// What goes into a new entry's folder besides its name file, written into
// the hidden folder it is built in (the argument, relative to the data
// folder) before that folder is published. 0 or the failure.
using EntryContents = std::function<int(const std::string& folder)>;

// A new entry's folder parent\folderName with its name file holding name,
// when emptyFile is given that file empty, and what contents writes. The
// folder is built under a hidden name and published by one rename, so no
// scan and no process started after a crash meets half an entry; on a
// failure nothing of it is left. A folder of that name whose name file can
// be read is somebody's entry and is refused (kFileOpFailed); one without
// (left by an older build) is written into in place, and on a failure only
// its name file is removed again, so it counts as no entry.
int writeEntryFolder(const PresetStoreSettings* settings, const std::string& parent,
                     const std::string& folderName, const char* nameFile, const std::string& name,
                     const char* emptyFile, const EntryContents& contents = {});

// Takes the entry parent\folderName out of the library with one rename to a
// hidden name, then deletes it. 0 once it is out (what the disk refuses to
// delete of it is left hidden for the next change to take away), or the
// refused rename's code with the entry untouched.
int withdrawFolder(const PresetStoreSettings* settings, const std::string& parent,
                   const std::string& folderName);

}  // namespace ostinar
