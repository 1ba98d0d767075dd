#pragma once

// A program written into a folder only this user can enter, so the bytes
// that were checked are the bytes that run: nobody can swap the file between
// the check and the start. The folder goes with the copy.

#include <filesystem>
#include <string>
#include <string_view>

namespace Corvane::UpdateManager {

class PrivateCopy {
public:
    // Throws std::filesystem::filesystem_error when the copy cannot be made.
    PrivateCopy(std::string_view program, const std::filesystem::path& fileName);
    ~PrivateCopy();
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

}  // namespace Corvane::UpdateManager
