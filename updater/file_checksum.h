#pragma once

// The MD5 digest of a file, as 32 lower-case hexadecimal digits; empty when
// the file does not exist or cannot be read. Safe on any thread.

#include <filesystem>
#include <string>
#include <string_view>

namespace Corvane {

std::string FileChecksum(const std::filesystem::path& path);

// The same digest of bytes in memory.
std::string BytesChecksum(std::string_view bytes);

}  // namespace Corvane
