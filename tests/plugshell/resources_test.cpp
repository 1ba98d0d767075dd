// The path helpers behind Plugshell's resource folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "plugshell/resources.h"
#include "tests/support/temp_folder.h"

namespace ostinar::Corvane {
namespace {

TEST(ResourcePathsTest, ParentFileNameAndStem) {
    struct Case {
        const char* path;
        const char* parent;
        const char* fileName;
        const char* withoutExtension;
    };
    const Case cases[] = {
        {"/A/B/x64/Name.so", "/A/B/x64", "Name.so", "/A/B/x64/Name"},
        {"/A/B/", "/A", "", "/A/B/"},
        {"/A.B/file", "/A.B", "file", "/A.B/file"},
        {"name.x.y", "", "name.x.y", "name.x"},
        {"name", "", "name", "name"},
        {"/Plugshell.so", "", "Plugshell.so", "/Plugshell"},
        {"/", "", "", "/"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetParentFolder(c.path), c.parent);
        EXPECT_EQ(GetFileName(c.path), c.fileName);
        EXPECT_EQ(RemoveExtension(c.path), c.withoutExtension);
    }
}

class ResourceFileTest : public test::TempFolderTest {};

TEST_F(ResourceFileTest, OnlyARegularFileOpensForReadingAndNoneHoldsTheLook) {
    test::writeBytes(temp_ / "Ostinar.so", "library");
    ASSERT_EQ(::mkfifo((temp_ / "Pipe.so").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", temp_ / "Zero.so");
    EXPECT_TRUE(OpensForReading((temp_ / "Ostinar.so").string()));
    EXPECT_FALSE(OpensForReading((temp_ / "Pipe.so").string())) << "and returns at once";
    EXPECT_FALSE(OpensForReading((temp_ / "Zero.so").string()));
    EXPECT_FALSE(OpensForReading(temp_.string()));
    EXPECT_FALSE(OpensForReading((temp_ / "absent.so").string()));
}

}  // namespace
}  // namespace ostinar::Corvane
