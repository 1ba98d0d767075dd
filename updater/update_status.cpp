/*
 * Turns a status number into its display text through a table indexed by the enum value.
 */
#include "updater/update_status.h"

#include <array>

namespace Corvane::UpdateManager {

std::string UpdateStatusToString(std::int32_t status) {
    // The order must match UpdateStatus: value 2 selects "update needed". A new status needs its
    // text at the same position.
    static constexpr std::array<const char*, 12> kNames = {
        "unknown",
        "up-to-date",
        "update needed",
        "download in progress",
        "download paused",
        "download error",
        "installer available",
        "installer start",
        "install in progress",
        "install complete",
        "latest update doesn't support this OS",
        "error",
    };
    // -1 and 12 both get the fallback text.
    if (status < 0 || std::size_t(status) >= kNames.size()) return "<error state unknown>";
    return kNames[std::size_t(status)];
}

}  // namespace Corvane::UpdateManager
