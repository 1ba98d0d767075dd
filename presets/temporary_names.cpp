#include "presets/temporary_names.h"

#include "presets/library_paths.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace ostinar {

namespace {

// Only the start of a long name: the whole name plus the suffix would pass
// the file system's limit for a name close to it.
constexpr std::size_t kTemporaryNameStem = 64;
constexpr std::string_view kTemporaryMark = ".tmp";

std::atomic<unsigned> temporarySerial{0};

// Digits only, at least one; the value when it fits a long.
std::optional<long> digitsValue(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "<pid>-<serial>" at the end of name.
std::optional<long> ownerAtEnd(std::string_view tail) {
    const std::size_t dash = tail.find('-');
    if (dash == std::string_view::npos || !digitsValue(tail.substr(dash + 1))) return std::nullopt;
    return digitsValue(tail.substr(0, dash));
}

}  // namespace

std::string temporaryName(std::string_view stem) {
    return "." + std::string(stem.substr(0, kTemporaryNameStem)) + std::string(kTemporaryMark) +
           std::to_string(::getpid()) + "-" + std::to_string(temporarySerial.fetch_add(1));
}

std::optional<long> temporaryOwner(std::string_view name) {
    if (name.size() < 2 || name.front() != '.') return std::nullopt;
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    return ownerAtEnd(name.substr(mark + kTemporaryMark.size()));
}

std::optional<long> importFolderOwner(std::string_view name) {
    const std::string_view prefix = kImportFolderPrefix;
    if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
    return ownerAtEnd(name.substr(prefix.size()));
}

bool processIsGone(long pid) {
    if (pid <= 0) return false;
    if (pid == long(::getpid())) return false;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

bool isAbandonedTemporary(std::string_view name) {
    const std::optional<long> owner = temporaryOwner(name);
    return owner && processIsGone(*owner);
}

}  // namespace ostinar
