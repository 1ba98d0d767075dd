#pragma once

// The two paths the log engine's users need from the system: the file of the
// module that holds the running code (for a plug-in, its own library, not the
// host program) and a known folder. Both return whole paths, never cut ones,
// report failures as described below and never throw.

#include "platform/folders/known_folders.h"

#include <string>

namespace ostinar {

// The full path of the module that contains this function. When the lookup
// fails, "GetModuleHandle returned <code>" goes to standard error and the
// program's own file is given instead (empty when that fails too).
std::string GetDyLibFullPath();

// True with the folder's path written into `path`; false with `path`
// unchanged when the system has no such folder.
bool GetKnownFolderPath(KnownFolderId folder, std::string& path);

}  // namespace ostinar
