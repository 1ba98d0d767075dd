// The registry stand-in: string values of keys in one file per root under
// the config folder, read the way the registry answers them.

#include "platform/system/registry.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <optional>

namespace ostinar {
namespace {

// Checks string lookups in registry text, both straight from a string with registryStringIn and
// through a root's file with registryString. The fixture points XDG_CONFIG_HOME into the temporary
// folder, and registryFile builds its paths below that, so a test writes a root's file and then
// looks values up in it. An absent result stands for a missing key, value or file, for a value
// that isn't a string, and for a file that isn't read.
class RegistryTest : public test::TempFolderTest {
protected:
    // The base class is built first, so temp_ is already set when this initialiser uses it.
    test::ScopedEnv config_{"XDG_CONFIG_HOME", (temp_ / "config").c_str()};
};

struct LookupCase {
    std::string name;
    std::string text;
    std::string subkey;
    std::string value;
    // No value means that nothing was found; an empty string is a value that exists and is empty.
    std::optional<std::string> expected;
};

TEST_F(RegistryTest, StringValuesAreFoundByKeyAndName) {
    const std::string ostinar = "[Software\\Corvane\\Ostinar]\n\"InstallDir\"=\"/opt/corvane\"\n";
    // Keys and names match in any letter case, but a key has to match whole. The last entry for a
    // name wins even if it isn't a string, so a later hex value hides an earlier "/a". A backslash
    // is an escape only before a quote or another backslash. The text with a zero in it is built
    // with a length of 18, up to its closing quote, because a plain literal would end at the zero.
    const std::vector<LookupCase> cases = {
        {"plain", ostinar, "Software\\Corvane\\Ostinar", "InstallDir", "/opt/corvane"},
        {"key and name in other cases", ostinar, "SOFTWARE\\corvane\\OSTINAR", "installdir", "/opt/corvane"},
        {"missing value", ostinar, "Software\\Corvane\\Ostinar", "Path", std::nullopt},
        {"missing key", ostinar, "Software\\Corvane", "InstallDir", std::nullopt},
        {"a key is not its parent", ostinar, "Software\\Corvane\\Ostinar\\Sub", "InstallDir", std::nullopt},
        {"the default value", "[K]\n@=\"/d\"\n\"Other\"=\"/o\"\n", "K", "", "/d"},
        {"no default value", "[K]\n\"Other\"=\"/o\"\n", "K", "", std::nullopt},
        {"escaped quote and backslash", "[K]\n\"V\"=\"a\\\\b \\\"c\\\"\"\n", "K", "V", "a\\b \"c\""},
        {"other backslashes kept", "[K]\n\"V\"=\"C:\\Program Files\"\n", "K", "V", "C:\\Program Files"},
        {"a value of another type", "[K]\n\"V\"=dword:00000001\n", "K", "V", std::nullopt},
        {"the later of two values", "[K]\n\"V\"=\"/a\"\n[K]\n\"V\"=\"/b\"\n", "K", "V", "/b"},
        {"a later value of another type", "[K]\n\"V\"=\"/a\"\n\"V\"=hex:01,02\n", "K", "V", std::nullopt},
        {"the same name under another key", "[A]\n\"V\"=\"/a\"\n[B]\n\"V\"=\"/b\"\n", "A", "V", "/a"},
        {"blanks, comments and CRLF", "; made by hand\r\n  [K]  \r\n# note\r\n \"V\" = \"/c\" \r\n", "K", "V",
         "/c"},
        {"taken up to its first zero", std::string("[K]\n\"V\"=\"/z\0rest\"\n", 18), "K", "V", "/z"},
        {"empty string", "[K]\n\"V\"=\"\"\n", "K", "V", ""},
        {"unclosed value", "[K]\n\"V\"=\"/open\n", "K", "V", std::nullopt},
        {"text after the value", "[K]\n\"V\"=\"/a\" junk\n", "K", "V", std::nullopt},
        {"no equals sign", "[K]\n\"V\" \"/a\"\n", "K", "V", std::nullopt},
        {"unclosed key line", "[K\n\"V\"=\"/a\"\n", "K", "V", std::nullopt},
        {"value before any key", "\"V\"=\"/a\"\n[K]\n", "K", "V", std::nullopt},
        {"last line without newline", "[K]\n\"V\"=\"/a\"", "K", "V", "/a"},
        {"empty file", "", "K", "V", std::nullopt},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registryStringIn(c.text, c.subkey, c.value), c.expected);
        // The same file is rewritten for each case, so a lookup that held on to an earlier case's
        // text would fail here.
        test::writeBytes(registryFile(RegistryRoot::LocalMachine), c.text);
        EXPECT_EQ(registryString(RegistryRoot::LocalMachine, c.subkey, c.value), c.expected);
    }
}

TEST_F(RegistryTest, EachRootHasItsOwnFileUnderTheConfigFolder) {
    const std::filesystem::path folder = temp_ / "config" / "Corvane" / "registry";
    EXPECT_EQ(registryFile(RegistryRoot::CurrentUser), folder / "HKEY_CURRENT_USER.reg");
    EXPECT_EQ(registryFile(RegistryRoot::LocalMachine), folder / "HKEY_LOCAL_MACHINE.reg");
    EXPECT_EQ(registryFile(RegistryRoot::ClassesRoot), folder / "HKEY_CLASSES_ROOT.reg");

    test::writeBytes(folder / "HKEY_CURRENT_USER.reg", "[K]\n\"V\"=\"/user\"\n");
    test::writeBytes(folder / "HKEY_LOCAL_MACHINE.reg", "[K]\n\"V\"=\"/machine\"\n");
    EXPECT_EQ(registryString(RegistryRoot::CurrentUser, "K", "V"), "/user");
    EXPECT_EQ(registryString(RegistryRoot::LocalMachine, "K", "V"), "/machine");
    // No file was written for this root: a missing file means no value, and the other two roots
    // aren't searched in its place.
    EXPECT_EQ(registryString(RegistryRoot::ClassesRoot, "K", "V"), std::nullopt);
}

TEST_F(RegistryTest, AFileTooLargeOrNotAFileIsNotRead) {
    const std::filesystem::path file = registryFile(RegistryRoot::LocalMachine);
    // The entry at the top is valid and the 1048576 semicolons after it are just a comment line,
    // so only the file's size can be the reason that nothing is found.
    test::writeBytes(file, "[K]\n\"V\"=\"/a\"\n" + std::string(1 << 20, ';'));
    EXPECT_EQ(registryString(RegistryRoot::LocalMachine, "K", "V"), std::nullopt);
    // The file has to go before a folder can take its name.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    EXPECT_EQ(registryString(RegistryRoot::LocalMachine, "K", "V"), std::nullopt);
}

}  // namespace
}  // namespace ostinar
