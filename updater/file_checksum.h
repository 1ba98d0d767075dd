#pragma once

// The MD5 digest of a file, as 32 lower-case hexadecimal digits; empty when
// the file does not exist or cannot be read. Safe on any thread.

#include <filesystem>
#include <string>

namespace Corvane {

std::string FileChecksum(const std::filesystem::path& path);

}  // namespace Corvane
