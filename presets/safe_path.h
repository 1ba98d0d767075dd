#pragma once

// Paths inside the data folder. The library writes its relative paths with
// backslashes ("save\P0\NomPreset"); the file layer turns them into native
// paths here, and refuses any path that could leave the folder it is
// relative to: an absolute path, a ".." or "." step, or a control character.
// Names that become one path step (a folder created from a name, the two
// names of a rename) must be a single safe step.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostinar {

// Backslashes become '/'.
std::string toNativeSeparators(std::string_view path);

// True for a non-empty name that is one path step: no separator ('/' or
// '\'), not "." or "..", no control character (bytes 0 to 31 and 127).
bool isSafePathComponent(std::string_view name);

// base joined with the relative path, or nothing when the relative path is
// unsafe. An empty relative path gives base itself.
std::optional<std::filesystem::path> resolveInside(const std::filesystem::path& base,
                                                   std::string_view relative);

}  // namespace ostinar
