// The one reader of files the product did not make: a file is read whole up
// to its reader's cap, and anything else is refused at once and left alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/folders/regular_file.h"
#include "tests/support/temp_folder.h"

namespace ostinar {
namespace {

class RegularFileRead : public test::TempFolderTest {};

TEST_F(RegularFileRead, AFileUpToItsCapIsReadWholeAndOnePastItIsRefused) {
    const std::filesystem::path path = temp_ / "file";
    test::writeBytes(path, std::string(100, 'x'));
    const FileBytes atCap = readRegularFile(path, 100);
    ASSERT_TRUE(atCap.bytes);
    EXPECT_EQ(*atCap.bytes, std::string(100, 'x'));
    const FileBytes overCap = readRegularFile(path, 99);
    EXPECT_FALSE(overCap.bytes);
    EXPECT_EQ(overCap.refusal, FileRefusal::TooLarge);
    EXPECT_EQ(describeRefusal(overCap.refusal, 99), "is larger than 99 bytes");
    test::writeBytes(path, "");
    EXPECT_EQ(readRegularFile(path, 0).bytes, std::string());
}

TEST_F(RegularFileRead, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    const std::filesystem::path pipe = temp_ / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const std::filesystem::path zero = temp_ / "zero";
    std::filesystem::create_symlink("/dev/zero", zero);
    const std::filesystem::path dangling = temp_ / "dangling";
    std::filesystem::create_symlink(temp_ / "nothing", dangling);
    const struct {
        std::filesystem::path path;
        FileRefusal refusal;
    } cases[] = {
        {pipe, FileRefusal::NotRegular},
        {zero, FileRefusal::NotRegular},
        {temp_, FileRefusal::Folder},
        {dangling, FileRefusal::Missing},
        {temp_ / "absent", FileRefusal::Missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const FileBytes read = readRegularFile(c.path, 1 << 20);
        EXPECT_FALSE(read.bytes);
        EXPECT_EQ(read.refusal, c.refusal);
        EXPECT_FALSE(openRegularFile(c.path, 1 << 20).isOpen());
    }
    EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);
}

}  // namespace
}  // namespace ostinar
