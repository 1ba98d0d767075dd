// Download jobs against the local server: fresh, resumed and restarted
// transfers, every way a transfer or its file can go wrong, and stopping.
// Each ends in its state word, and a verified file holds the served bytes.

#include "local_server.h"
#include "updater/downloader_backgrounder.h"
#include "updater_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace Corvane::UpdateManager {
namespace {

using ostinar::test::LocalServer;
using ostinar::test::md5Of;
using ostinar::test::readBytes;
using ostinar::test::Route;
using ostinar::test::servedBytes;
using ostinar::test::waitUntil;
using ostinar::test::writeBytes;
using ::testing::HasSubstr;
using Job = DownloaderBackgrounder;

constexpr std::size_t kFileBytes = 20000;

class DownloaderTest : public ostinar::test::UpdaterTest {
protected:
    DownloaderTest() : file_(servedBytes(kFileBytes)) {}

    // The state the job ends in, once it has left "launched" and
    // "downloading"; -1 when it does not.
    static std::int32_t finish(Job& job) {
        std::int32_t state = -1;
        const bool ended = waitUntil([&] {
            state = job.State();
            return state != Job::kStateLaunched && state != Job::kStateDownloading;
        });
        return ended ? state : -1;
    }

    Job::Data data(const std::string& url, std::int64_t resumeOffset = 0) const {
        return {url, (temp_ / "Installer.exe").string(), md5Of(file_), std::int64_t(file_.size()),
                resumeOffset};
    }
    std::string onDisk() const { return readBytes(temp_ / "Installer.exe"); }
    // What a download not verified (yet) left beside the installer's name.
    std::string partOnDisk() const { return readBytes(temp_ / "Installer.exe.part"); }

    std::string file_;
    LocalServer server_;
};

struct DownloadCase {
    std::string name;
    Route route;
    std::size_t partialBytes;  // of the served file, on disk before the launch
    std::int64_t resumeOffset;
    std::string checksum;  // "served": the served file's digest
    std::int64_t size;     // -1: the served file's size
    std::int32_t state;
    std::string range;  // of the request the server saw
};

TEST_F(DownloaderTest, EachTransferEndsInItsState) {
    const std::string served = "served";
    const std::int64_t whole = -1;
    const std::string from3000 = "bytes=3000-";
    const std::int32_t ok = Job::kStateVerified, stopped = Job::kStateStopped, failed = Job::kStateFailed;
    const std::vector<DownloadCase> cases = {
        {"fresh", {.body = file_}, 0, 0, served, whole, ok, ""},
        {"resumed", {.body = file_}, 3000, 3000, served, whole, ok, from3000},
        {"offset not the file's size", {.body = file_}, 3000, 2000, served, whole, ok, ""},
        {"already complete", {.body = file_}, kFileBytes, kFileBytes, served, whole, ok, "bytes=20000-"},
        {"range ignored", {.body = file_, .ignoreRange = true}, 3000, 3000, served, whole, ok, from3000},
        {"range ignored, no checksum", {.body = file_, .ignoreRange = true}, 3000, 3000, "", 0, ok, from3000},
        {"206 from elsewhere", {.body = file_, .rangeFrom = 0}, 3000, 3000, served, whole, failed, from3000},
        {"dropped", {.body = file_, .dropAfter = 9000}, 0, 0, served, whole, stopped, ""},
        {"short body", {.body = file_, .extraLength = 100}, 0, 0, "", kFileBytes + 100, stopped, ""},
        {"corrupted byte", {.body = file_, .corruptAt = 12345}, 0, 0, served, whole, failed, ""},
        {"wrong checksum", {.body = file_}, 0, 0, md5Of("other"), whole, failed, ""},
        {"capital checksum", {.body = file_}, 0, 0, "CAPITAL", whole, failed, ""},
        {"no checksum", {.body = file_}, 0, 0, "", whole, ok, ""},
        {"description size differs", {.body = file_}, 0, 0, "", kFileBytes + 1, failed, ""},
        {"no length, no checksum", {.body = file_, .noLength = true}, 0, 0, "", 0, failed, ""},
        {"no length, no checksum, size", {.body = file_, .noLength = true}, 0, 0, "", whole, failed, ""},
        {"no length", {.body = file_, .noLength = true}, 0, 0, served, whole, failed, ""},
        {"not found", {.body = "gone", .status = 404}, 0, 0, served, whole, failed, ""},
        {"416 bad total",
         {.status = 416, .contentRange = "bytes */x"},
         3000,
         3000,
         served,
         whole,
         failed,
         from3000},
    };
    for (const DownloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        LocalServer server;
        server.route("/Installer.exe", c.route);
        std::filesystem::remove(temp_ / "Installer.exe");
        std::filesystem::remove(temp_ / "Installer.exe.part");
        if (c.partialBytes > 0) writeBytes(temp_ / "Installer.exe.part", file_.substr(0, c.partialBytes));
        Job job("soft/OST");
        Job::Data request = data(server.url("/Installer.exe"), c.resumeOffset);
        if (c.checksum != served) request.checksum = c.checksum;
        if (c.size != whole) request.size = c.size;
        if (c.checksum == "CAPITAL") {
            std::string upper = md5Of(file_);
            for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            request.checksum = upper;
        }
        job.Launch(request);
        EXPECT_EQ(finish(job), c.state);
        ASSERT_FALSE(server.requests().empty());
        EXPECT_EQ(server.requests()[0].range, c.range);
        if (c.state == Job::kStateVerified) {
            EXPECT_TRUE(onDisk() == file_) << onDisk().size() << " bytes on disk";
            EXPECT_EQ(job.Checksum(), request.checksum.empty() ? "" : md5Of(file_));
        }
        if (c.state == Job::kStateStopped) {
            EXPECT_TRUE(partOnDisk() == file_.substr(0, partOnDisk().size()));
        }
        if (c.state != Job::kStateVerified) {
            EXPECT_FALSE(std::filesystem::exists(temp_ / "Installer.exe"))
                << "only a verified file takes the name";
        }
    }
}

TEST_F(DownloaderTest, AHostileServerLeavesTheFileAtTheInstallersNameAsItWas) {
    const std::string users = "the user's own file";
    const std::int32_t stopped = Job::kStateStopped, failed = Job::kStateFailed;
    struct HostileCase {
        std::string name;
        std::string target;  // on the local server; a full address when it has a scheme
        Route route;
        std::string checksum;  // "served": the served file's digest
        std::int64_t size;     // -1: the served file's size
        std::int32_t state;
        bool partLeft;  // the bytes received stay beside the name, for the status machine
    };
    const std::string served = "served";
    const std::vector<HostileCase> cases = {
        {"file address", "file:///Installer.exe", {}, served, -1, stopped, false},
        {"credentials over http",
         "http://user:secret@HOST/Installer.exe",
         {.body = file_},
         served,
         -1,
         stopped,
         false},
        {"redirect to a file",
         "/Installer.exe",
         {.body = "file:///etc/passwd", .status = 302},
         served,
         -1,
         failed,
         false},
        {"416 with a bogus range",
         "/Installer.exe",
         {.status = 416, .contentRange = "bytes */x"},
         served,
         -1,
         failed,
         false},
        {"more announced than declared",
         "/Installer.exe",
         {.body = std::string(49'000, 'x')},
         "",
         10,
         failed,
         false},
        {"declared larger than any installer",
         "/Installer.exe",
         {.body = file_},
         "",
         std::int64_t(1) << 40,
         failed,
         false},
        {"announced larger than any installer",
         "/Installer.exe",
         {.body = file_, .extraLength = 100'000'000'000},
         "",
         0,
         failed,
         false},
        {"checksum fails", "/Installer.exe", {.body = file_}, md5Of("other"), -1, failed, true},
        {"size fails", "/Installer.exe", {.body = file_}, served, kFileBytes + 1, failed, true},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        LocalServer server;
        server.route("/Installer.exe", c.route);
        std::filesystem::remove(temp_ / "Installer.exe.part");
        writeBytes(temp_ / "Installer.exe", users);
        std::string url = c.target.find(':') == std::string::npos ? server.url(c.target) : c.target;
        if (const std::size_t host = url.find("HOST"); host != std::string::npos)
            url.replace(host, 4, server.url("").substr(std::string("http://").size()));
        Job job("soft/OST");
        Job::Data request = data(url);
        if (c.checksum != served) request.checksum = c.checksum;
        if (c.size != -1) request.size = c.size;
        job.Launch(request);
        EXPECT_EQ(finish(job), c.state);
        EXPECT_EQ(onDisk(), users);
        EXPECT_EQ(std::filesystem::exists(temp_ / "Installer.exe.part"), c.partLeft);
        EXPECT_LE(partOnDisk().size(), file_.size());
    }
    // A download that holds replaces the file of that name.
    server_.route("/Installer.exe", {.body = file_});
    Job job("soft/OST");
    job.Launch(data(server_.url("/Installer.exe")));
    EXPECT_EQ(finish(job), Job::kStateVerified);
    EXPECT_TRUE(onDisk() == file_);
    EXPECT_FALSE(std::filesystem::exists(temp_ / "Installer.exe.part"));
}

TEST_F(DownloaderTest, APartialFileThatIsALinkIsReplacedNotWrittenThrough) {
    writeBytes(temp_ / "outside", "outside");
    std::filesystem::create_symlink(temp_ / "outside", temp_ / "Installer.exe.part");
    server_.route("/Installer.exe", {.body = file_});
    Job job("soft/OST");
    job.Launch(data(server_.url("/Installer.exe")));
    EXPECT_EQ(finish(job), Job::kStateVerified);
    EXPECT_EQ(readBytes(temp_ / "outside"), "outside");
    EXPECT_TRUE(onDisk() == file_);
}

TEST_F(DownloaderTest, InterruptedDownloadResumesFromItsFile) {
    server_.route("/Installer.exe", {.body = file_, .dropAfter = 9000, .drops = 2});
    Job job("soft/OST");
    const std::vector<std::int32_t> states = {Job::kStateStopped, Job::kStateStopped, Job::kStateVerified};
    for (std::int32_t expected : states) {
        const auto kept = std::int64_t(partOnDisk().size());
        job.Launch(data(server_.url("/Installer.exe"), kept));
        EXPECT_EQ(finish(job), expected);
    }
    EXPECT_TRUE(onDisk() == file_) << onDisk().size() << " bytes on disk";
    std::vector<std::string> ranges;
    for (const auto& recorded : server_.requests()) ranges.push_back(recorded.range);
    EXPECT_EQ(ranges, (std::vector<std::string>{"", "bytes=9000-", "bytes=18000-"}));
    EXPECT_DOUBLE_EQ(job.Progress(), 1.0);
}

TEST_F(DownloaderTest, UnreachableServerLeavesAResumableStop) {
    Job job("soft/OST");
    job.Launch(data("127.0.0.1:1/Installer.exe"));
    EXPECT_EQ(finish(job), Job::kStateStopped);
}

TEST_F(DownloaderTest, FtpAddressIsLeftLaunched) {
    Job job("soft/OST");
    job.Launch(data("FTP://127.0.0.1/Installer.exe"));
    job.Stop(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(job.State(), Job::kStateLaunched);
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(DownloaderTest, StopWhileIdleQueuesNothing) {
    server_.route("/Installer.exe", {.body = file_});
    Job job("soft/OST");
    job.Stop(false);
    job.Stop(true);
    job.Launch(data(server_.url("/Installer.exe")));
    EXPECT_EQ(finish(job), Job::kStateVerified);
    job.Stop(false);  // after the end: nothing runs, nothing is queued
    job.Launch(data(server_.url("/Installer.exe"), std::int64_t(kFileBytes)));
    EXPECT_EQ(finish(job), Job::kStateVerified);
}

TEST_F(DownloaderTest, StopTakesEffectAfterTheCurrentChunk) {
    server_.route("/Installer.exe",
                  {.body = file_, .chunkBytes = 1024, .pause = std::chrono::milliseconds(15)});
    Job job("soft/OST");
    job.Launch(data(server_.url("/Installer.exe")));
    ASSERT_TRUE(waitUntil([&] { return job.State() == Job::kStateDownloading && job.Progress() > 0.0; }));
    job.Stop(true);
    EXPECT_EQ(job.State(), Job::kStateStopped);
    const std::string kept = partOnDisk();
    EXPECT_GT(kept.size(), 0u);
    EXPECT_LT(kept.size(), file_.size());
    EXPECT_EQ(kept.size() % 8192, 0u);
    EXPECT_TRUE(kept == file_.substr(0, kept.size()));

    // The stop was spent on that download: the next one runs to the end.
    job.Launch(data(server_.url("/Installer.exe"), std::int64_t(kept.size())));
    EXPECT_EQ(finish(job), Job::kStateVerified);
    EXPECT_TRUE(onDisk() == file_) << onDisk().size() << " bytes on disk";
}

TEST_F(DownloaderTest, DestroyingAJobMidTransferStopsAndJoinsIt) {
    // The whole transfer takes minutes of server pauses, one read of the
    // downloader about a third of a second: a stop that waited for the
    // transfer, or for the queued second launch, could never meet the bound,
    // while a loaded machine has seconds to spare.
    const std::string longFile = servedBytes(4'000'000, 2);
    server_.route("/Installer.exe",
                  {.body = longFile, .chunkBytes = 512, .pause = std::chrono::milliseconds(20)});
    auto job = std::make_unique<Job>("soft/OST");
    Job::Data request = data(server_.url("/Installer.exe"));
    request.checksum = md5Of(longFile);
    request.size = std::int64_t(longFile.size());
    job->Launch(request);
    ASSERT_TRUE(waitUntil([&] { return job->State() == Job::kStateDownloading; }));
    job->Launch(request);  // queued behind the running transfer, never started
    const auto destroyed = std::chrono::steady_clock::now();
    job.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - destroyed, std::chrono::seconds(20));
    EXPECT_EQ(server_.requests().size(), 1u);
    EXPECT_LT(partOnDisk().size(), longFile.size());
}

TEST_F(DownloaderTest, LogsNameTheFileButNeverThePassword) {
    Job job("soft/OST");
    job.Launch(data("https://user:s3cret@127.0.0.1:1/Installer.exe"));
    EXPECT_EQ(finish(job), Job::kStateStopped);
    job.Launch(data("http://user:s3cret@127.0.0.1:1/Installer.exe"));
    EXPECT_EQ(finish(job), Job::kStateStopped);
    const std::string log = finishLog();
    EXPECT_THAT(log, HasSubstr("HttpDownload Start https://user@127.0.0.1:1/Installer.exe -> "));
    EXPECT_THAT(log, ::testing::Not(HasSubstr("s3cret")));
}

}  // namespace
}  // namespace Corvane::UpdateManager
