// The path helpers behind Plugshell's resource folders.
#include <gtest/gtest.h>

#include "plugshell/resources.h"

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

}  // namespace
}  // namespace ostinar::Corvane
