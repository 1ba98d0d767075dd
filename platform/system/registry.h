#pragma once

// A read-only stand-in for the system registry that installers leave their
// folders in. Each root is one text file under the user's config folder,
//   $XDG_CONFIG_HOME/Corvane/registry/HKEY_LOCAL_MACHINE.reg
// (and HKEY_CURRENT_USER.reg, HKEY_CLASSES_ROOT.reg), written in the
// registry's own export shape:
//   ; a comment
//   [Software\Corvane\Ostinar]
//   "InstallDir"="/opt/corvane/ostinar"
//   @="the key's default value"
//   "Count"=dword:00000001
// A bracketed line opens a key (its path below the root); the lines after it
// are its values: a quoted name, or @ for the default value, then "=" and
// either a quoted string (\\ and \" inside it stand for \ and ") or a value
// of another type. Key paths and value names match without regard to the
// case of their letters; when a value appears twice, the later one holds.
// Lines of any other shape are skipped.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ostinar {

enum class RegistryRoot { CurrentUser, LocalMachine, ClassesRoot };

struct RegistryRootName {
    RegistryRoot root;
    std::string_view name;
};

// The roots in the order a key path is matched against them.
inline constexpr std::array<RegistryRootName, 3> kRegistryRoots = {{
    {RegistryRoot::CurrentUser, "HKEY_CURRENT_USER"},
    {RegistryRoot::LocalMachine, "HKEY_LOCAL_MACHINE"},
    {RegistryRoot::ClassesRoot, "HKEY_CLASSES_ROOT"},
}};

// The file that holds `root`; empty when there is no config folder.
std::filesystem::path registryFile(RegistryRoot root);

// The text of the string value `valueName` (empty: the default value) of the
// key `subkey` below `root`, up to its first zero; nothing when the file, the
// key or the value is missing or the value is not a string. A file larger
// than any registry this program reads is not read.
std::optional<std::string> registryString(RegistryRoot root, std::string_view subkey,
                                          std::string_view valueName);

// The same lookup in a file's text.
std::optional<std::string> registryStringIn(std::string_view fileText, std::string_view subkey,
                                            std::string_view valueName);

}  // namespace ostinar
