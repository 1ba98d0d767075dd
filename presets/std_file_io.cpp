#include "presets/std_file_io.h"

#include "presets/data_folder.h"
#include "platform/folders/regular_file.h"
#include "presets/file_dialogs.h"
#include "presets/library_paths.h"
#include "presets/library_word.h"
#include "presets/number_text.h"
#include "presets/preset_store_settings.h"
#include "presets/safe_path.h"

#include <juce_core/juce_core.h>
#include <sys/types.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <system_error>

namespace ostinar {

namespace {

// Files are untrusted: a line or a word is never kept beyond these sizes,
// whatever the file holds; the excess is consumed and dropped.
constexpr std::size_t kMaxLineBytes = 64 * 1024;
constexpr std::size_t kMaxNumberWordBytes = 4096;
constexpr std::size_t kInputBufferBytes = 4096;

bool modeWrites(const char* mode) { return std::strchr(mode, 'w') != nullptr; }

// The most bytes read of each kind of file: one over its cap is damaged, and
// refused rather than read through (a sparse file of terabytes reads as
// zeros for minutes). Any other file read is a bank file, imported or
// autoloaded.
constexpr std::uint64_t kMaxNameFileBytes = 64 * 1024;
constexpr std::uint64_t kMaxParameterFileBytes = 1024 * 1024;
constexpr std::uint64_t kMaxTreeCacheBytes = 64 * 1024 * 1024;

std::string_view leafName(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::uint64_t readCapFor(std::string_view name, const PresetStoreSettings* settings) {
    if (name == kBankNameFileName || name == kSubBankNameFileName || name == kPresetNameFileName)
        return kMaxNameFileBytes;
    if (name == kPresetParameterFileName) return kMaxParameterFileBytes;
    if (settings == nullptr) return kMaxBankFileBytes;
    if (name == leafName(settings->cacheFileName())) return kMaxTreeCacheBytes;
    if (name == leafName(settings->midiTemplatePath())) return kMaxParameterFileBytes;
    return kMaxBankFileBytes;
}

std::string fileExtensionOf(const PresetStoreSettings* settings) {
    return settings != nullptr ? settings->getFileExtension() : std::string();
}

}  // namespace

std::unique_ptr<CCPFileIO> createFileIO(const PresetStoreSettings* settings) {
    return std::make_unique<CStdFileIO>(settings);
}

namespace {

std::mutex& faultLock() {
    static std::mutex lock;
    return lock;
}

FileFault& currentFault() {
    static FileFault fault;  // under faultLock
    return fault;
}

std::string childPath(const char* parent, const char* name) {
    return std::string(parent != nullptr ? parent : "") + "\\" + (name != nullptr ? name : "");
}

}  // namespace

ScopedFileFault::ScopedFileFault(FileFault fault) {
    std::lock_guard<std::mutex> guard(faultLock());
    currentFault() = std::move(fault);
}

ScopedFileFault::~ScopedFileFault() {
    std::lock_guard<std::mutex> guard(faultLock());
    currentFault() = nullptr;
}

bool fileFaultRefuses(FileOperation operation, std::string_view relativePath) {
    std::lock_guard<std::mutex> guard(faultLock());
    return currentFault() && currentFault()(operation, relativePath);
}

CStdFileIO::CStdFileIO(const PresetStoreSettings* settings)
    : CCPFileIO(settings), dataFolder_(dataFolder()) {}

CStdFileIO::~CStdFileIO() { releaseStreams(true, nullptr); }

void CStdFileIO::releaseStreams(bool commitOutput, int* result) {
    wordEndedLine_ = false;
    if (output_.isOpen()) {
        if (commitOutput && fileFaultRefuses(FileOperation::ReplaceFile, writingPath_)) {
            output_.discard();
            commitOutput = false;
            if (result != nullptr) *result = kOutputFailed;
        }
        int saved = commitOutput ? output_.commit() : (output_.discard(), kFileOk);
        if (result != nullptr && saved != kFileOk) *result = kOutputFailed;
    }
    if (input_ != nullptr) {
        std::fclose(input_);
        input_ = nullptr;
    }
}

// --- dialogs ---------------------------------------------------------------

int CStdFileIO::importChooser(void* /*owner*/, const char* patterns, const char* /*description*/) {
    FileDialogHost* host = fileDialogHost();
    if (host == nullptr) return kFileOpFailed;
    std::string shown = importChooserPatterns(patterns != nullptr ? patterns : fileExtensionOf(settings_));
    std::optional<std::string> chosen =
        host->chooseFileToOpen(kImportChooserTitle, dialogStartFolder(), shown);
    if (!chosen) return kFileOpFailed;
    return openAbsolute(chosen->c_str(), "r");
}

int CStdFileIO::exportChooser(const char* /*name*/, const char* extension) {
    FileDialogHost* host = fileDialogHost();
    if (host == nullptr) return kFileOpFailed;
    std::string forced = extension != nullptr ? extension : fileExtensionOf(settings_);
    std::optional<std::string> chosen =
        host->chooseFileToSave(kExportChooserTitle, dialogStartFolder(), fileExtensionOf(settings_));
    if (!chosen) return kFileOpFailed;
    std::filesystem::path target = exportFilePath(*chosen, forced);
    std::error_code error;
    if (std::filesystem::exists(target, error)) {
        std::string title = target.filename().string() + kReplaceTitleSuffix;
        if (!host->askQuestion(title, kReplaceMessage, kReplaceButton, kCancelButton)) return kFileOpFailed;
    }
    return openAbsolute(target.c_str(), "wb");
}

// --- opening and closing ---------------------------------------------------

int CStdFileIO::open(const char* relativePath, const char* mode) {
    if (relativePath == nullptr || mode == nullptr || dataFolder_.empty()) return kFileCannotOpen;
    std::optional<std::filesystem::path> path = resolveInside(dataFolder_, relativePath);
    if (!path) return kFileCannotOpen;
    if (modeWrites(mode)) {
        releaseStreams(true, nullptr);
        if (fileFaultRefuses(FileOperation::WriteFile, relativePath)) return kFileCannotOpen;
    }
    const int opened = openAbsolute(path->c_str(), mode);
    if (opened == kFileOk && writing_) writingPath_ = relativePath;
    return opened;
}

int CStdFileIO::openAbsolute(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr || path[0] == '\0') return kFileCannotOpen;
    // One stream per object: whatever was still open is closed first.
    releaseStreams(true, nullptr);
    state_ = kFileStateClosed;
    std::filesystem::path native = toNativeSeparators(path);
    writing_ = modeWrites(mode);
    writingPath_.clear();
    if (writing_) {
        if (output_.open(native) != kFileOk) return kFileCannotOpen;
    } else {
        const std::uint64_t cap = readCapFor(native.filename().string(), settings_);
        OpenedFile file = openRegularFile(native, cap);
        if (!file.isOpen()) {
            if (file.refusal() != FileRefusal::Missing && file.refusal() != FileRefusal::Folder)
                juce::Logger::writeToLog("Cannot read " + juce::String(native.string()) + ": it " +
                                         describeRefusal(file.refusal(), cap));
            return kFileCannotOpen;
        }
        input_ = ::fdopen(file.fd(), "rb");
        if (input_ == nullptr) return kFileCannotOpen;
        file.release();
        std::setvbuf(input_, nullptr, _IOFBF, kInputBufferBytes);
    }
    state_ = kFileStateOpen;
    return kFileOk;
}

int CStdFileIO::close() {
    if (!output_.isOpen() && input_ == nullptr) return kCloseWithoutStream;
    int result = kFileOk;
    releaseStreams(true, &result);
    state_ = kFileStateClosed;
    return result;
}

// --- bytes -----------------------------------------------------------------

int CStdFileIO::write(const void* data, std::size_t size, std::size_t count) {
    if (!output_.isOpen() || state_ != kFileStateOpen) return kFileOpFailed;
    if (size != 0 && count > SIZE_MAX / size) return kFileOpFailed;
    std::size_t bytes = size * count;
    if (bytes > 0 && data == nullptr) return kNoInputOrBuffer;
    return output_.write(data, bytes) ? kFileOk : kOutputFailed;
}

int CStdFileIO::read(void* buffer, std::size_t size, std::size_t count) {
    if (!hasInput()) return kNoInputOrBuffer;
    if (count > std::size_t(INT_MAX) || (size != 0 && count > SIZE_MAX / size)) return kFileOpFailed;
    std::size_t bytes = size * count;
    if (bytes > 0 && buffer == nullptr) return kNoInputOrBuffer;
    wordEndedLine_ = false;
    if (std::fread(buffer, 1, bytes, input_) != bytes) return kEndOfInput;
    return int(count);
}

bool CStdFileIO::atEnd() {
    if (!hasInput()) return true;
    int c = std::getc(input_);
    if (c == EOF) return true;
    std::ungetc(c, input_);
    return false;
}

void CStdFileIO::flush() {
    if (output_.isOpen()) output_.flush();
}

int CStdFileIO::tell(int* out) {
    if (!hasInput() || out == nullptr) return kFileOpFailed;
    off_t position = ::ftello(input_);
    if (position < 0 || position > INT_MAX) return kFileOpFailed;
    *out = int(position);
    return kFileOk;
}

int CStdFileIO::seek(int position) {
    if (!hasInput() || position < 0) return kFileOpFailed;
    wordEndedLine_ = false;
    return ::fseeko(input_, off_t(position), SEEK_SET) == 0 ? kFileOk : kFileOpFailed;
}

// --- words, lines and numbers ----------------------------------------------

bool CStdFileIO::nextWord(std::string& out, std::size_t limit) {
    out.clear();
    wordEndedLine_ = false;
    int c;
    while ((c = std::getc(input_)) != EOF && !isWordByte(static_cast<unsigned char>(c))) {}
    if (c == EOF) return false;
    do {
        if (out.size() < limit) out.push_back(char(c));
    } while ((c = std::getc(input_)) != EOF && isWordByte(static_cast<unsigned char>(c)));
    wordEndedLine_ = c == '\n';
    return true;
}

bool CStdFileIO::nextLine(std::string& out) {
    out.clear();
    wordEndedLine_ = false;
    int c = std::getc(input_);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::getc(input_)) {
        if (out.size() < kMaxLineBytes) out.push_back(char(c));
    }
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return true;
}

int CStdFileIO::readWord(char* out, std::size_t capacity) {
    if (!hasInput() || out == nullptr || capacity == 0) return kFileOpFailed;
    std::string word;
    bool found = nextWord(word, capacity - 1);
    std::memcpy(out, word.data(), word.size());
    out[word.size()] = '\0';
    return found ? kFileOk : kEndOfInput;
}

int CStdFileIO::readFloat(float* out) {
    if (!hasInput() || out == nullptr) return kFileOpFailed;
    std::string word;
    if (!nextWord(word, kMaxNumberWordBytes)) return kEndOfInput;
    float value = 0.0f;
    if (!parseDecimalFloat(word, value)) value = 0.0f;
    *out = value;
    return kFileOk;
}

int CStdFileIO::readLineAsInt(int* out) {
    if (!hasInput() || out == nullptr) return kFileOpFailed;
    std::string line;
    if (!nextLine(line) || line.empty()) return kEndOfInput;
    int value = 0;
    if (!parseLeadingInt(line, value)) value = 0;
    *out = value;
    return kFileOk;
}

int CStdFileIO::skipLine(int /*bufferSize*/, char* buffer) {
    if (!hasInput() || buffer == nullptr) return kNoInputOrBuffer;
    if (wordEndedLine_) {
        // A word alone on its line ("#") took the line end with it; the
        // next line is not part of the line being skipped.
        wordEndedLine_ = false;
        lastLine_.clear();
        return kFileOk;
    }
    return nextLine(lastLine_) ? kFileOk : kEndOfInput;
}

// --- files and folders -----------------------------------------------------

int CStdFileIO::deleteFile(const char* relativePath) {
    if (relativePath == nullptr || relativePath[0] == '\0' || dataFolder_.empty()) return kFileOpFailed;
    if (fileFaultRefuses(FileOperation::DeleteFile, relativePath)) return kFileOpFailed;
    std::optional<std::filesystem::path> path = resolveInside(dataFolder_, relativePath);
    if (!path) return kFileOpFailed;
    std::error_code error;
    std::filesystem::remove(*path, error);
    bool gone = !std::filesystem::exists(std::filesystem::symlink_status(*path, error));
    return gone ? kFileOk : kFileOpFailed;
}

int CStdFileIO::createFolder(const char* relativeParent, const char* name) {
    if (relativeParent == nullptr || name == nullptr || !isSafePathComponent(name) || dataFolder_.empty())
        return kFileOpFailed;
    if (fileFaultRefuses(FileOperation::CreateFolder, childPath(relativeParent, name))) return kFileOpFailed;
    std::optional<std::filesystem::path> parent = resolveInside(dataFolder_, relativeParent);
    if (!parent) return kFileOpFailed;
    std::filesystem::path folder = *parent / name;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error) ? kFileOk : kFileOpFailed;
}

int CStdFileIO::deleteFolder(const char* relativePath) {
    // An empty path would be the data folder itself, which nothing deletes.
    if (relativePath == nullptr || dataFolder_.empty()) return kFileOpFailed;
    if (fileFaultRefuses(FileOperation::DeleteFolder, relativePath)) return kFileOpFailed;
    std::optional<std::filesystem::path> path = resolveInside(dataFolder_, relativePath);
    if (!path || *path == dataFolder_) return kFileOpFailed;
    std::error_code error;
    std::filesystem::remove_all(*path, error);
    bool gone = !std::filesystem::exists(std::filesystem::symlink_status(*path, error));
    return gone ? kFileOk : kFileOpFailed;
}

int CStdFileIO::renameChild(const char* relativeParent, const char* oldName, const char* newName) {
    if (relativeParent == nullptr || oldName == nullptr || newName == nullptr ||
        !isSafePathComponent(oldName) || !isSafePathComponent(newName) || dataFolder_.empty())
        return kFileOpFailed;
    if (fileFaultRefuses(FileOperation::Rename, childPath(relativeParent, oldName))) return kFileOpFailed;
    std::optional<std::filesystem::path> parent = resolveInside(dataFolder_, relativeParent);
    if (!parent) return kFileOpFailed;
    std::filesystem::path from = *parent / oldName;
    std::filesystem::path to = *parent / newName;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(from, error))) return kFileOpFailed;
    if (from == to) return kFileOk;
    // Renumbering renames through free names only; an entry already holding
    // the new name is somebody's data and is never overwritten.
    if (std::filesystem::exists(std::filesystem::symlink_status(to, error))) return kFileOpFailed;
    std::filesystem::rename(from, to, error);
    return error ? kFileOpFailed : kFileOk;
}

int CStdFileIO::moveFile(const char* /*source*/, const char* /*destination*/) { return kFileOk; }

int CStdFileIO::moveFolder(const char* /*source*/, const char* /*destination*/) { return kFileOk; }

int CStdFileIO::listEntries(const char* relativePath, EntryKind kind, int max, char** names) {
    if (relativePath == nullptr || dataFolder_.empty()) return kFileOpFailed;
    std::optional<std::filesystem::path> folder = resolveInside(dataFolder_, relativePath);
    if (!folder) return kFileOpFailed;
    std::error_code error;
    std::filesystem::directory_iterator it(*folder, error);
    if (error) return kFileOpFailed;
    int found = 0;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) return kFileOpFailed;
        // A link to a folder is an entry of the library like the folder (a
        // bank kept on another disk), and so is one whose target cannot be
        // reached now: no other entry takes its number and no pass deletes
        // it as a file. A delete removes the link itself, never its target.
        bool isFolder = false;
        std::error_code kindError;
        if (it->is_symlink(kindError)) {
            const std::filesystem::file_type target = std::filesystem::status(it->path(), kindError).type();
            isFolder = target == std::filesystem::file_type::directory ||
                       target == std::filesystem::file_type::not_found;
        } else {
            isFolder = it->is_directory(kindError);
        }
        if ((kind == EntryKind::File && isFolder) || (kind == EntryKind::Folder && !isFolder)) continue;
        // A name no relative path can address as one step is nobody's entry and is left out: one
        // with a backslash in it would be taken apart where it is joined to its folder ("\" beside
        // the banks would address the root itself, and a delete of it would take the whole
        // library).
        const std::string name = it->path().filename().string();
        if (!isSafePathComponent(name)) continue;
        if (names != nullptr && found < max) {
            std::size_t length = std::min(name.size(), kListNameSize - 1);
            std::memcpy(names[found], name.data(), length);
            names[found][length] = '\0';
        }
        if (found < INT_MAX) ++found;
    }
    return error ? kFileOpFailed : found;
}

int CStdFileIO::countFiles(const char* relativePath) {
    return listEntries(relativePath, EntryKind::File, 0, nullptr);
}

int CStdFileIO::countFolders(const char* relativePath) {
    return listEntries(relativePath, EntryKind::Folder, 0, nullptr);
}

int CStdFileIO::listFiles(const char* relativePath, int max, char** names) {
    return names == nullptr ? kNoInputOrBuffer : listEntries(relativePath, EntryKind::File, max, names);
}

int CStdFileIO::listFolders(const char* relativePath, int max, char** names) {
    return names == nullptr ? kNoInputOrBuffer : listEntries(relativePath, EntryKind::Folder, max, names);
}

int CStdFileIO::listAll(const char* relativePath, int max, char** names) {
    return names == nullptr ? kNoInputOrBuffer : listEntries(relativePath, EntryKind::Any, max, names);
}

bool CStdFileIO::isAbsent(const char* relativePath) {
    if (relativePath == nullptr || dataFolder_.empty()) return false;
    std::optional<std::filesystem::path> path = resolveInside(dataFolder_, relativePath);
    if (!path) return false;
    // A missing folder on the way (or a file where one should be) is
    // "not found" too; a refusal of the look itself leaves the type unknown.
    std::error_code error;
    return std::filesystem::status(*path, error).type() == std::filesystem::file_type::not_found;
}

bool CStdFileIO::isLink(const char* relativePath) {
    if (relativePath == nullptr || dataFolder_.empty()) return false;
    std::optional<std::filesystem::path> path = resolveInside(dataFolder_, relativePath);
    if (!path) return false;
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(*path, error));
}

int CStdFileIO::dataFolderPath(std::string& out) {
    out = dataFolder_.string();
    return dataFolder_.empty() ? kFileOpFailed : kFileOk;
}

}  // namespace ostinar
