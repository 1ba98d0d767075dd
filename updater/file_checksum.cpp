#include "updater/file_checksum.h"

#include "platform/folders/regular_file.h"

#include <Poco/DigestEngine.h>
#include <Poco/MD5Engine.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace Corvane {

namespace {
constexpr std::size_t kBlockBytes = 8192;
}

std::string FileChecksum(const std::filesystem::path& path) {
    // Only a regular file has a digest: a named pipe would hold the reader
    // for good, a device give bytes without end.
    const ostinar::OpenedFile in = ostinar::openRegularFile(path, UINT64_MAX);
    if (!in.isOpen()) return {};
    Poco::MD5Engine md5;
    std::array<char, kBlockBytes> block;
    for (;;) {
        const ssize_t n = ::read(in.fd(), block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        // A read error (not the end of the file) leaves no trustworthy digest.
        if (n < 0) return {};
        if (n == 0) break;
        md5.update(block.data(), std::size_t(n));
    }
    return Poco::DigestEngine::digestToHex(md5.digest());
}

std::string BytesChecksum(std::string_view bytes) {
    Poco::MD5Engine md5;
    md5.update(bytes.data(), bytes.size());
    return Poco::DigestEngine::digestToHex(md5.digest());
}

}  // namespace Corvane
