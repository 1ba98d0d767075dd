// Where Plugshell finds the library it hosts: the resource folders in their
// order, then the program folders; never the host's current folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/plugshell/plugshell_test_support.h"

namespace ostinar::test {
namespace {

// Each case builds an install tree in a folder of its own, moves the process into a separate
// current folder, puts the fixture library in the listed places and starts an instance. The
// parameter count tells whether a library was loaded, and the log tells from which path and which
// paths were tried. placePath() serves both to place the library and to predict the logged path,
// so the two cannot drift apart.
enum Place { kBin, kBinResources, kParentResources, kProductData, kProductResources, kCurrentFolder };

// The candidate paths are joined as plain text because they are compared with log messages
// character by character; the parent's folder, for example, must keep its "/../" unresolved.
std::filesystem::path placePath(const InstallTree& tree, const std::filesystem::path& currentFolder,
                                Place place) {
    const std::filesystem::path file = std::filesystem::path("x64") / "Ostinar.so";
    switch (place) {
        case kBin:
            return tree.bin().string() + "/" + file.string();
        case kBinResources:
            return tree.bin().string() + "/resources/" + file.string();
        case kParentResources:
            return tree.bin().string() + "/../resources/" + file.string();
        case kProductData:
            return tree.productData().string() + "/" + file.string();
        case kProductResources:
            return tree.productData().string() + "/resources/" + file.string();
        case kCurrentFolder:
            return currentFolder / file;
    }
    return {};
}

// The host's current folder for one case.
class CurrentFolder {
public:
    // The previous folder is read in the initializer list, before the body changes it. The new
    // folder has to be created first, because current_path() throws when its target does not
    // exist.
    explicit CurrentFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    // The current folder belongs to the whole process, so it is put back at the end of each case,
    // even when the case is left early.
    ~CurrentFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

class DiscoveryTest : public TempFolderTest {};

TEST_F(DiscoveryTest, TheFirstResourceFolderHoldingTheLibraryWinsAndTheCurrentFolderIsNeverUsed) {
    struct Case {
        const char* what;
        std::vector<Place> places;
        std::optional<Place> found;
    };
    // In the cases that find a library, the expected place is the first one listed, and the places
    // after it are rivals that must lose. The last two cases must load nothing.
    const Case cases[] = {
        {"beside Plugshell", {kBin, kBinResources, kProductData}, kBin},
        {"its resources folder", {kBinResources, kParentResources, kProductData}, kBinResources},
        {"the parent's resources folder", {kParentResources, kProductResources}, kParentResources},
        {"the product data folder", {kProductData, kProductResources}, kProductData},
        {"the product data resources", {kProductResources}, kProductResources},
        {"only the current folder", {kCurrentFolder}, std::nullopt},
        {"nowhere", {}, std::nullopt},
    };
    // The program folders are the install prefix; nothing of ours is there.
    std::vector<std::string> programCandidates;
    const std::filesystem::path prefix = OSTINAR_INSTALL_PREFIX;
    // When the prefix is not a directory the list stays empty, and the cases without a library
    // then expect no "VST file not found" message at all.
    if (std::filesystem::is_directory(prefix)) {
        programCandidates = {prefix.string() + "/Corvane/Ostinar/x64/Ostinar.so",
                             prefix.string() + "/VstPlugins/Ostinar.so",
                             prefix.string() + "/Common Files/Ostinar.so",
                             prefix.string() + "/Steinberg/VstPlugins/Ostinar.so"};
    }
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Separate roots, case0 to case6, keep a library or log of one case from being picked up
        // by the next.
        const std::filesystem::path root = temp_ / ("case" + std::to_string(index++));
        InstallTree tree(root);
        const std::filesystem::path here = root / "host-runs-here";
        // Declared after tree, so it is destroyed before it and the process has left the folder by
        // then.
        CurrentFolder current(here);
        tree.writeLogConf("description debug\nfakehost debug\nprocess debug\n");
        // A configuration in the current folder would send the log elsewhere.
        writeBytes(here / "log.conf", "OutputFile " + (root / "stray.log").string() + "\nfakehost debug\n");
        for (Place place : c.places) InstallTree::place(placePath(tree, here, place), OWN_FIXTURE_SO);

        std::int32_t count = 0;
        tree.newInstance().effect().GetNumberOfParameters(&count);
        // One parameter is there even without a library; a loaded fixture adds its own
        // kFixtureParams. Since count starts at 0, a call that leaves it unset fails too.
        EXPECT_EQ(count, c.found ? 1 + kFixtureParams : 1);
        const std::vector<LogLine> log = tree.finishLog();

        const std::vector<std::string> misses = messagesStartingWith(log, "VST file not found on ");
        if (c.found) {
            const std::string path = placePath(tree, here, *c.found).string();
            EXPECT_EQ(countMessage(log, "[CONF] File found on " + path), 1)
                << ::testing::PrintToString(messagesStartingWith(log, "[CONF] File found on "));
            EXPECT_EQ(countMessage(log, "Loaded."), 1);
            // Once a resource folder holds the library, the program folders must not be tried at
            // all.
            EXPECT_THAT(misses, ::testing::IsEmpty());
        } else {
            std::vector<std::string> expected;
            for (const std::string& candidate : programCandidates)
                expected.push_back("VST file not found on " + candidate);
            // Equality of the whole lists also checks the order in which the program folders are
            // tried.
            EXPECT_EQ(misses, expected);
            EXPECT_EQ(countMessage(log, "Library not found - Path = "), 1);
        }
        // Every path tried is absolute: nothing is looked up relative to
        // wherever the host runs.
        for (const std::string& miss : messagesStartingWith(log, "[CONF] File not found on ")) {
            // One message can hold several paths, one per line, so the prefix is cut off and the
            // rest is read line by line. Blank lines are skipped, which also keeps front() away
            // from an empty string.
            std::istringstream tried(miss.substr(std::string("[CONF] File not found on ").size()));
            for (std::string path; std::getline(tried, path);)
                if (!path.empty()) {
                    EXPECT_EQ(path.front(), '/') << path;
                }
        }
        // This file would exist if the log.conf in the current folder had been obeyed instead of
        // the one in the tree.
        EXPECT_FALSE(std::filesystem::exists(root / "stray.log"));
    }
}

}  // namespace
}  // namespace ostinar::test
