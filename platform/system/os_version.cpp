#include "platform/system/os_version.h"

#include <sys/utsname.h>

#include <cctype>
#include <mutex>

namespace ostinar {

namespace {

std::mutex overrideMutex;
std::optional<OsVersion> overrideVersion;

// Reads one number of at most 16 bits at `text`, moving past it.
bool readPart(const char*& text, std::uint16_t& part) {
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    std::uint32_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(*text))) {
        value = value * 10 + std::uint32_t(*text - '0');
        if (value > 0xFFFF) return false;
        ++text;
    }
    part = std::uint16_t(value);
    return true;
}

}  // namespace

std::optional<OsVersion> parseKernelRelease(const char* release) {
    OsVersion version;
    if (release == nullptr || !readPart(release, version.major)) return std::nullopt;
    for (std::uint16_t* part : {&version.minor, &version.servicePack}) {
        if (*release != '.') break;
        const char* next = release + 1;
        if (!readPart(next, *part)) break;
        release = next;
    }
    return version;
}

OsVersion runningOsVersion() {
    {
        std::lock_guard<std::mutex> lock(overrideMutex);
        if (overrideVersion) return *overrideVersion;
    }
    utsname names{};
    if (uname(&names) != 0) return {};
    return parseKernelRelease(names.release).value_or(OsVersion{});
}

void setOsVersionForTesting(std::optional<OsVersion> version) {
    std::lock_guard<std::mutex> lock(overrideMutex);
    overrideVersion = version;
}

}  // namespace ostinar
