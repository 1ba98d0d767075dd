#pragma once

// The running system's version as (major, minor, service pack), the way an
// installer's supported-system window names it. On this platform it is the
// kernel release ("6.1.0-13-amd64" reads 6.1.0). Tests put a version of
// their own in its place.

#include <cstdint>
#include <optional>

namespace ostinar {

struct OsVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t servicePack = 0;

    auto operator<=>(const OsVersion&) const = default;
};

// The version of the system this program runs on, or the one a test set.
OsVersion runningOsVersion();

// Reads a kernel release text: up to three leading numbers separated by
// dots, the first number required; whatever follows them is ignored.
std::optional<OsVersion> parseKernelRelease(const char* release);

// Makes runningOsVersion answer `version` until it is given nothing.
void setOsVersionForTesting(std::optional<OsVersion> version);

}  // namespace ostinar
