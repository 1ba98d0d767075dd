#pragma once

// Signed programs: a program's bytes, then an Ed25519 signature of those
// bytes, then the mark "OSTSIG01". A signature counts only when one of the
// public keys (PEM files) of the trust folder verifies it; that folder is
// fixed when the program is built, so neither a download folder nor a
// server can add keys to it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostinar {

inline constexpr std::string_view kSignatureMark = "OSTSIG01";
inline constexpr std::size_t kSignatureBytes = 64;

// The program inside `signedBytes` when a trusted key verifies its
// signature; nothing for an unsigned file, a wrong signature or an empty
// trust folder.
std::optional<std::string> verifiedProgram(std::string_view signedBytes,
                                           const std::filesystem::path& trustFolder);

// The trust folder this build was given, or the one a test set.
std::filesystem::path trustedKeysFolder();
void setTrustedKeysFolderForTesting(std::optional<std::filesystem::path> folder);

}  // namespace ostinar
