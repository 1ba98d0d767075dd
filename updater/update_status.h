#pragma once

// A product entry's update status, as the status machine, the installer and
// the window share it.

#include <cstdint>
#include <string>

namespace Corvane::UpdateManager {

enum UpdateStatus : std::int32_t {
    kStatusUnknown = 0,
    kStatusUpToDate = 1,
    kStatusUpdateNeeded = 2,
    kStatusDownloadInProgress = 3,
    kStatusDownloadPaused = 4,
    kStatusDownloadError = 5,
    kStatusInstallerAvailable = 6,
    kStatusInstallerStart = 7,
    kStatusInstallInProgress = 8,
    kStatusInstallComplete = 9,
    kStatusOsNotSupported = 10,
    kStatusError = 11,
};

// The status's name, as log lines and diagnostics show it; "<error state
// unknown>" for a value outside the twelve.
std::string UpdateStatusToString(std::int32_t status);

}  // namespace Corvane::UpdateManager
