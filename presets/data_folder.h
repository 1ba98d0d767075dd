#pragma once

// Where the product keeps its user data: the common application-data
// folder's "Corvane/Ostinar".

#include "platform/folders/common_app_data.h"

#include <filesystem>
#include <string>

namespace ostinar {

inline constexpr const char* kProductFolderName = "Ostinar";

// <common application data>/Corvane/Ostinar; nothing is created.
std::filesystem::path dataFolder();

// <common application data>/Corvane/<productFolderName>, creating both
// folders when they are missing. registryKey is kept for the interface's sake:
// only old Windows systems located the folder through it.
std::filesystem::path findDataFolder(const std::string& productFolderName, const std::string& registryKey);

}  // namespace ostinar
