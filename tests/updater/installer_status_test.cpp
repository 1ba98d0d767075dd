// An installer's status from the versions and the files on disk, and the
// confirm file that marks a verified download.

#include "updater/installer.h"
#include "updater_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace Corvane::UpdateManager {
namespace {

using ostinar::test::md5Of;
using ostinar::test::readBytes;
using ostinar::test::writeBytes;

// Puts files in a temporary folder, gives an Installer two version strings and checks the status,
// resume offset and confirm file that result. A status is worked out in two places: Init, from
// what is already on disk, and UpdateStatus, called once files or versions have changed.
// WriteConfirmFile records the installer's size and a checksum, and a later status check holds
// that size against the file's. Tests that need files on disk therefore write them before the call
// whose result they check.
class InstallerStatusTest : public ostinar::test::UpdaterTest {
protected:
    std::filesystem::path installerPath() const { return temp_ / "Installer.exe"; }
    std::filesystem::path partPath() const { return temp_ / "Installer.exe.part"; }
};

// The optional counts keep a missing file apart from an empty one: no value writes nothing, while
// 0 writes a file of no bytes, as in the last case.
struct StatusCase {
    std::string name;
    std::string local, latest;
    std::optional<std::size_t> installerBytes;  // nothing: no installer file
    std::optional<std::string> confirm;         // the confirm file's text; nothing: none
    std::optional<std::size_t> partBytes;       // nothing: no partial download beside it
    UpdateStatus status;
    // In this table the offset is the partial file's size when the status is kStatusDownloadPaused
    // and 0 otherwise, even where a part lies beside a confirmed installer.
    std::int64_t resumeOffset;
    // True only where a confirm file was written and must outlive Init; a case that wrote none
    // expects false too.
    bool confirmKept;
};

TEST_F(InstallerStatusTest, StatusFollowsTheVersionsAndTheFilesOnDisk) {
    const std::string size5000 = R"({"size": "5000", "checksum": "x"})";
    // The versions decide first: equal or newer local versions are up to date, and an unreadable
    // latest version gives kStatusUnknown, both leaving a confirm file alone. Only when an update
    // is due do the files count. A confirm file whose size matches a non-empty installer wins over
    // a part; otherwise it is deleted, and a part gives a paused download, no part an update
    // needed. With 5000 bytes on disk, a confirmed "4000" is dropped, and a 3000-byte part then
    // resumes at 3000.
    const std::vector<StatusCase> cases = {
        {"not installed, nothing on disk",
         "not_installed",
         "1.2.0",
         {},
         {},
         {},
         kStatusUpdateNeeded,
         0,
         false},
        {"equal versions", "1.2.0", "1.2", 5000, size5000, {}, kStatusUpToDate, 0, true},
        {"1.10 is after 1.9", "1.10", "1.9", {}, {}, {}, kStatusUpToDate, 0, false},
        {"no latest version", "1.0", "", 5000, size5000, {}, kStatusUnknown, 0, true},
        {"latest not a version", "1.0", "latest", {}, {}, {}, kStatusUnknown, 0, false},
        {"part of a download", "1.0", "1.2", {}, {}, 5000, kStatusDownloadPaused, 5000, false},
        {"a file not ours at the name", "1.0", "1.2", 5000, {}, {}, kStatusUpdateNeeded, 0, false},
        {"a file not ours beside a part", "1.0", "1.2", 5000, {}, 3000, kStatusDownloadPaused, 3000, false},
        {"confirmed", "1.0", "1.2", 5000, size5000, {}, kStatusInstallerAvailable, 0, true},
        {"confirmed beside a part", "1.0", "1.2", 5000, size5000, 3000, kStatusInstallerAvailable, 0, true},
        {"confirmed as a number",
         "1.0",
         "1.2",
         5000,
         R"({"size": 5000})",
         {},
         kStatusInstallerAvailable,
         0,
         true},
        {"confirmed another size",
         "1.0",
         "1.2",
         5000,
         R"({"size": "4000"})",
         {},
         kStatusUpdateNeeded,
         0,
         false},
        {"confirmed another size, part", "1.0", "1.2", 5000, R"({"size": "4000"})", 3000,
         kStatusDownloadPaused, 3000, false},
        {"confirm file unreadable", "1.0", "1.2", 5000, "{\"size\": ", {}, kStatusUpdateNeeded, 0, false},
        {"confirm file nested too deep",
         "1.0",
         "1.2",
         5000,
         std::string(100'000, '['),
         {},
         kStatusUpdateNeeded,
         0,
         false},
        {"confirm size not a number",
         "1.0",
         "1.2",
         5000,
         R"({"size": "big"})",
         {},
         kStatusUpdateNeeded,
         0,
         false},
        {"empty file confirmed empty",
         "1.0",
         "1.2",
         0,
         R"({"size": "0"})",
         {},
         kStatusUpdateNeeded,
         0,
         false},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, so files of the case before must go first. Removing a file
        // that isn't there is no error for std::filesystem::remove.
        std::filesystem::remove(installerPath());
        std::filesystem::remove(partPath());
        std::filesystem::remove(temp_ / "Installer.exe.confirm");
        if (c.installerBytes) writeBytes(installerPath(), std::string(*c.installerBytes, 'i'));
        if (c.partBytes) writeBytes(partPath(), std::string(*c.partBytes, 'p'));
        if (c.confirm) writeBytes(temp_ / "Installer.exe.confirm", *c.confirm);
        Installer installer;
        // No case expects kStatusError, so a status left as it was passed in here would fail the
        // check below.
        installer.Init("http://h/Installer.exe", installerPath(), kStatusError, c.local, c.latest);
        EXPECT_TRUE(installer.IsInitialised());
        EXPECT_EQ(installer.GetStatus(), c.status);
        EXPECT_EQ(installer.ResumeOffset(), c.resumeOffset);
        EXPECT_EQ(std::filesystem::exists(temp_ / "Installer.exe.confirm"), c.confirmKept);
        // Init may delete the confirm file but not the installer, even when the two disagree on
        // the size.
        if (c.installerBytes) {
            EXPECT_EQ(readBytes(installerPath()), std::string(*c.installerBytes, 'i')) << "left as it was";
        }
    }
}

TEST_F(InstallerStatusTest, ADownloadInProgressKeepsItsStatusButNotItsOffset) {
    writeBytes(partPath(), std::string(5000, 'i'));
    Installer installer;
    installer.Init("http://h/Installer.exe", installerPath(), kStatusError, "1.0", "1.2");
    // Shows the offset was set from the part, so that the 0 at the end is a reset and not a value
    // that never changed.
    ASSERT_EQ(installer.ResumeOffset(), 5000);
    installer.SetStatus(kStatusDownloadInProgress);
    // An empty latest version gives kStatusUnknown in the table above; a download in progress must
    // hold its status against that.
    installer.UpdateStatus("1.0", "");
    EXPECT_EQ(installer.GetStatus(), kStatusDownloadInProgress);
    EXPECT_EQ(installer.ResumeOffset(), 0);
}

TEST_F(InstallerStatusTest, AConfirmFileMakesTheInstallerAvailableUntilTheFileChangesSize) {
    const std::string bytes(5000, 'i');
    writeBytes(installerPath(), bytes);
    Installer installer;
    installer.Init("http://h/Installer.exe", installerPath(), kStatusError, "1.0", "1.2");
    EXPECT_EQ(installer.ConfirmFilePath(), temp_ / "Installer.exe.confirm");
    // With an empty checksum the MD5 of the installer's bytes is worked out and recorded, so the
    // installer must be on disk by now.
    ASSERT_TRUE(installer.WriteConfirmFile(""));
    const ConfirmRecord record = ReadConfirmFile(installer.ConfirmFilePath());
    EXPECT_EQ(record.size, 5000);
    EXPECT_EQ(record.checksum, md5Of(bytes));
    // The size is written as quoted text, though the table above shows that a bare number is
    // accepted on reading.
    EXPECT_THAT(readBytes(installer.ConfirmFilePath()), ::testing::HasSubstr("\"size\": \"5000\""));
    installer.UpdateStatus("1.0", "1.2");
    EXPECT_EQ(installer.GetStatus(), kStatusInstallerAvailable);

    // A given checksum is stored as it stands, without being compared to the file, and replaces
    // the earlier record.
    ASSERT_TRUE(installer.WriteConfirmFile("given"));
    EXPECT_EQ(ReadConfirmFile(installer.ConfirmFilePath()).checksum, "given");
    // The file now has 5004 bytes against the 5000 recorded, which is enough to void the record;
    // the status check then removes the confirm file.
    writeBytes(installerPath(), bytes + "more");
    installer.UpdateStatus("1.0", "1.2");
    EXPECT_EQ(installer.GetStatus(), kStatusUpdateNeeded) << "no longer the file verified";
    EXPECT_EQ(installer.ResumeOffset(), 0);
    EXPECT_FALSE(std::filesystem::exists(installer.ConfirmFilePath()));
}

// Writing through the link would overwrite a file outside the updater's own names. The end state
// must be a regular file holding the record, with the link's old target unchanged.
TEST_F(InstallerStatusTest, TheConfirmFileReplacesALinkAtItsName) {
    writeBytes(installerPath(), std::string(5000, 'i'));
    writeBytes(temp_ / "outside", "the user's own");
    std::filesystem::create_symlink(temp_ / "outside", temp_ / "Installer.exe.confirm");
    Installer installer;
    installer.Init("http://h/Installer.exe", installerPath(), kStatusError, "1.0", "1.2");
    ASSERT_TRUE(installer.WriteConfirmFile("given"));
    EXPECT_EQ(readBytes(temp_ / "outside"), "the user's own");
    EXPECT_FALSE(std::filesystem::is_symlink(installer.ConfirmFilePath()));
    EXPECT_EQ(ReadConfirmFile(installer.ConfirmFilePath()).checksum, "given");
}

// The getters can be called before Init and give fixed values, so a caller can tell an unused
// installer by its status alone.
TEST_F(InstallerStatusTest, ANewInstallerIsAnErrorUntilInitialised) {
    const Installer installer;
    EXPECT_FALSE(installer.IsInitialised());
    EXPECT_EQ(installer.GetStatus(), kStatusError);
    EXPECT_EQ(installer.InstallProgress(), -1.0);
    EXPECT_EQ(installer.ResumeOffset(), 0);
}

}  // namespace
}  // namespace Corvane::UpdateManager
