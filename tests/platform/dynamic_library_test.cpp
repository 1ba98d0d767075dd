// The one library loader: absolute paths of regular files only.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/loader/dynamic_library.h"

namespace ostinar {
namespace {

// Checks which paths the library loader accepts and what it reports when it refuses one. The first
// test runs a table of paths, each with a fresh loader object, and compares the result, the loaded
// state, the error text and symbol lookup. The second hands over a regular file that is not a
// library, so the refusal has to come from the system's loader.
TEST(DynamicLibraryTest, LoadsOnlyAnAbsolutePathToARegularFile) {
    const std::filesystem::path fixture = SINE_FIXTURE_SO;
    const std::filesystem::path relative = std::filesystem::relative(fixture);
    struct Case {
        std::string path;
        bool loads;
        const char* error;
    };
    // The relative path and the bare file name belong to a file that exists, so they are refused
    // for their form. A bare name given to dlopen would be searched for in the library folders.
    const Case cases[] = {
        {fixture.string(), true, ""},
        {relative.string(), false, "not an absolute path"},
        {fixture.filename().string(), false, "not an absolute path"},
        {"", false, "not an absolute path"},
        {fixture.parent_path().string(), false, "not a regular file"},
        {fixture.string() + ".missing", false, "no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DynamicLibrary library;
        EXPECT_EQ(library.Load(c.path), c.loads);
        EXPECT_EQ(library.IsLoaded(), c.loads);
        if (!c.loads) {
            EXPECT_EQ(library.LoadError(), c.error);
        }
        // Looking up a symbol without a loaded library must give null, so the lookup is tried in
        // the refused cases too.
        EXPECT_EQ(library.GetFunction("VSTPluginMain") != nullptr, c.loads);
        EXPECT_EQ(library.GetFunction("noSuchSymbol"), nullptr);
    }
}

TEST(DynamicLibraryTest, ALibraryTheLoaderRefusesIsReportedWithItsReason) {
    // The process id in the name keeps test runs at the same time from sharing the file.
    const std::filesystem::path notALibrary =
        std::filesystem::temp_directory_path() / ("not-a-library-" + std::to_string(::getpid()) + ".so");
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // Load() reads it.
    std::ofstream(notALibrary) << "plain text\n";
    DynamicLibrary library;
    EXPECT_FALSE(library.Load(notALibrary.string()));
    EXPECT_NE(library.LoadError(), "");
    EXPECT_NE(library.LoadError(), "no such file");
    EXPECT_EQ(library.GetFunction("main"), nullptr);
    std::filesystem::remove(notALibrary);
}

}  // namespace
}  // namespace ostinar
