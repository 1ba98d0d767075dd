#pragma once

// Where the version scanner looks: a known folder at the head of a rule's
// path, the version stamped into a file, and a string value of the
// registry stand-in that names a folder.

#include <filesystem>
#include <string>

namespace Corvane::UpdateManager {

// `text` with a leading "<pf86>", "<pf64>", "<data>" or "<user>" replaced by
// the program-files, common application-data or profile folder; unchanged
// for any other text, or when that folder does not exist here.
std::string ExpandPathPlaceholders(const std::string& text);

// True with the file's version as "major.minor.build.revision".
bool ReadFileVersion(const std::filesystem::path& path, std::string& version);

// True with the text of the string value `valueName` of the key `keyPath`,
// which begins with its root ("HKEY_LOCAL_MACHINE\Software\...", the
// root's letters in any case); `text` is left alone otherwise.
bool ReadRegistryString(const std::string& keyPath, const std::string& valueName, std::string& text);

}  // namespace Corvane::UpdateManager
