#include "presets/atomic_file.h"
#include "presets/file_result.h"
#include "presets_test_support.h"

namespace ostinar {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public test::TempFolderTest {
protected:
    std::size_t entryCount() const {
        return std::size_t(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }
    const fs::path& folder_ = temp_;
};

TEST_F(AtomicFileTest, SaveReplacesTheWholeFile) {
    test::writeBytes(folder_ / "Parametres", std::string(1000, 'o'));
    EXPECT_EQ(writeFileAtomically(folder_ / "Parametres", "new"), kFileOk);
    EXPECT_EQ(test::readBytes(folder_ / "Parametres"), "new");
    EXPECT_EQ(entryCount(), 1u);
    // A name as long as a file name may be still has room for its temporary file.
    const std::string longest(255, 'n');
    EXPECT_EQ(writeFileAtomically(folder_ / longest, "long"), kFileOk);
    EXPECT_EQ(test::readBytes(folder_ / longest), "long");
}

TEST_F(AtomicFileTest, UncommittedOrFailedSavesLeaveTheOldFile) {
    test::writeBytes(folder_ / "Parametres", "old");
    {
        AtomicOutputFile file;
        ASSERT_EQ(file.open(folder_ / "Parametres"), kFileOk);
        EXPECT_TRUE(file.write("half a pres", 11));
    }
    EXPECT_EQ(test::readBytes(folder_ / "Parametres"), "old");
    EXPECT_EQ(entryCount(), 1u) << "the abandoned temporary file is removed";

    EXPECT_EQ(writeFileAtomically(folder_ / "missing" / "Parametres", "x"), kFileCannotOpen);
    EXPECT_EQ(writeFileAtomically(folder_, "x"), kFileCannotOpen) << "a folder is no file to save";

    AtomicOutputFile file;
    EXPECT_EQ(file.commit(), kOutputFailed) << "nothing opened, nothing saved";
}

}  // namespace
}  // namespace ostinar
