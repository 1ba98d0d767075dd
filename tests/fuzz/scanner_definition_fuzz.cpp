// Scanner definition reader: whatever a definition file holds, loading it
// does not fail; it counts as loaded exactly when it is JSON, and every
// product then reads "not_installed", "unknown" or a four-part version. The
// rules find a stamped file, a file without a version and a registry value
// of the run's own folders.

#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tests/support/elf_image.h"
#include "updater/json_values.h"
#include "updater/scanner_definitions.h"

#include <boost/property_tree/json_parser.hpp>
#include <stdlib.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

using ostinar::fuzz::check;

namespace {

void write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The run's own folder is also its data, home and config folder, so
// "<data>/a.so" and "<user>/a.so" name the stamped file, and the registry
// value names the folder.
std::filesystem::path setUp() {
    const std::filesystem::path folder = ostinar::fuzz::privateFolder();
    for (const char* variable : {"XDG_DATA_HOME", "HOME", "XDG_CONFIG_HOME"})
        ::setenv(variable, folder.c_str(), 1);
    using ostinar::test::elfImage;
    write(folder / "a.so", elfImage({.noteSegments = {{ostinar::test::versionNote(1, 2, 3, 4)}}}));
    write(folder / "b.so", elfImage({}));
    write(folder / "Corvane/registry/HKEY_LOCAL_MACHINE.reg",
          "[Software\\Corvane\\Ostinar]\n\"InstallDir\"=\"" + folder.string() + "\"\n");
    return folder;
}

bool isVersionWord(const std::string& version) {
    if (version == "not_installed" || version == "unknown") return true;
    int dots = 0;
    for (char c : version) {
        if (c == '.')
            ++dots;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return dots == 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = setUp();
    const std::string text(reinterpret_cast<const char*>(data), size);
    write(folder / "scanner.json", text);

    boost::property_tree::ptree tree;
    std::string error;
    const bool json = Corvane::UpdateManager::ReadJsonText(text, tree, error);
    const Corvane::UpdateManager::ScannerDefinitions definitions(folder / "scanner.json");
    check(definitions.IsLoaded() == json);
    for (const char* sku : {"ostinar", "", "a"}) {
        const auto [key, version] = definitions.FindLocalVersion(sku);
        check(key.sku == sku && key.type == "soft");
        check(isVersionWord(version));
        check(json || version == "not_installed");
    }
    return 0;
}
