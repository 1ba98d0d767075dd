#include "updater/file_checksum.h"

#include <Poco/DigestEngine.h>
#include <Poco/DigestStream.h>
#include <Poco/MD5Engine.h>

#include <array>
#include <fstream>

namespace Corvane {

namespace {
constexpr std::size_t kBlockBytes = 8192;
}

std::string FileChecksum(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    Poco::MD5Engine md5;
    Poco::DigestOutputStream digest(md5);
    std::array<char, kBlockBytes> block;
    for (;;) {
        in.read(block.data(), std::streamsize(block.size()));
        const std::streamsize n = in.gcount();
        if (n > 0) digest.write(block.data(), n);
        if (n <= 0 || !in || !digest) break;
    }
    // A read error (not the end of the file) leaves no trustworthy digest.
    if (in.bad() || !digest) return {};
    digest.flush();
    return Poco::DigestEngine::digestToHex(md5.digest());
}

std::string BytesChecksum(std::string_view bytes) {
    Poco::MD5Engine md5;
    md5.update(bytes.data(), bytes.size());
    return Poco::DigestEngine::digestToHex(md5.digest());
}

}  // namespace Corvane
