#pragma once

// Known folders by identifier, as this platform has them:
//   FOLDERID_ProgramData          the common application-data folder (XDG data home)
//   FOLDERID_Desktop, _Downloads  the XDG user folders (user-dirs.dirs)
//   FOLDERID_Profile              the home folder
//   FOLDERID_ProgramFiles*        the install prefix the build was configured with

#include <filesystem>
#include <optional>

namespace ostinar {

enum KnownFolderId {
    FOLDERID_Desktop,
    FOLDERID_ProgramData,
    FOLDERID_ProgramFilesX86,
    FOLDERID_ProgramFilesX64,
    FOLDERID_Downloads,
    FOLDERID_Profile,
};

// The folder's path, or nothing when this system gives none or the folder
// does not exist.
std::optional<std::filesystem::path> knownFolder(KnownFolderId id);

}  // namespace ostinar
