// Linked only into the updater that the end-to-end tests run: its installers
// are signed with a key the test makes, so the trust folder comes from the
// test's environment instead of the build.

#include "platform/system/code_signature.h"

#include <cstdlib>

namespace {

const bool trustFolderSet = [] {
    if (const char* folder = std::getenv("OSTINAR_TEST_TRUST_FOLDER"))
        ostinar::setTrustedKeysFolderForTesting(std::filesystem::path(folder));
    return true;
}();

}  // namespace
