// Confirm file reader: whatever a confirm file holds, it is read without
// failing; its size is the "size" member when that is a 64-bit number and 0
// otherwise, and an installer is available only when that size is its own.

#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_folder.h"
#include "updater/installer.h"
#include "updater/json_values.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

using ostinar::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path made = ostinar::fuzz::privateFolder();
        std::ofstream(made / "Installer.exe", std::ios::trunc) << std::string(5000, 'i');
        return made;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(folder / "Installer.exe.confirm", std::ios::binary | std::ios::trunc) << text;

    std::int64_t expected = 0;
    try {
        boost::property_tree::ptree tree;
        std::string error;
        if (Corvane::UpdateManager::ReadJsonText(text, tree, error))
            expected = tree.get_optional<std::int64_t>("size").value_or(0);
    } catch (const boost::property_tree::ptree_error&) {}
    check(Corvane::UpdateManager::ReadConfirmFile(folder / "Installer.exe.confirm").size == expected);

    Corvane::UpdateManager::Installer installer;
    installer.Init("http://h/Installer.exe", folder / "Installer.exe", Corvane::UpdateManager::kStatusError,
                   "1.0", "1.2");
    const bool available = installer.GetStatus() == Corvane::UpdateManager::kStatusInstallerAvailable;
    check(available == (expected == 5000));
    // Without a partial download beside it, nothing is resumed.
    check(available || installer.GetStatus() == Corvane::UpdateManager::kStatusUpdateNeeded);
    check(installer.ResumeOffset() == 0);
    return 0;
}
