// A control folder on a file system that refuses the folder's lock: an NFS
// mount without local locks refuses an exclusive lock on a folder (EBADF)
// but grants one on a file opened for writing, and some file systems grant
// none at all (ENOLCK). The user's ties, saves and removals are written at
// the close either way, each still only over a file that holds what this
// process read there; new maps are made wherever something can be locked.

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "controlmap/control_map_repository.h"
#include "support/fault_shim.h"
#include "tests/controlmap/repository_fixture.h"
#include "tests/presets/capturing_logger.h"

namespace ostinar {
namespace {

using test::Repository;

struct Refusal {
    const char* what;
    int error;
    bool foldersOnly;
    bool mapsCanBeMade;
};

const Refusal kRefusals[] = {
    {"a folder refuses an exclusive lock, its files do not", EBADF, true, true},
    {"nothing can be locked", ENOLCK, false, false},
};

class RefusedFolderLockTest : public test::ControlMapRepositoryTest {
protected:
    void SetUp() override {
        test::ControlMapRepositoryTest::SetUp();
        ASSERT_TRUE(test::FaultShim::loaded()) << "run through ctest: it preloads the shim";
    }
};

TEST_F(RefusedFolderLockTest, EditsAreKeptWhereTheFolderCannotBeLockedAndTheFileChecksStillApply) {
    for (const Refusal& refusal : kRefusals) {
        SCOPED_TRACE(refusal.what);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        writeMap("M1", " id=\"0\"", 7, 6);
        writeMap("M2", " id=\"1\"", 7, 6);
        writeMap("M3", " id=\"2\"", 7, 6);
        test::CapturingLogger log;
        bool made = false;
        {
            const test::RefusedFlock refused(folder_, refusal.error, refusal.foldersOnly);
            Repository::Reference repository = open();
            ASSERT_EQ(repository->names().size(), 3u);
            repository->get("M1")->assign(kControllerTypeCc, 21, 9);  // learned in place
            repository->remove("M2");
            ControlMap edited(*repository->get("M3"));
            edited.assign(kControllerTypeCc, 30, 12);
            repository->save("M3", edited);
            writeMap("M3", " id=\"2\"", 40, 12);  // another process's save meanwhile
            try {
                repository->add("M4", ControlMap(repository->nextFreeId(), "M4"));
                made = true;
            } catch (const ControlMapNoFreeId&) {}
        }
        EXPECT_EQ(made, refusal.mapsCanBeMade);
        EXPECT_EQ(log.countContaining("cannot be locked") > 0, !refusal.mapsCanBeMade);
        Repository::Reference again = open();
        EXPECT_EQ(again->get("M1")->controllerOf(9), 21) << "the learned tie is kept";
        EXPECT_FALSE(again->contains("M2")) << "the removal is kept";
        EXPECT_EQ(again->get("M3")->controllerOf(12), 40) << "the other process's save stands";
        EXPECT_EQ(again->contains("M4"), refusal.mapsCanBeMade);
        std::set<int> ids;
        for (const juce::String& name : again->names()) ids.insert(again->get(name)->getId());
        EXPECT_EQ(ids.size(), again->names().size()) << "every map has an id of its own";
    }
}

}  // namespace
}  // namespace ostinar
