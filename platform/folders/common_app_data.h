#pragma once

// The common application-data folder of this platform, the user's config
// folder and home folder. The common application-data folder is the XDG data home:
// $XDG_DATA_HOME when it holds an absolute path, else ~/.local/share. Every
// product of the maker keeps its data under its "Corvane" folder.

#include <filesystem>

namespace ostinar {

inline constexpr const char* kMakerFolderName = "Corvane";

// $HOME when it is absolute, else the account's home from the password
// database; empty when neither gives one.
std::filesystem::path homeFolder();

// The XDG data home, or an empty path when neither XDG_DATA_HOME nor a home
// folder can be found (every file operation on it then fails).
std::filesystem::path commonAppDataFolder();

// The XDG config home: $XDG_CONFIG_HOME when it holds an absolute path, else
// ~/.config; empty when neither gives one.
std::filesystem::path configHomeFolder();

}  // namespace ostinar
