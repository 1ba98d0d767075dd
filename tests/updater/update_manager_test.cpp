// The update manager against the local resources server: the entries it
// makes and the events it sends, the status each server answer leads to,
// download file names that cannot be used, the transitions of the status
// machine, a download address changed under a running download, and
// finished installs handled one at a time.

#include "platform/system/code_signature.h"
#include "release_server.h"
#include "tools/installer-signing/installer_signing.h"
#include "updater/install_thread.h"
#include "updater/update_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace Corvane::UpdateManager {
namespace {

using ostinar::CSingleton;
using ostinar::test::LocalServer;
using ostinar::test::md5Of;
using ostinar::test::readBytes;
using ostinar::test::RecordedRequest;
using ostinar::test::Release;
using ostinar::test::Route;
using ostinar::test::routeWith;
using ostinar::test::ScopedEnv;
using ostinar::test::servedBytes;
using ostinar::test::waitUntil;
using ostinar::test::writeBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kPlatform = "testos";
const ProductKey kKey{"OST", "soft"};

class UpdateManagerTest : public ostinar::test::UpdaterTest,
                          public IEventListener<ProductChangedEvent>,
                          public IEventListener<ProductListChangedEvent>,
                          public IEventListener<DownloadProgressEvent>,
                          public IEventListener<InstallFinishedEvent> {
public:  // the tables' lambdas arrange through the fixture
    UpdateManagerTest()
        : config_("XDG_CONFIG_HOME", (temp_ / "config").c_str()),
          downloadDir_("XDG_DOWNLOAD_DIR", (temp_ / "downloads").c_str()) {
        std::filesystem::create_directories(temp_ / "downloads");
        release_.bytes = servedBytes(20000);
    }
    ~UpdateManagerTest() override { manager_.reset(); }

    void OnEvent(const ProductChangedEvent& e) override { events_.push_back("changed " + e.sku); }
    void OnEvent(const ProductListChangedEvent&) override { events_.push_back("list"); }
    void OnEvent(const DownloadProgressEvent& e) override {
        if (e.done) events_.push_back("done " + e.sku + " " + std::to_string(e.progress));
    }
    void OnEvent(const InstallFinishedEvent& e) override {
        events_.push_back("finished " + e.sku + (e.success ? " ok" : " failed"));
    }

    UpdateManager& makeManager(const std::string& server) {
        manager_ = std::make_unique<UpdateManager>("", server, kPlatform);
        manager_->EventSource<ProductChangedEvent>::AddListener(this);
        manager_->EventSource<ProductListChangedEvent>::AddListener(this);
        manager_->EventSource<DownloadProgressEvent>::AddListener(this);
        manager_->EventSource<InstallFinishedEvent>::AddListener(this);
        return *manager_;
    }
    // A manager asking the fixture's server, with the release served and
    // the product added as the updater adds it.
    UpdateManager& added(Route file = {}) {
        ostinar::test::serveRelease(server_, kPlatform, release_, file);
        makeManager(server_.url("")).AddProduct(kKey, "0.0");
        events_.clear();
        return *manager_;
    }

    ProductEntry& entry() { return manager_->GetProduct(kKey); }
    UpdateStatus status() { return entry().installer.GetStatus(); }
    std::filesystem::path installerFile() const { return temp_ / "downloads" / release_.file; }

    void writePartial(std::size_t bytes) const {
        writeBytes(PartialFilePath(installerFile()), release_.bytes.substr(0, bytes));
    }
    // The whole installer with the confirm file a verified download leaves.
    void writeVerified() {
        writeBytes(installerFile(), release_.bytes);
        writeBytes(temp_ / "downloads" / (release_.file + ".confirm"),
                   R"({"size": ")" + std::to_string(release_.bytes.size()) + R"(", "checksum": ")" +
                       md5Of(release_.bytes) + "\"}");
    }
    // Polls until the download in progress has ended.
    UpdateStatus settle() {
        waitUntil([&] {
            manager_->UpdateStates();
            return status() != kStatusDownloadInProgress;
        });
        return status();
    }
    std::vector<RecordedRequest> fileRequests() const {
        std::vector<RecordedRequest> found;
        for (const auto& request : server_.requests())
            if (request.target.starts_with("/files/")) found.push_back(request);
        return found;
    }

    ScopedEnv config_;
    ScopedEnv downloadDir_;
    LocalServer server_;
    Release release_;
    std::unique_ptr<UpdateManager> manager_;
    std::vector<std::string> events_;
};

TEST_F(UpdateManagerTest, AFirstAddSendsTheProductThenTheListAndASecondOnlyTheList) {
    ostinar::test::serveRelease(server_, kPlatform, release_);
    UpdateManager& manager = makeManager(server_.url(""));
    manager.AddProduct(kKey, "0.0");
    EXPECT_THAT(events_, ElementsAre("changed OST", "list"));
    EXPECT_EQ(status(), kStatusUpdateNeeded);
    EXPECT_EQ(entry().installer.Path(), installerFile());
    EXPECT_EQ(entry().installer.Url(), server_.url("/files/" + release_.file));
    events_.clear();
    manager.AddProduct(kKey, "0.0");
    EXPECT_THAT(events_, ElementsAre("list"));
    ASSERT_EQ(server_.requests().size(), 2u);
    EXPECT_EQ(server_.requests()[0].target, "/api/resources/soft/OST/testos/latest");
}

TEST_F(UpdateManagerTest, EachServerAnswerGivesItsStatus) {
    struct Case {
        std::string name;
        std::function<void(UpdateManagerTest&)> arrange;
        UpdateStatus status;
        std::string latest;
        std::string local = "0.0";
    };
    const std::vector<Case> cases = {
        {"newer release", [](UpdateManagerTest&) {}, kStatusUpdateNeeded, "1.2.0"},
        {"server unreachable", [](UpdateManagerTest& t) { t.release_.sku = "unreachable"; }, kStatusUnknown,
         ""},
        {"no such product",
         [](UpdateManagerTest& t) {
             t.release_.sku = "OTHER";
             Route notFound;
             notFound.status = 404;
             t.server_.route(ostinar::test::resourcesTarget("OST", kPlatform), notFound);
         },
         kStatusUnknown, ""},
        {"version with a part above 16 bits", [](UpdateManagerTest& t) { t.release_.version = "1.70000"; },
         kStatusUnknown, "1.70000"},
        {"system outside the release's window",
         [](UpdateManagerTest& t) { t.release_.platformMin = "999.0"; }, kStatusOsNotSupported, "1.2.0"},
        {"no version", [](UpdateManagerTest& t) { t.release_.version = ""; }, kStatusUnknown, ""},
        {"the same version installed", [](UpdateManagerTest&) {}, kStatusUpToDate, "1.2.0", "1.2"},
        {"part of the installer on disk", [](UpdateManagerTest& t) { t.writePartial(7000); },
         kStatusDownloadPaused, "1.2.0"},
        {"verified installer on disk", [](UpdateManagerTest& t) { t.writeVerified(); },
         kStatusInstallerAvailable, "1.2.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        release_ = Release{};
        release_.bytes = servedBytes(20000);
        std::filesystem::remove_all(temp_ / "downloads");
        std::filesystem::create_directories(temp_ / "downloads");
        c.arrange(*this);
        ostinar::test::serveRelease(server_, kPlatform, release_);
        const bool unreachable = release_.sku == "unreachable";
        UpdateManager& manager = makeManager(unreachable ? "http://127.0.0.1:1" : server_.url(""));
        manager.AddProduct(kKey, c.local);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(entry().description.version, c.latest);
        if (c.status == kStatusDownloadPaused) {
            EXPECT_EQ(entry().installer.ResumeOffset(), 7000);
        }
    }
    manager_.reset();
    EXPECT_THAT(finishLog(), HasSubstr(" Could not connect to resources server."));
}

TEST_F(UpdateManagerTest, AnUnreachableServerIsAskedOncePerRefresh) {
    UpdateManager& manager = makeManager("http://127.0.0.1:1");
    manager.ProcessProductInfo({{{"A", "soft"}, "0.0"}, {{"B", "soft"}, "0.0"}});
    EXPECT_NO_THROW(manager.GetProduct({"B", "soft"}));
    manager_.reset();
    const std::string log = finishLog();
    EXPECT_EQ(log.find("Could not connect"), log.rfind("Could not connect"));
}

TEST_F(UpdateManagerTest, DownloadAddressesThatNameNoFileAreRefused) {
    const std::filesystem::path downloads = temp_ / "downloads";
    UpdateManager& manager = makeManager(server_.url(""));
    EXPECT_EQ(manager.InstallerPathFor("http://h/a/Setup.exe"), downloads / "Setup.exe");
    EXPECT_EQ(manager.InstallerPathFor("Setup.exe"), downloads / "Setup.exe");
    for (const std::string permalink :
         {"http://user:secret@h/files/", "http://h/files/.", "http://h/files/..", ".."}) {
        SCOPED_TRACE(permalink);
        EXPECT_TRUE(manager.InstallerPathFor(permalink).empty());
        writeBytes(downloads / "other.txt", "kept");
        release_.permalink = permalink;
        ostinar::test::serveRelease(server_, kPlatform, release_);
        makeManager(server_.url("")).AddProduct(kKey, "0.0");
        EXPECT_EQ(status(), kStatusUpdateNeeded);
        EXPECT_FALSE(manager_->LaunchDownload(kKey, true));
        EXPECT_FALSE(manager_->LaunchDownload(kKey, false));
        EXPECT_TRUE(manager_->RemoveDownload(kKey));
        EXPECT_EQ(readBytes(downloads / "other.txt"), "kept");
        EXPECT_TRUE(fileRequests().empty());
    }
    manager_.reset();
    const std::string log = finishLog();
    EXPECT_THAT(log, HasSubstr("The download address http://user@h/files/ of Ostinar (OST) names no file"));
    EXPECT_THAT(log, HasSubstr("No download file for Ostinar (soft/OST)"));
    EXPECT_THAT(log, ::testing::Not(HasSubstr("secret")));
}

TEST_F(UpdateManagerTest, TheDumpShowsTheAddressWithoutItsPassword) {
    release_.permalink = "http://user:secret@127.0.0.1:1/files/Setup.exe";
    ostinar::test::serveRelease(server_, kPlatform, release_);
    makeManager(server_.url("")).AddProduct(kKey, "0.0");
    manager_.reset();
    const std::string log = finishLog();
    EXPECT_THAT(log, HasSubstr("URL:            http://user@127.0.0.1:1/files/Setup.exe"));
    EXPECT_THAT(log, HasSubstr("Status:         update needed"));
    EXPECT_THAT(log, ::testing::Not(HasSubstr("secret")));
}

TEST_F(UpdateManagerTest, TransitionsOfTheStatusMachine) {
    using Fixture = UpdateManagerTest;
    struct Case {
        std::string name;
        std::function<void(Fixture&)> arrange;  // after the product was added
        std::function<bool(Fixture&)> trigger;
        UpdateStatus start;
        bool returned;
        UpdateStatus end;
    };
    auto none = [](Fixture&) {};
    auto launch = [](bool force) {
        return [force](Fixture& t) { return t.manager_->LaunchDownload(kKey, force); };
    };
    auto install = [](Fixture& t) { return t.manager_->LaunchInstall(kKey, true); };
    auto poll = [](Fixture& t) {
        t.manager_->UpdateStates();
        return true;
    };
    auto downloadToEnd = [](Fixture& t) { return t.manager_->LaunchDownload(kKey, false) && t.settle() > 0; };
    auto remove = [](Fixture& t) { return t.manager_->RemoveDownload(kKey); };
    auto serve = [](Route file) {
        return [file](Fixture& t) { ostinar::test::serveRelease(t.server_, kPlatform, t.release_, file); };
    };
    const std::vector<Case> cases = {
        {"download from update needed", none, launch(false), kStatusUpdateNeeded, true,
         kStatusDownloadInProgress},
        {"download resumed", [](Fixture& t) { t.writePartial(100); }, launch(false), kStatusDownloadPaused,
         true, kStatusDownloadInProgress},
        {"download again after an error", none, launch(false), kStatusDownloadError, true,
         kStatusDownloadInProgress},
        {"no download of a verified installer", [](Fixture& t) { t.writeVerified(); }, launch(false),
         kStatusInstallerAvailable, false, kStatusInstallerAvailable},
        {"no download when up to date", [](Fixture& t) { t.entry().description.localVersion = "1.2.0"; },
         launch(false), kStatusUpdateNeeded, false, kStatusUpToDate},
        {"forced download of a verified installer", [](Fixture& t) { t.writeVerified(); }, launch(true),
         kStatusInstallerAvailable, true, kStatusDownloadInProgress},
        {"install requested", [](Fixture& t) { t.writeVerified(); }, install, kStatusInstallerAvailable, true,
         kStatusInstallerStart},
        {"no install without an installer", none, install, kStatusUpdateNeeded, false, kStatusUpdateNeeded},
        {"poll: installer gone", [](Fixture& t) { t.writeVerified(); },
         [&](Fixture& t) {
             std::filesystem::remove(t.installerFile());
             return poll(t);
         },
         kStatusInstallerAvailable, true, kStatusUpdateNeeded},
        {"poll: installer changed after its check", [](Fixture& t) { t.writeVerified(); },
         [&](Fixture& t) {
             writeBytes(t.installerFile(), t.release_.bytes + "x");
             return poll(t);
         },
         kStatusInstallerAvailable, true, kStatusUpdateNeeded},
        {"poll: partial installer", [](Fixture& t) { t.writePartial(100); }, poll, kStatusDownloadPaused,
         true, kStatusDownloadPaused},
        {"poll: install complete stays", none, poll, kStatusInstallComplete, true, kStatusInstallComplete},
        {"poll: unsupported system stays", [](Fixture& t) { t.writeVerified(); }, poll, kStatusOsNotSupported,
         true, kStatusOsNotSupported},
        {"poll: download verified", none, downloadToEnd, kStatusUpdateNeeded, true,
         kStatusInstallerAvailable},
        {"poll: download interrupted", serve(routeWith([](Route& r) { r.dropAfter = 5000; })), downloadToEnd,
         kStatusUpdateNeeded, true, kStatusDownloadPaused},
        {"poll: download corrupted", serve(routeWith([](Route& r) { r.corruptAt = 10; })), downloadToEnd,
         kStatusUpdateNeeded, true, kStatusDownloadError},
        {"download removed", [](Fixture& t) { t.writeVerified(); }, remove, kStatusInstallerAvailable, true,
         kStatusUpdateNeeded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(temp_ / "downloads");
        std::filesystem::create_directories(temp_ / "downloads");
        added();
        c.arrange(*this);
        entry().installer.UpdateStatus("0.0", "1.2.0");
        if (c.start == kStatusDownloadError || c.start == kStatusInstallComplete ||
            c.start == kStatusOsNotSupported)
            entry().installer.SetStatus(c.start);
        ASSERT_EQ(status(), c.start);
        EXPECT_EQ(c.trigger(*this), c.returned);
        EXPECT_EQ(status(), c.end);
        manager_.reset();
    }
}

TEST_F(UpdateManagerTest, AForcedDownloadStartsFromByteZero) {
    added();
    writeVerified();
    ASSERT_TRUE(manager_->LaunchDownload(kKey, true));
    EXPECT_FALSE(std::filesystem::exists(temp_ / "downloads" / (release_.file + ".confirm")));
    EXPECT_EQ(settle(), kStatusInstallerAvailable);
    ASSERT_EQ(fileRequests().size(), 1u);
    EXPECT_EQ(fileRequests()[0].range, "");
    EXPECT_EQ(readBytes(installerFile()), release_.bytes);
}

TEST_F(UpdateManagerTest, AFileOfTheInstallersNameIsReplacedOnlyByAVerifiedDownload) {
    const std::string users = "the user's own Setup";
    added(routeWith([](Route& r) { r.corruptAt = 10; }));
    writeBytes(installerFile(), users);
    entry().installer.UpdateStatus("0.0", "1.2.0");
    EXPECT_EQ(status(), kStatusUpdateNeeded) << "a file no confirm file records is not a download";
    ASSERT_TRUE(manager_->LaunchDownload(kKey, false));
    EXPECT_EQ(settle(), kStatusDownloadError);
    EXPECT_EQ(readBytes(installerFile()), users);
    ASSERT_TRUE(manager_->RemoveDownload(kKey));
    EXPECT_EQ(readBytes(installerFile()), users) << "removing a failed download leaves it";

    ostinar::test::serveRelease(server_, kPlatform, release_);
    ASSERT_TRUE(manager_->LaunchDownload(kKey, false));
    EXPECT_EQ(settle(), kStatusInstallerAvailable);
    EXPECT_EQ(readBytes(installerFile()), release_.bytes);
    ASSERT_TRUE(manager_->RemoveDownload(kKey));
    EXPECT_FALSE(std::filesystem::exists(installerFile())) << "a verified download of ours goes";
}

TEST_F(UpdateManagerTest, AVerifiedDownloadSendsItsEndThenTheChange) {
    added();
    ASSERT_TRUE(manager_->LaunchDownload(kKey, false));
    EXPECT_EQ(settle(), kStatusInstallerAvailable);
    EXPECT_THAT(events_, ElementsAre("done OST 1.000000", "changed OST"));
    const ConfirmRecord confirm = ReadConfirmFile(entry().installer.ConfirmFilePath());
    EXPECT_EQ(confirm.size, std::int64_t(release_.bytes.size()));
    EXPECT_EQ(confirm.checksum, md5Of(release_.bytes));
}

TEST_F(UpdateManagerTest, InstallCompleteSendsAChangeAtEveryPoll) {
    added();
    entry().installer.SetStatus(kStatusInstallComplete);
    for (int i = 0; i < 3; ++i) manager_->UpdateStates();
    EXPECT_THAT(events_, ElementsAre("changed OST", "changed OST", "changed OST"));
}

TEST_F(UpdateManagerTest, AnAddressChangedDuringADownloadKeepsItsFileUntilTheEnd) {
    added(routeWith([](Route& r) {
        r.chunkBytes = 1000;
        r.pause = std::chrono::milliseconds(20);
    }));
    const std::filesystem::path first = installerFile();
    ASSERT_TRUE(manager_->LaunchDownload(kKey, false));
    Release next = release_;
    next.version = "1.3.0";
    next.file = "Ostinar-1.3.0.exe";
    next.bytes = servedBytes(3000, 7);
    ostinar::test::serveRelease(server_, kPlatform, next);
    manager_->RescanProduct(kKey);
    EXPECT_EQ(entry().description.version, "1.3.0");
    EXPECT_EQ(entry().installer.Path(), first);
    EXPECT_EQ(status(), kStatusDownloadInProgress);
    // The old release arrives whole, then the entry moves to the new one.
    EXPECT_EQ(settle(), kStatusUpdateNeeded);
    EXPECT_EQ(readBytes(first), release_.bytes);
    EXPECT_EQ(entry().installer.Path(), temp_ / "downloads" / next.file);
    EXPECT_EQ(entry().installer.Url(), server_.url("/files/" + next.file));
}

TEST_F(UpdateManagerTest, ControlsOnAnUnknownProductRefuse) {
    UpdateManager& manager = makeManager(server_.url(""));
    const ProductKey unknown{"NONE", "soft"};
    EXPECT_FALSE(manager.LaunchDownload(unknown, true));
    EXPECT_FALSE(manager.RemoveDownload(unknown));
    EXPECT_FALSE(manager.StopDownload(unknown, true));
    EXPECT_FALSE(manager.LaunchInstall(unknown, true));
    EXPECT_THROW(manager.GetProduct(unknown), std::out_of_range);
    EXPECT_EQ(UpdateStatusToString(12), "<error state unknown>");
    EXPECT_EQ(UpdateStatusToString(-1), "<error state unknown>");
    EXPECT_EQ(UpdateStatusToString(10), "latest update doesn't support this OS");
}

// Installs run signed test installers: scripts that record that they ran.
class UpdateManagerInstallTest : public UpdateManagerTest {
protected:
    UpdateManagerInstallTest() : keys_(ostinar::signing::generateKeyPair()) {
        writeBytes(temp_ / "trust" / "release.pem", keys_.publicPem);
        ostinar::setTrustedKeysFolderForTesting(temp_ / "trust");
    }
    ~UpdateManagerInstallTest() override {
        manager_.reset();
        ostinar::setTrustedKeysFolderForTesting(std::nullopt);
    }
    std::string installer(const std::string& record) const {
        return ostinar::signing::signProgram(
            "#!/bin/sh\nsleep 0.2\necho ran > '" + (temp_ / record).string() + "'\n", keys_.privatePem);
    }
    ostinar::signing::KeyPair keys_;
};

TEST_F(UpdateManagerInstallTest, FinishedInstallsAreHandledOnePerCall) {
    std::vector<ProductKey> keys;
    for (const std::string sku : {"A", "B"}) {
        Release release;
        release.sku = sku;
        release.file = sku + "-setup.exe";
        release.bytes = installer("ran-" + sku);
        ostinar::test::serveRelease(server_, kPlatform, release);
        keys.push_back({sku, "soft"});
    }
    UpdateManager& manager = makeManager(server_.url(""));
    for (const ProductKey& key : keys) {
        manager.AddProduct(key, "0.0");
        ASSERT_TRUE(manager.LaunchDownload(key, false));
    }
    ASSERT_TRUE(waitUntil([&] {
        manager.UpdateStates();
        return manager.GetProduct(keys[0]).installer.GetStatus() == kStatusInstallerAvailable &&
               manager.GetProduct(keys[1]).installer.GetStatus() == kStatusInstallerAvailable;
    }));
    for (const ProductKey& key : keys) ASSERT_TRUE(manager.LaunchInstall(key, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(std::filesystem::exists(temp_ / "ran-A"));  // nothing runs before the poll
    EXPECT_EQ(manager.GetProduct(keys[0]).installer.GetStatus(), kStatusInstallerStart);
    manager.UpdateStates();
    EXPECT_EQ(manager.GetProduct(keys[0]).installer.GetStatus(), kStatusInstallInProgress);
    ASSERT_TRUE(waitUntil([&] {
        return manager.GetProduct(keys[0]).installer.GetStatus() == kStatusInstallComplete &&
               manager.GetProduct(keys[1]).installer.GetStatus() == kStatusInstallComplete;
    }));
    ASSERT_TRUE(waitUntil([] { return CSingleton<InstallThread>::GetInstance()->HasCompleted(); }));
    EXPECT_TRUE(std::filesystem::exists(temp_ / "ran-A"));
    EXPECT_TRUE(std::filesystem::exists(temp_ / "ran-B"));
    // Both are done; one call takes one. The rescan finds no installed
    // version, so neither counts as a success.
    events_.clear();
    manager.ProcessCompletedInstaller();
    EXPECT_THAT(events_, ElementsAre("changed A", "list", "finished A failed"));
    events_.clear();
    ASSERT_TRUE(waitUntil([] { return CSingleton<InstallThread>::GetInstance()->HasCompleted(); }));
    manager.ProcessCompletedInstaller();
    EXPECT_THAT(events_, ElementsAre("changed B", "list", "finished B failed"));
    events_.clear();
    manager.ProcessCompletedInstaller();
    EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace Corvane::UpdateManager
