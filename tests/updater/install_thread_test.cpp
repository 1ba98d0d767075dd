// Installers run on the install thread: signed test installers (scripts that
// record their arguments and exit with a given code) run from a private copy
// once their bytes match the confirm file and their signature verifies;
// anything else runs nothing.

#include "platform/system/code_signature.h"
#include "tools/installer-signing/installer_signing.h"
#include "updater/install_thread.h"
#include "updater/installer.h"
#include "updater_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Corvane::UpdateManager {
namespace {

using ostinar::CSingleton;
using ostinar::test::md5Of;
using ostinar::test::readBytes;
using ostinar::test::writeBytes;
using ::testing::HasSubstr;

class InstallThreadTest : public ostinar::test::UpdaterTest {
protected:
    InstallThreadTest() : keys_(ostinar::signing::generateKeyPair()) {
        writeBytes(temp_ / "trust" / "release.pem", keys_.publicPem);
        ostinar::setTrustedKeysFolderForTesting(temp_ / "trust");
    }
    ~InstallThreadTest() override {
        CSingleton<InstallThread>::Release();
        ostinar::setTrustedKeysFolderForTesting(std::nullopt);
    }

    // A script that writes its name and arguments, one a line, to `record`
    // and exits with `exitCode`.
    std::string script(const std::string& record, int exitCode) const {
        return "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + (temp_ / record).string() + "'\nexit " +
               std::to_string(exitCode) + "\n";
    }
    std::string signedScript(const std::string& record, int exitCode) const {
        return ostinar::signing::signProgram(script(record, exitCode), keys_.privatePem);
    }

    // An installer entry for `bytes` written as `name`, verified as
    // `verifiedBytes` (the confirm file's digest) and ready to install.
    std::unique_ptr<Installer> installer(const std::string& name, const std::string& bytes,
                                         const std::string& verifiedBytes) {
        const std::filesystem::path path = temp_ / "downloads" / name;
        writeBytes(path, verifiedBytes);
        auto entry = std::make_unique<Installer>();
        entry->Init("http://h/" + name, path, kStatusError, "1.0", "1.2");
        entry->WriteConfirmFile(md5Of(verifiedBytes));
        writeBytes(path, bytes);
        entry->SetSilent(true);
        entry->SetStatus(kStatusInstallInProgress);
        return entry;
    }

    // The installer the thread hands back next, waiting for it.
    static Installer* nextCompleted() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Installer* done = CSingleton<InstallThread>::GetInstance()->PopCompleted()) return done;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return nullptr;
    }

    ostinar::signing::KeyPair keys_;
};

TEST_F(InstallThreadTest, ASignedInstallerRunsSilentlyAndItsExitCodeGivesTheStatus) {
    struct Case {
        std::string name;
        int exitCode;
        UpdateStatus status;
    };
    const std::vector<Case> cases = {
        {"exit 0", 0, kStatusInstallComplete},
        {"exit 1", 1, kStatusError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string record = "args-" + std::to_string(c.exitCode);
        const std::string bytes = signedScript(record, c.exitCode);
        auto entry = installer("Setup Ostinar.exe", bytes, bytes);
        QueueInstall(*entry);
        ASSERT_EQ(nextCompleted(), entry.get());
        EXPECT_EQ(entry->GetStatus(), c.status);
        const std::string args = readBytes(temp_ / record);
        // Its own name first, then "/SILENT" as it stands: no quote reaches it.
        EXPECT_THAT(args, ::testing::EndsWith("/Setup Ostinar.exe\n/SILENT\n"));
        EXPECT_THAT(args, ::testing::Not(HasSubstr("\"")));
        EXPECT_THAT(args, ::testing::Not(HasSubstr((temp_ / "downloads").string())));
        EXPECT_TRUE(std::filesystem::exists(entry->Path()));
    }
}

TEST_F(InstallThreadTest, WithoutSilentNoArgumentIsPassed) {
    const std::string bytes = signedScript("args", 0);
    auto entry = installer("Installer.exe", bytes, bytes);
    entry->SetSilent(false);
    QueueInstall(*entry);
    ASSERT_EQ(nextCompleted(), entry.get());
    EXPECT_EQ(entry->GetStatus(), kStatusInstallComplete);
    EXPECT_THAT(readBytes(temp_ / "args"), ::testing::EndsWith("/Installer.exe\n"));
}

TEST_F(InstallThreadTest, AnInstallerThatCannotBeTrustedRunsNothing) {
    const ostinar::signing::KeyPair stranger = ostinar::signing::generateKeyPair();
    const std::string good = signedScript("args", 0);
    const std::string other = signedScript("argz", 0);  // as large, signed as well
    std::string corrupted = good;
    corrupted[12] ^= 1;
    struct Case {
        std::string name, bytes, verified;
    };
    const std::vector<Case> cases = {
        {"unsigned", script("args", 0), script("args", 0)},
        {"signed by a stranger", ostinar::signing::signProgram(script("args", 0), stranger.privatePem),
         ostinar::signing::signProgram(script("args", 0), stranger.privatePem)},
        {"signature of other bytes", corrupted, corrupted},
        {"swapped after the confirm file", other, good},
        {"too short to hold a signature", "#!", "#!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto entry = installer("Installer.exe", c.bytes, c.verified);
        QueueInstall(*entry);
        ASSERT_EQ(nextCompleted(), entry.get());
        EXPECT_EQ(entry->GetStatus(), kStatusError);
        EXPECT_FALSE(std::filesystem::exists(temp_ / "args"));
        EXPECT_FALSE(std::filesystem::exists(temp_ / "argz"));
    }
}

TEST_F(InstallThreadTest, AMissingInstallerAsksForTheUpdateAgain) {
    const std::string bytes = signedScript("args", 0);
    auto entry = installer("Installer.exe", bytes, bytes);
    std::filesystem::remove(entry->Path());
    QueueInstall(*entry);
    ASSERT_EQ(nextCompleted(), entry.get());
    EXPECT_EQ(entry->GetStatus(), kStatusUpdateNeeded);
}

TEST_F(InstallThreadTest, TwoInstallersComeBackOnePerPop) {
    const std::string first = signedScript("first", 0), second = signedScript("second", 3);
    auto one = installer("One.exe", first, first);
    auto two = installer("Two.exe", second, second);
    QueueInstall(*one);
    QueueInstall(*two);
    EXPECT_EQ(nextCompleted(), one.get());
    EXPECT_EQ(nextCompleted(), two.get());
    EXPECT_FALSE(CSingleton<InstallThread>::GetInstance()->HasCompleted());
    EXPECT_EQ(CSingleton<InstallThread>::GetInstance()->PopCompleted(), nullptr);
    EXPECT_EQ(one->GetStatus(), kStatusInstallComplete);
    EXPECT_EQ(two->GetStatus(), kStatusError);
    EXPECT_THAT(finishLog(), HasSubstr("Start install thread"));
}

}  // namespace
}  // namespace Corvane::UpdateManager
