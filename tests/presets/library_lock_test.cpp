// The lock file holds the change stamp every holder writes: whatever stands
// at its name, nothing outside the data folder is written through it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "presets/library_lock.h"
#include "presets/library_paths.h"
#include "tests/support/temp_folder.h"

namespace ostinar {
namespace {

using test::readBytes;
using test::writeBytes;

// Each test puts something other than a regular file at the lock's name in its temporary folder,
// then takes the lock there. A link must give way to a real lock file holding the stamp, while a
// named pipe must make both ways of locking fail.
class LibraryLockFile : public test::TempFolderTest {
protected:
    std::filesystem::path lockPath() const { return temp_ / kLibraryLockFileName; }
};

TEST_F(LibraryLockFile, ALinkIsReplacedAndItsTargetLeftAsItWas) {
    const std::filesystem::path outside = temp_ / "outside" / "passwd";
    writeBytes(outside, "root:x:0:0:root:/root:/bin/bash\n");
    std::filesystem::create_symlink(outside, lockPath());

    LibraryLock lock(lockPath());
    ASSERT_TRUE(lock.lock());
    const std::string stamp = lock.writeNewStamp();
    EXPECT_FALSE(stamp.empty());
    EXPECT_EQ(lock.stamp(), stamp);
    lock.unlock();

    EXPECT_EQ(readBytes(outside), "root:x:0:0:root:/root:/bin/bash\n");
    EXPECT_FALSE(std::filesystem::is_symlink(lockPath()));
    // The lock file holds the stamp's bytes and nothing else, so a later holder can compare them
    // whole.
    EXPECT_EQ(readBytes(lockPath()), stamp);
    LibraryLock other(lockPath());
    ASSERT_TRUE(other.tryLock());
    EXPECT_EQ(other.stamp(), stamp) << "the next holder reads the stamp left";
}

TEST_F(LibraryLockFile, ANamedPipeIsRefusedWithoutWaitingAndLeftThere) {
    // Opening a pipe normally blocks until its other end is opened, which nobody does here, so a
    // blocking open would hang the test.
    ASSERT_EQ(::mkfifo(lockPath().c_str(), 0644), 0);
    LibraryLock lock(lockPath());
    EXPECT_FALSE(lock.tryLock());
    EXPECT_FALSE(lock.lock());
    EXPECT_EQ(std::filesystem::status(lockPath()).type(), std::filesystem::file_type::fifo);
}

}  // namespace
}  // namespace ostinar
