#pragma once

// Saving without a window in which the old file is gone and the new one is
// not complete: the bytes go to a temporary file in the target's folder,
// which is flushed to the disk and then renamed over the target. Until the
// rename the old file stays intact; a failure anywhere leaves it untouched
// and is reported.

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace ostinar {

class AtomicOutputFile {
public:
    AtomicOutputFile() = default;
    AtomicOutputFile(const AtomicOutputFile&) = delete;
    AtomicOutputFile& operator=(const AtomicOutputFile&) = delete;
    ~AtomicOutputFile();  // an uncommitted file is discarded

    // Starts a new temporary file for target. kFileOk, or kFileCannotOpen when
    // the folder is missing or not writable, or target is a folder.
    int open(const std::filesystem::path& target);
    bool isOpen() const { return file_ != nullptr; }

    // False once any write or flush has failed; the failure is sticky.
    bool write(const void* data, std::size_t bytes);
    bool flush();
    bool failed() const { return failed_; }

    // Flushes, syncs and renames over the target. kFileOk, or kOutputFailed
    // (the temporary file is removed and the target left as it was).
    int commit();
    void discard();

private:
    std::FILE* file_ = nullptr;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    bool failed_ = false;
};

// The whole content at once: kFileOk, kFileCannotOpen or kOutputFailed.
int writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace ostinar
