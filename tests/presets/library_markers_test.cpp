// Marker files placed by the tests as other processes would leave them.

#include "store_fixture.h"

#include <gmock/gmock.h>

namespace ostinar {
namespace {

using ::testing::ElementsAre;

// Running markers counted when a store is made decide its instance number, one above the count in
// these tests. A change then leaves a modified marker for each other instance, and a poll that
// finds the store's own marker reloads the tree and takes the marker away. Releasing a store also
// settles whether a session marker stays behind.
class LibraryMarkersTest : public test::StoreTest {};

TEST_F(LibraryMarkersTest, WithoutRunningMarkersNothingIsWritten) {
    putBank(0, "A");
    auto store = makeStore();
    EXPECT_EQ(store->runningInstanceCount(), 0);
    EXPECT_EQ(store->instanceNumber(), 1);
    std::string preset = "n";
    ASSERT_EQ(store->addPreset(preset, 0, 0), 0);
    EXPECT_FALSE(hasDataFile("modified1"));
    EXPECT_FALSE(hasDataFile("modified0"));
    store.reset();
    EXPECT_FALSE(hasDataFile("session.dat"));
}

TEST_F(LibraryMarkersTest, AChangeMarksEveryOtherInstance) {
    putBank(0, "A");
    putMarker("running1");
    putMarker("running2");
    putMarker("other");
    // A folder with a running name and a file with another name must both be left out, so the
    // count stays 2 and this store becomes number 3.
    std::filesystem::create_directories(dataPath() / "Ostinar" / "running-folder");
    auto store = makeStore();
    EXPECT_EQ(store->runningInstanceCount(), 2);
    EXPECT_EQ(store->instanceNumber(), 3);
    ASSERT_EQ(store->renamePreset("q", 0, 0, 0), 0);
    EXPECT_TRUE(hasDataFile("modified1"));
    EXPECT_TRUE(hasDataFile("modified2"));
    EXPECT_FALSE(hasDataFile("modified3"));
}

TEST_F(LibraryMarkersTest, ThePollReloadsWhatAnotherProcessChanged) {
    putBank(0, "A", {"a"});
    for (const char* name : {"running1", "running2", "running3"}) putMarker(name);
    auto store = makeStore();
    ASSERT_EQ(store->instanceNumber(), 4);
    // Another process adds a bank on disk, then marks this instance.
    test::RecordingListener listener;
    store->addListener(&listener);
    putBank(1, "B", {"b"});
    EXPECT_EQ(store->pollForChanges(), 0);
    EXPECT_TRUE(listener.calls.empty()) << "no marker of its own yet";
    putFile("modified4", "");
    ASSERT_EQ(store->pollForChanges(), 0);
    EXPECT_THAT(listener.calls, ElementsAre("banks", "subBanks", "presets"));
    EXPECT_THAT(bankNames(*store), ElementsAre("A", "B"));
    // An index one past the last bank reaches presets across the banks: "a" of A is 0, "b" of B is
    // 1.
    EXPECT_EQ(store->presetName(store->bankCount(), 0, 1), "b");
    EXPECT_FALSE(hasDataFile("modified4"));
    // The listener is destroyed before the store, being declared after it, so it has to be taken
    // off first.
    store->removeListener(&listener);
}

TEST_F(LibraryMarkersTest, OneRunningInstanceLeavesASessionMarker) {
    putBank(0, "A");
    putMarker("running1");
    // The returned store is dropped at once, so this one line both opens and releases it.
    makeStore();
    ASSERT_TRUE(hasDataFile("session.dat"));
    EXPECT_EQ(std::filesystem::file_size(dataPath() / "session.dat"), 0u);
    EXPECT_TRUE(hasDataFile("kvbt.dat"));
    makeStore();
    EXPECT_TRUE(hasDataFile("session.dat")) << "made again at the second release";
    std::filesystem::remove(dataPath() / "Ostinar" / "running1");
    makeStore();
    EXPECT_FALSE(hasDataFile("session.dat"));
}

}  // namespace
}  // namespace ostinar
