// The version scanner: definition files of every shape, rules that find
// stamped files directly, below known folders or through the registry
// stand-in, and the versions it answers compared the way the installer
// compares them.

#include "platform/system/file_version.h"
#include "tests/support/elf_image.h"
#include "updater/installer.h"
#include "updater/scanner_definitions.h"
#include "updater/version_sources.h"
#include "updater_test_support.h"

#include <boost/algorithm/string/replace.hpp>
#include <gtest/gtest.h>

#include <cctype>
#include <optional>

namespace Corvane::UpdateManager {
namespace {

using ostinar::FileVersion;
using ostinar::test::elfImage;
using ostinar::test::ScopedEnv;
using ostinar::test::versionNote;
using ostinar::test::writeBytes;

// What a file of the case holds.
enum class Content { Version, NoVersion, Truncated, Folder };

struct PlacedFile {
    std::string path;  // below the temporary folder
    Content content = Content::Version;
    FileVersion version{};
};

struct ScannerCase {
    std::string name{};
    std::optional<std::string> definition{};  // "$T" stands for the temporary folder; nothing: no file
    std::vector<PlacedFile> files{};
    std::string registry{};  // HKEY_LOCAL_MACHINE.reg
    bool emptyPath = false;
    std::string sku = "ostinar";
    bool loaded = true;
    std::string version{};
    std::vector<std::string> logLines{};
};

// Every test has its own data, home and config folders, so the known
// folders and the registry stand-in are the test's.
class ScannerTest : public ostinar::test::UpdaterTest {
protected:
    ScannerTest() {
        std::filesystem::create_directories(temp_ / "data");
        std::filesystem::create_directories(temp_ / "home");
    }

    std::string withTemp(std::string text) const {
        boost::algorithm::replace_all(text, "$T", temp_.string());
        return text;
    }

    void place(const PlacedFile& file) const {
        const std::filesystem::path path = temp_ / file.path;
        const auto& v = file.version;
        const std::string stamped =
            elfImage({.noteSegments = {{versionNote(v.major, v.minor, v.build, v.revision)}}});
        switch (file.content) {
            case Content::Version:
                return writeBytes(path, stamped);
            case Content::NoVersion:
                return writeBytes(path, elfImage({}));
            case Content::Truncated:
                return writeBytes(path, stamped.substr(0, stamped.size() - 5));
            case Content::Folder:
                std::filesystem::create_directories(path);
                return;
        }
    }

    ScopedEnv data_{"XDG_DATA_HOME", (temp_ / "data").c_str()};
    ScopedEnv home_{"HOME", (temp_ / "home").c_str()};
    ScopedEnv config_{"XDG_CONFIG_HOME", (temp_ / "config").c_str()};
};

class ScannerTableTest : public ScannerTest, public ::testing::WithParamInterface<ScannerCase> {};

TEST_P(ScannerTableTest, FindsTheInstalledVersion) {
    const ScannerCase& c = GetParam();
    for (const PlacedFile& file : c.files) place(file);
    if (!c.registry.empty())
        writeBytes(temp_ / "config/Corvane/registry/HKEY_LOCAL_MACHINE.reg", withTemp(c.registry));
    std::filesystem::path path;
    if (!c.emptyPath) {
        path = temp_ / "scanner.json";
        if (c.definition) writeBytes(path, withTemp(*c.definition));
    }

    const ScannerDefinitions definitions(path);
    EXPECT_EQ(definitions.IsLoaded(), c.loaded);
    const auto [key, version] = definitions.FindLocalVersion(c.sku);
    EXPECT_EQ(key, (ProductKey{c.sku, "soft"}));
    EXPECT_EQ(version, c.version);

    const std::string log = finishLog();
    for (const std::string& line : c.logLines)
        EXPECT_NE(log.find(withTemp(line)), std::string::npos) << line << "\n" << log;
    EXPECT_NE(log.find("Found " + c.sku + "/" + c.version), std::string::npos) << log;
}

const std::string kRegistry =
    "[Software\\Corvane\\Ostinar]\n\"InstallDir\"=\"$T/install\"\n\"Build\"=dword:1\n";

// One product whose rules are `rules`.
std::string withRules(const std::string& rules) {
    return R"({"scanner": [{"name": "Ostinar", "sku": "ostinar", "rules": [)" + rules + "]}]}";
}

const FileVersion k2_5_1_200{2, 5, 1, 200};

const std::vector<ScannerCase> kCases = {
    {.name = "an empty path",
     .emptyPath = true,
     .loaded = false,
     .version = "not_installed",
     .logLines = {" Caught exception while parsing json file : "}},
    {.name = "a missing file",
     .loaded = false,
     .version = "not_installed",
     .logLines = {"Could not find scanner definition file: $T/scanner.json"}},
    {.name = "not JSON",
     .definition = R"({"scanner": [)",
     .loaded = false,
     .version = "not_installed",
     .logLines = {" Caught exception while parsing json file $T/scanner.json: "}},
    {.name = "no scanner",
     .definition = R"({"products": []})",
     .version = "not_installed",
     .logLines = {"'scanner' node not found in scanner definition file: No such node (scanner)"}},
    {.name = "an entry without sku",
     .definition = R"({"scanner": [{"name": "Ostinar", "rules": [{"file": "$T/a.so"}]},
                                   {"name": "Also", "sku": "ostinar", "rules": [{"file": "$T/b.so"}]}]})",
     .files = {{"a.so", Content::Version, {1, 0, 0, 0}}, {"b.so", Content::Version, {3, 0, 0, 0}}},
     .version = "3.0.0.0",
     .logLines = {"Bad scanner definition for product 'Ostinar': No such node (sku)"}},
    {.name = "a name that is not a string",
     .definition = R"({"scanner": [{"name": {"n": 1}, "sku": "ostinar", "rules": [{"file": "$T/a.so"}]}]})",
     .files = {{"a.so", Content::Version, {1, 0, 0, 0}}},
     .version = "not_installed",
     .logLines = {"Bad scanner definition for product '': value of 'name' is not a string"}},
    {.name = "rules that are not a list",
     .definition = R"({"scanner": [{"name": "Ostinar", "sku": "ostinar", "rules": "$T/a.so"}]})",
     .files = {{"a.so", Content::Version, {1, 0, 0, 0}}},
     .version = "not_installed",
     .logLines = {"Bad scanner definition for product 'Ostinar': value of 'rules' is not a list"}},
    {.name = "an unknown rule",
     .definition = withRules(R"({"folder": "$T"}, {"file": "$T/a.so"})"),
     .files = {{"a.so", Content::Version, {1, 2, 3, 4}}},
     .version = "1.2.3.4",
     .logLines = {"Could not add Unknown Rule 'folder'", "1 scan rules to find ostinar",
                  "FileVersion: Found version 1.2.3.4 for item $T/a.so"}},
    {.name = "a rule without a member",
     .definition = withRules(R"({}, "text")"),
     .version = "not_installed",
     .logLines = {"Could not add Unknown Rule ''"}},
    {.name = "a regkey with one string",
     .definition = withRules(R"({"regkey": ["HKEY_LOCAL_MACHINE\\Software\\Corvane\\Ostinar\\InstallDir"]})"),
     .registry = kRegistry,
     .version = "not_installed",
     .logLines = {"Missing a string in RegkeyVersionFinder definition in json 'regkey'",
                  "Could not add Unknown Rule 'regkey'"}},
    {.name = "a regkey with four strings",
     .definition = withRules(R"({"regkey": ["HKEY_LOCAL_MACHINE\\Software\\Corvane\\Ostinar\\InstallDir",
                                            "a.so", "vst", "more"]})"),
     .version = "not_installed",
     .logLines = {"Missing a string in RegkeyVersionFinder definition in json 'regkey'"}},
    {.name = "a regkey of lists",
     .definition = withRules(R"({"regkey": [["HKEY_LOCAL_MACHINE"], "a.so"]})"),
     .version = "not_installed",
     .logLines = {"Missing a string in RegkeyVersionFinder definition in json 'regkey'"}},
    {.name = "a regkey with its root in lower case and a sub-folder",
     .definition = withRules(
         R"({"regkey": ["hkey_local_machine\\Software\\Corvane\\Ostinar\\InstallDir", "Ostinar.so", "vst"]})"),
     .files = {{"install/vst/Ostinar.so", Content::Version, k2_5_1_200}},
     .registry = kRegistry,
     .version = "2.5.1.200",
     .logLines = {"RegKeyVersion: Found version 2.5.1.200 for item "
                  "hkey_local_machine\\Software\\Corvane\\Ostinar/InstallDir"}},
    {.name = "a regkey split at a slash, without sub-folder",
     .definition = withRules(
         R"({"regkey": ["HKEY_LOCAL_MACHINE\\Software\\Corvane\\Ostinar/installdir", "Ostinar.so"]})"),
     .files = {{"install/Ostinar.so", Content::Version, {300, 0, 0, 0}}},
     .registry = kRegistry,
     .version = "300.0.0.0"},
    {.name = "a regkey under an unknown root",
     .definition =
         withRules(R"({"regkey": ["HKEY_USERS\\Software\\Corvane\\Ostinar\\InstallDir", "Ostinar.so"]})"),
     .files = {{"install/Ostinar.so"}},
     .registry = kRegistry,
     .version = "not_installed",
     .logLines = {"| external",
                  "Reg Key is none of {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, "
                  "HKEY_CLASSES_ROOT}\n The registrykey could not be resolved.",
                  "VersionFinderSet: Didn't find any version number."}},
    {.name = "a regkey whose root runs on",
     .definition = withRules(
         R"({"regkey": ["HKEY_LOCAL_MACHINES\\Software\\Corvane\\Ostinar\\InstallDir", "Ostinar.so"]})"),
     .files = {{"install/Ostinar.so"}},
     .registry = kRegistry,
     .version = "not_installed",
     .logLines = {"Reg Key is none of"}},
    {.name = "a regkey naming a missing value",
     .definition =
         withRules(R"({"regkey": ["HKEY_LOCAL_MACHINE\\Software\\Corvane\\Ostinar\\Path", "Ostinar.so"]})"),
     .files = {{"install/Ostinar.so"}},
     .registry = kRegistry,
     .version = "not_installed"},
    {.name = "a regkey naming a value of another type",
     .definition =
         withRules(R"({"regkey": ["HKEY_LOCAL_MACHINE\\Software\\Corvane\\Ostinar\\Build", "Ostinar.so"]})"),
     .registry = kRegistry,
     .version = "not_installed"},
    {.name = "a regkey naming a folder without the file",
     .definition = withRules(
         R"({"regkey": ["HKEY_LOCAL_MACHINE\\Software\\Corvane\\Ostinar\\InstallDir", "Ostinar.so"]})"),
     .files = {{"install/Other.so"}},
     .registry = kRegistry,
     .version = "not_installed"},
    {.name = "a file without version before one with a version",
     .definition = withRules(R"({"file": "$T/old.so"}, {"file": "$T/new.so"})"),
     .files = {{"old.so", Content::NoVersion}, {"new.so", Content::Version, k2_5_1_200}},
     .version = "2.5.1.200",
     .logLines = {"2 scan rules to find ostinar"}},
    {.name = "a file without version, then nothing",
     .definition = withRules(R"({"file": "$T/old.so"}, {"file": "$T/missing.so"})"),
     .files = {{"old.so", Content::NoVersion}},
     .version = "unknown"},
    {.name = "a truncated binary",
     .definition = withRules(R"({"file": "$T/cut.so"})"),
     .files = {{"cut.so", Content::Truncated, k2_5_1_200}},
     .version = "unknown"},
    {.name = "a folder in place of the file",
     .definition = withRules(R"({"file": "$T/Ostinar.so"})"),
     .files = {{"Ostinar.so", Content::Folder}},
     .version = "unknown"},
    {.name = "the third of several candidate locations",
     .definition = withRules(R"({"file": "$T/missing.so"},
                               {"regkey": ["HKEY_CURRENT_USER\\Software\\Corvane\\Ostinar\\InstallDir", "Ostinar.so"]},
                               {"file": "<data>/Corvane/Ostinar.so"}, {"file": "$T/late.so"})"),
     .files = {{"data/Corvane/Ostinar.so", Content::Version, {1, 5, 0, 0}},
               {"late.so", Content::Version, {9, 0, 0, 0}}},
     .registry = kRegistry,
     .version = "1.5.0.0",
     .logLines = {"4 scan rules to find ostinar"}},
    {.name = "a file below the profile folder",
     .definition = withRules(R"({"file": "<user>/.vst/Ostinar.so"})"),
     .files = {{"home/.vst/Ostinar.so", Content::Version, {1, 0, 7, 0}}},
     .version = "1.0.7.0"},
    {.name = "scanner and rules as objects",
     .definition = R"({"scanner": {"first": {"name": "Ostinar", "sku": "ostinar",
                                            "rules": {"a": {"file": "$T/a.so", "ignored": "x"}}}}})",
     .files = {{"a.so", Content::Version, {4, 3, 2, 1}}},
     .version = "4.3.2.1"},
    {.name = "one SKU in two entries",
     .definition =
         R"({"scanner": [{"name": "Ostinar", "sku": "ostinar", "rules": [{"file": "$T/missing.so"}]},
                                   {"name": "Ostinar", "sku": "ostinar", "rules": [{"file": "$T/a.so"}]}]})",
     .files = {{"a.so", Content::Version, {1, 1, 0, 0}}},
     .version = "1.1.0.0",
     .logLines = {"1 scan rules to find ostinar", "2 scan rules to find ostinar"}},
    {.name = "another SKU",
     .definition = withRules(R"({"file": "$T/a.so"})"),
     .files = {{"a.so", Content::Version, {1, 0, 0, 0}}},
     .sku = "other",
     .version = "not_installed",
     .logLines = {"Searching for other"}},
};

std::string testName(const ::testing::TestParamInfo<ScannerCase>& info) {
    std::string name;
    for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(DefinitionFiles, ScannerTableTest, ::testing::ValuesIn(kCases), testName);

TEST_F(ScannerTest, LeadingPlaceholdersBecomeKnownFolders) {
    const std::string data = (temp_ / "data").string(), home = (temp_ / "home").string();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<data>/Corvane/a.so", data + "/Corvane/a.so"},
        {"<user>/.vst/a.so", home + "/.vst/a.so"},
        {"<data>", data},
        {"<DATA>/a.so", "<DATA>/a.so"},
        {"<temp>/a.so", "<temp>/a.so"},
        {"x<data>/a.so", "x<data>/a.so"},
        {"<data/a.so", "<data/a.so"},
        {"<data>>/a.so", data + ">/a.so"},
        {"", ""},
    };
    for (const auto& [text, expanded] : cases) EXPECT_EQ(ExpandPathPlaceholders(text), expanded) << text;

    ScopedEnv gone("XDG_DATA_HOME", (temp_ / "no-such-folder").c_str());
    EXPECT_EQ(ExpandPathPlaceholders("<data>/a.so"), "<data>/a.so");
}

TEST_F(ScannerTest, FindsTheVersionOfOurInstalledPlugin) {
    const std::filesystem::path installed = temp_ / "data/Corvane/Ostinar/Ostinar.so";
    std::filesystem::create_directories(installed.parent_path());
    std::filesystem::copy_file(OSTINAR_SO, installed);
    writeBytes(temp_ / "scanner.json", withRules(R"({"file": "<data>/Corvane/Ostinar/Ostinar.so"})"));
    // The copy keeps the library's bytes, the version note with them.
    EXPECT_EQ(ScannerDefinitions(temp_ / "scanner.json").FindLocalVersion("ostinar").second,
              ostinar::test::stampedProjectVersion(OSTINAR_PROJECT_VERSION));
}

struct ComparisonCase {
    std::optional<FileVersion> installed;  // nothing: a file without version
    std::string latest;
    UpdateStatus status;
};

TEST_F(ScannerTest, ScannedVersionsCompareAsVersionsWithTheLatestRelease) {
    const std::vector<ComparisonCase> cases = {
        {FileVersion{2, 5, 1, 200}, "2.5.1.200", kStatusUpToDate},
        {FileVersion{2, 5, 1, 200}, "2.5.1.201", kStatusUpdateNeeded},
        {FileVersion{2, 5, 1, 200}, "2.5", kStatusUpToDate},
        {FileVersion{2, 5, 0, 0}, "2.5", kStatusUpToDate},
        {FileVersion{1, 9, 0, 0}, "1.10", kStatusUpdateNeeded},
        {FileVersion{10, 0, 0, 0}, "9.99", kStatusUpToDate},
        {FileVersion{300, 0, 0, 0}, "299.65535.65535.65535", kStatusUpToDate},
        {FileVersion{65535, 65535, 65535, 65535}, "65535.65535.65535.65535", kStatusUpToDate},
        {FileVersion{0, 0, 0, 1}, "0.0.0.1", kStatusUpToDate},
        {std::nullopt, "0.1", kStatusUpdateNeeded},
        {FileVersion{1, 0, 0, 0}, "1.70000", kStatusUnknown},
    };
    for (const ComparisonCase& c : cases) {
        SCOPED_TRACE(c.latest);
        const FileVersion v = c.installed.value_or(FileVersion{});
        writeBytes(temp_ / "a.so",
                   c.installed
                       ? elfImage({.noteSegments = {{versionNote(v.major, v.minor, v.build, v.revision)}}})
                       : elfImage({}));
        writeBytes(temp_ / "scanner.json", withTemp(withRules(R"({"file": "$T/a.so"})")));
        const std::string local =
            ScannerDefinitions(temp_ / "scanner.json").FindLocalVersion("ostinar").second;
        EXPECT_EQ(local, c.installed ? v.text() : "unknown");
        Installer installer;
        installer.Init("http://h/Installer.exe", temp_ / "Installer.exe", kStatusError, local, c.latest);
        EXPECT_EQ(installer.GetStatus(), c.status);
    }
}

}  // namespace
}  // namespace Corvane::UpdateManager
