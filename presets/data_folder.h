#pragma once

// Where the product keeps its user data. The common application-data folder
// of this platform is the XDG data home: $XDG_DATA_HOME when it holds an
// absolute path, else ~/.local/share. The product's data folder is that
// folder's "Corvane/Ostinar".

#include <filesystem>
#include <string>

namespace ostinar {

inline constexpr const char* kMakerFolderName = "Corvane";
inline constexpr const char* kProductFolderName = "Ostinar";

// The XDG data home, or an empty path when neither XDG_DATA_HOME nor a home
// folder can be found (every file operation on it then fails).
std::filesystem::path commonAppDataFolder();

// <common application data>/Corvane/Ostinar; nothing is created.
std::filesystem::path dataFolder();

// <common application data>/Corvane/<productFolderName>, creating both
// folders when they are missing. registryKey is kept for the interface's sake:
// only old Windows systems located the folder through it.
std::filesystem::path findDataFolder(const std::string& productFolderName, const std::string& registryKey);

} // namespace ostinar
