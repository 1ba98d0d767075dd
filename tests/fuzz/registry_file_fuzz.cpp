// Registry stand-in reader: whatever a registry file holds, reading it does
// not fail; the file read from disk answers what its text answers, and a
// key and value written after it are always read back, so no line of it can
// swallow the lines that follow.

#include "platform/system/registry.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_folder.h"

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

using ostinar::RegistryRoot;
using ostinar::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = [] {
        const std::filesystem::path config = ostinar::fuzz::privateFolder();
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        std::filesystem::create_directories(ostinar::registryFile(RegistryRoot::CurrentUser).parent_path());
        return ostinar::registryFile(RegistryRoot::CurrentUser);
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

    const auto found = ostinar::registryStringIn(text, "Software\\Corvane\\Ostinar", "InstallDir");
    check(ostinar::registryString(RegistryRoot::CurrentUser, "Software\\Corvane\\Ostinar", "InstallDir") ==
          found);
    check(!found || found->find('\0') == std::string::npos);

    const std::string appended = text + "\n[Fuzz\\Key]\n\"Name\"=\"a \\\"b\\\" \\\\c\"\n";
    check(ostinar::registryStringIn(appended, "fuzz\\key", "NAME") == std::string("a \"b\" \\c"));
    return 0;
}
