#pragma once

// Files the updater writes where others may have put something first (the
// download folder, the working folder): each is written in full to a new
// file beside its name and then renamed there, so whatever stood at the name
// (a link included) is replaced, never written through, and a reader never
// sees half a file.

#include <filesystem>
#include <string_view>

namespace Corvane {

// False, with nothing at path changed, when the new file cannot be made,
// written or renamed.
bool ReplaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace Corvane
