// Version note reader: whatever a binary holds, reading it neither fails
// nor reads outside it; a version is only found in an ELF file, and the
// reader of a file on disk answers what the reader of its bytes answers.

#include "platform/system/file_version.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

using ostinar::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = ostinar::fuzz::privateFolder() / "library.so";
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));

    const std::optional<ostinar::FileVersion> version = ostinar::fileVersionOfImage(bytes);
    check(!version || bytes.substr(0, 4) == std::string_view("\177ELF", 4));
    check(ostinar::fileVersion(file) == version);
    return 0;
}
