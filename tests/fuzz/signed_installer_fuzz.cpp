// Signed-file reader: bytes that no trusted key signed are never taken for a
// program, however they end; a file signed by the trusted key gives back
// exactly the program that was signed.

#include "platform/system/code_signature.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tools/installer-signing/installer_signing.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

using ostinar::fuzz::check;

namespace {

struct Trust {
    Trust() : keys(ostinar::signing::generateKeyPair()) {
        folder = ostinar::fuzz::privateFolder();
        std::ofstream(folder / "key.pem", std::ios::trunc) << keys.publicPem;
    }
    ostinar::signing::KeyPair keys;
    std::filesystem::path folder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Trust trust;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The key is made afresh for each run, so no stored input holds a
    // signature it made.
    check(!ostinar::verifiedProgram(bytes, trust.folder));
    const std::string signedBytes = ostinar::signing::signProgram(bytes, trust.keys.privatePem);
    check(ostinar::verifiedProgram(signedBytes, trust.folder) == bytes);
    std::string altered = signedBytes;
    altered[size % altered.size()] ^= 0x20;
    check(!ostinar::verifiedProgram(altered, trust.folder));
    return 0;
}
