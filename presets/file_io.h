#pragma once

// The file layer of the preset library. Every file the library touches (name
// files, preset parameter files, bank files, the tree cache, the markers, the
// old MIDI template) goes through one short-lived CCPFileIO object: make it
// with createFileIO, open one file, use it, close it, delete the object.
//
// Relative paths start at the product's data folder and may be written with
// backslashes ("save\P0\B0\I0\Parametres"). A relative path that could leave
// the data folder (absolute, "..", control characters) is refused, and names
// that become a single path step (createFolder, renameChild) must be one safe
// step (see safe_path.h).
//
// Results are 0 on success (or a count where said) and a FileResult code
// otherwise (file_result.h).

#include "presets/file_result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ostinar {

class PresetStoreSettings;

// The callers' word buffers hold 511 bytes and the terminator.
inline constexpr std::size_t kWordBufferSize = 512;
// Each name buffer handed to the list operations holds this many bytes.
inline constexpr std::size_t kListNameSize = 256;
// The largest bank file read (imported, autoloaded); a larger one is refused
// unread. Other files of the library have smaller caps of their own.
inline constexpr std::uint64_t kMaxBankFileBytes = 256 * 1024 * 1024;

// The state of a file object.
inline constexpr int kFileStateOpen = 0;
inline constexpr int kFileStateClosed = 2;

class CCPFileIO {
public:
    explicit CCPFileIO(const PresetStoreSettings* settings) : settings_(settings) {}
    CCPFileIO(const CCPFileIO&) = delete;
    CCPFileIO& operator=(const CCPFileIO&) = delete;
    virtual ~CCPFileIO() = default;

    // Import and export dialogs: each opens the chosen file (for reading, or
    // for writing with the settings' extension). kFileOpFailed when cancelled
    // or not to be replaced, kFileCannotOpen when the file cannot be opened.
    // owner and description do not change the import dialog; name does not
    // change the export dialog.
    virtual int importChooser(void* owner, const char* patterns, const char* description) = 0;
    virtual int exportChooser(const char* name, const char* extension) = 0;

    // mode: 'w' writes (the old file is replaced when the object is closed),
    // anything else reads; 'b' is accepted and changes nothing here. 0 or
    // kFileCannotOpen.
    virtual int open(const char* relativePath, const char* mode) = 0;
    virtual int openAbsolute(const char* path, const char* mode) = 0;
    // 0; kOutputFailed when a written file could not be saved completely
    // (the old file is then left as it was); kCloseWithoutStream when nothing
    // is open.
    virtual int close() = 0;

    // size x count bytes. write: 0, kFileOpFailed without an output stream,
    // kOutputFailed once the stream has failed. read: count,
    // kNoInputOrBuffer without input, kEndOfInput when fewer bytes remained.
    virtual int write(const void* data, std::size_t size, std::size_t count) = 0;
    virtual int read(void* buffer, std::size_t size, std::size_t count) = 0;
    // True when the input is exhausted (or there is no input).
    virtual bool atEnd() = 0;

    virtual int deleteFile(const char* relativePath) = 0;
    virtual int createFolder(const char* relativeParent, const char* name) = 0;
    virtual int deleteFolder(const char* relativePath) = 0;
    // Never replaces an existing entry of the new name (kFileOpFailed).
    virtual int renameChild(const char* relativeParent, const char* oldName, const char* newName) = 0;
    // Entries stay where they are: the store keeps moved presets' folders.
    virtual int moveFile(const char* source, const char* destination) = 0;
    virtual int moveFolder(const char* source, const char* destination) = 0;

    // Consumes the rest of the current line, line end included; the buffer is
    // only checked, not written. kNoInputOrBuffer, kEndOfInput when nothing
    // was left to consume.
    virtual int skipLine(int bufferSize, char* buffer) = 0;
    // The next whole line's integer value (leading blanks, sign, digits; 0
    // when none). kFileOpFailed when not open or out is null, kEndOfInput for
    // an empty line or the end of the input. CR LF line ends are accepted.
    virtual int readLineAsInt(int* out) = 0;
    // The next word's value as a decimal number (0 when it is none; never NaN
    // or infinity). kEndOfInput, out unchanged, when no word was left; a last
    // word at the very end of the input is still converted.
    virtual int readFloat(float* out) = 0;
    // The next word: a run of bytes '!' (33) to 'z' (122); every other byte,
    // the zero byte included, separates words. A word longer than capacity-1
    // bytes is cut there and the rest of it consumed, so words keep pairing.
    // kFileOpFailed when not open, out is null or capacity is 0; kEndOfInput
    // when no word was left (out is then empty).
    virtual int readWord(char* out, std::size_t capacity) = 0;

    virtual int tell(int* out) = 0;
    virtual int seek(int position) = 0;
    virtual int state() const = 0;
    virtual void flush() = 0;

    // Entries directly in the folder, hidden ones included, in the order the
    // file system yields them. A symbolic link counts as a folder when it
    // points to a folder or to nothing that can be reached now (a folder kept
    // on a disk not mounted), else as a file. Names that are not one safe path
    // step (a separator or a control character in them) are left out: no
    // path of the library can address them, so nothing counts, takes or
    // deletes them. The list operations fill names[0] to
    // names[min(found, max) - 1] (each kListNameSize bytes, zero-terminated)
    // and return the number found, which may exceed max. kFileOpFailed when
    // the folder cannot be searched, kNoInputOrBuffer for null names.
    virtual int countFiles(const char* relativePath) = 0;
    virtual int countFolders(const char* relativePath) = 0;
    virtual int listFiles(const char* relativePath, int max, char** names) = 0;
    virtual int listFolders(const char* relativePath, int max, char** names) = 0;
    virtual int listAll(const char* relativePath, int max, char** names) = 0;

    // True when nothing is at the path (a link to nothing counts as
    // nothing): a file that cannot be opened because there is none, not one
    // the disk refuses. False whenever the file system cannot tell.
    virtual bool isAbsent(const char* relativePath) = 0;
    // True when the last step of the path is a symbolic link.
    virtual bool isLink(const char* relativePath) = 0;

    // The data folder's full path; kFileOpFailed (out empty) when the
    // platform gives no data folder.
    virtual int dataFolderPath(std::string& out) = 0;

    // readWord into a string, with the callers' usual 512-byte bound.
    int readWordText(std::string& out);

    const PresetStoreSettings* settings() const { return settings_; }

protected:
    const PresetStoreSettings* settings_;  // not owned
};

// A new file object for the settings, closed.
std::unique_ptr<CCPFileIO> createFileIO(const PresetStoreSettings* settings);

// A failing operation handed to the file layer, so that the paths taken when
// the disk refuses can be run anywhere (file permissions do not stop root).
// While a fault is set, each operation below whose relative path it accepts
// fails and leaves the disk alone. For createFolder and renameChild the path
// is the parent, the separator and the (old) name. Writing a file by a
// relative path is two steps: WriteFile makes its temporary (open fails with
// kFileCannotOpen), ReplaceFile puts the finished temporary in the file's
// place (close fails with kOutputFailed, the old file kept). Every step that
// changes the disk passes here first, so a fault may also end the process at
// any one of them.
enum class FileOperation { DeleteFile, DeleteFolder, CreateFolder, Rename, WriteFile, ReplaceFile };
using FileFault = std::function<bool(FileOperation operation, std::string_view relativePath)>;

class ScopedFileFault {
public:
    explicit ScopedFileFault(FileFault fault);
    ~ScopedFileFault();
    ScopedFileFault(const ScopedFileFault&) = delete;
    ScopedFileFault& operator=(const ScopedFileFault&) = delete;
};

// True when the fault set now refuses the operation.
bool fileFaultRefuses(FileOperation operation, std::string_view relativePath);

}  // namespace ostinar
