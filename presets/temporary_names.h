#pragma once

// The names of the hidden entries a change of the library works in before it
// publishes them: a file being saved (".Parametres.tmp<pid>-<n>"), a folder
// being built or being deleted. Each carries the process that made it, so
// whoever finds one after that process died knows it is nobody's work any
// more and takes it away.

#include <optional>
#include <string>
#include <string_view>

namespace ostinar {

// "." + the start of stem + ".tmp" + this process + "-" + a serial that no
// other call of this process hands out.
std::string temporaryName(std::string_view stem);

// The process that made a temporary of that form; nothing for any other name
// (".import-<pid>-<n>" folders of a bank import included).
std::optional<long> temporaryOwner(std::string_view name);
// The process that built a bank import's hidden folder ".import-<pid>-<n>".
std::optional<long> importFolderOwner(std::string_view name);

// True when no process of that number runs any more (this one runs).
bool processIsGone(long pid);

// A temporary file of the form above whose process is gone: nobody's work,
// to be taken away by whoever finds it.
bool isAbandonedTemporary(std::string_view name);

}  // namespace ostinar
