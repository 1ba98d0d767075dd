#pragma once

// The file layer on the standard library: std::filesystem for folders and
// listings, a buffered C stream for reading, and an atomic temporary-file
// save for writing (a written file replaces the old one only when it is
// closed complete). The dialogs go through the process's FileDialogHost;
// with none installed (no window system) they answer "cancelled".

#include "presets/atomic_file.h"
#include "presets/file_io.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace ostinar {

class CStdFileIO final : public CCPFileIO {
public:
    explicit CStdFileIO(const PresetStoreSettings* settings);
    ~CStdFileIO() override;

    int importChooser(void* owner, const char* patterns, const char* description) override;
    int exportChooser(const char* name, const char* extension) override;
    int open(const char* relativePath, const char* mode) override;
    int openAbsolute(const char* path, const char* mode) override;
    int close() override;
    int write(const void* data, std::size_t size, std::size_t count) override;
    int read(void* buffer, std::size_t size, std::size_t count) override;
    bool atEnd() override;
    int deleteFile(const char* relativePath) override;
    int createFolder(const char* relativeParent, const char* name) override;
    int deleteFolder(const char* relativePath) override;
    int renameChild(const char* relativeParent, const char* oldName, const char* newName) override;
    int moveFile(const char* source, const char* destination) override;
    int moveFolder(const char* source, const char* destination) override;
    int skipLine(int bufferSize, char* buffer) override;
    int readLineAsInt(int* out) override;
    int readFloat(float* out) override;
    int readWord(char* out, std::size_t capacity) override;
    int tell(int* out) override;
    int seek(int position) override;
    int state() const override { return state_; }
    void flush() override;
    int countFiles(const char* relativePath) override;
    int countFolders(const char* relativePath) override;
    int listFiles(const char* relativePath, int max, char** names) override;
    int listFolders(const char* relativePath, int max, char** names) override;
    int listAll(const char* relativePath, int max, char** names) override;
    bool isAbsent(const char* relativePath) override;
    bool isLink(const char* relativePath) override;
    int dataFolderPath(std::string& out) override;

    // The text of the line last consumed by skipLine (without its line end).
    const std::string& lastSkippedLine() const { return lastLine_; }
    bool lastOpenWasForWriting() const { return writing_; }

private:
    enum class EntryKind { File, Folder, Any };

    bool hasInput() const { return state_ == kFileStateOpen && input_ != nullptr; }
    void releaseStreams(bool commitOutput, int* result);
    // Reads the next word into out, keeping at most limit bytes of it; false
    // when the input ended before a word began.
    bool nextWord(std::string& out, std::size_t limit);
    // Reads up to the next line feed (consumed, not stored) or the end;
    // false when nothing was left. A CR before the line feed is dropped.
    bool nextLine(std::string& out);
    int listEntries(const char* relativePath, EntryKind kind, int max, char** names);

    std::filesystem::path dataFolder_;
    AtomicOutputFile output_;
    std::string writingPath_;  // the relative path being written, for the file fault
    std::FILE* input_ = nullptr;
    bool writing_ = false;
    int state_ = kFileStateClosed;
    std::string lastLine_;
    // The last word was ended by a line feed: its line is already consumed.
    bool wordEndedLine_ = false;
};

}  // namespace ostinar
