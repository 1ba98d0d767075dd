#include "presets/atomic_file.h"

#include "presets/file_result.h"
#include "presets/temporary_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace ostinar {

namespace {

void syncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);  // best effort: the rename is already visible either way
        ::close(fd);
    }
}

}  // namespace

AtomicOutputFile::~AtomicOutputFile() { discard(); }

int AtomicOutputFile::open(const std::filesystem::path& target) {
    discard();
    std::error_code error;
    if (target.filename().empty() || std::filesystem::is_directory(target, error)) return kFileCannotOpen;
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    for (int attempt = 0; attempt < 16 && file_ == nullptr; ++attempt) {
        temporary_ = folder / temporaryName(target.filename().string());
        file_ = std::fopen(temporary_.c_str(), "wbx");  // exclusive: never reuse someone else's file
        if (file_ == nullptr && errno != EEXIST) break;
    }
    if (file_ == nullptr) {
        temporary_.clear();
        return kFileCannotOpen;
    }
    target_ = target;
    failed_ = false;
    return kFileOk;
}

bool AtomicOutputFile::write(const void* data, std::size_t bytes) {
    if (file_ == nullptr) return false;
    if (bytes > 0 && std::fwrite(data, 1, bytes, file_) != bytes) failed_ = true;
    return !failed_;
}

bool AtomicOutputFile::flush() {
    if (file_ == nullptr) return false;
    if (std::fflush(file_) != 0) failed_ = true;
    return !failed_;
}

int AtomicOutputFile::commit() {
    if (file_ == nullptr) return kOutputFailed;
    bool ok = !failed_ && std::fflush(file_) == 0 && std::ferror(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    if (ok) ok = std::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        std::error_code error;
        std::filesystem::remove(temporary_, error);
        temporary_.clear();
        failed_ = true;
        return kOutputFailed;
    }
    temporary_.clear();
    std::filesystem::path folder = target_.parent_path();
    syncFolder(folder.empty() ? std::filesystem::path(".") : folder);
    return kFileOk;
}

void AtomicOutputFile::discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        std::error_code error;
        std::filesystem::remove(temporary_, error);
        temporary_.clear();
    }
}

int writeFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    AtomicOutputFile file;
    if (int result = file.open(target); result != kFileOk) return result;
    file.write(bytes.data(), bytes.size());
    return file.commit();
}

}  // namespace ostinar
