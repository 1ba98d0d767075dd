// The engine's life: shared by holds, created again after the last one goes,
// and flushed at a normal exit. Child processes run the driver so that the
// exit and the configuration-less flavour can be watched from outside.

#include "log_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

namespace ostinar {
namespace {

using test::readBytes;
using test::splitLines;
using test::writeBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class LogLifecycleTest : public test::LogEngineTest {};

TEST_F(LogLifecycleTest, TheEngineLastsUntilItsLastHoldGoes) {
    writeConf("init info\n");
    CSingleton<CLog>::Hold();
    CSingleton<CLog>::Hold();
    CLog* engine = CSingleton<CLog>::GetInstance().get();
    EXPECT_EQ(CSingleton<CLog>::GetInstance().get(), engine);

    CSingleton<CLog>::Release();
    CSingleton<CLog>::GetInstance()->Info("init", "after the first release");
    EXPECT_THAT(readBytes(outputPath()), Not(HasSubstr("#### Log engine destruction.")));

    std::streambuf* file = std::cout.rdbuf();
    CSingleton<CLog>::Release();
    EXPECT_NE(std::cout.rdbuf(), file) << "standard output is given back";
    std::string output = readBytes(outputPath());
    EXPECT_THAT(output, HasSubstr("| after the first release\n"));
    EXPECT_THAT(output, HasSubstr("#### Log engine destruction.\n"));

    // A new engine after the last release: a new start, the same file appended.
    CSingleton<CLog>::GetInstance()->Info("init", "second engine");
    CSingleton<CLog>::Release();
    output = readBytes(outputPath());
    EXPECT_THAT(output.substr(output.find("#### Log engine destruction.")), HasSubstr("| second engine\n"));
}

TEST_F(LogLifecycleTest, AReleaseWaitsForTheCallsRunningOnTheEngine) {
    writeConf("init info\n");
    CSingleton<CLog>::Hold();
    std::atomic<bool> releasing{false};
    std::atomic<bool> released{false};
    std::thread caller([&] {
        CSingleton<CLog>::Access during = CSingleton<CLog>::GetInstance();
        std::thread releaser([&] {
            releasing = true;
            CSingleton<CLog>::Release();
            released = true;
        });
        while (!releasing) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the release reach its wait
        during->Info("init", "logged while the release waits");
        EXPECT_FALSE(released);
        during.reset();
        releaser.join();
    });
    caller.join();
    EXPECT_TRUE(released);
    std::string output = readBytes(outputPath());
    EXPECT_LT(output.find("| logged while the release waits"), output.find("#### Log engine destruction."));
}

std::string runCapturing(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return output;
}

TEST_F(LogLifecycleTest, AProgramThatExitsWithoutReleaseLosesNoLine) {
    writeConf("driver info\n");
    runCapturing(std::string(LOG_DRIVER_EXE) + " --threads 4 --lines 300 --bytes 40 --no-release");
    std::string output = readBytes(outputPath());
    for (int t = 0; t < 4; ++t)
        for (int n = 0; n < 300; ++n)
            EXPECT_THAT(output, HasSubstr("| t" + std::to_string(t) + " n" + std::to_string(n) + " x"));
    EXPECT_THAT(output, HasSubstr("LOG FLUSH DONE " LOG_DRIVER_EXE "\n#### Log engine destruction.\n"));
}

int countOf(const std::string& text, const std::string& piece) {
    int count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

// Threads that still log while the process exits find the engine destroyed
// by the exit and drop their lines: no second engine is made in what the
// exit has torn down (under the thread sanitizer such a rebuild is a race,
// and the exit status tells). A release before the exit is a release: the
// next line makes a new engine, which the exit then destroys.
TEST_F(LogLifecycleTest, ThreadsStillLoggingAtExitMakeNoEngineAfterTheLastOne) {
    writeBytes(confPath(), "driver info\n");  // standard output stays the pipe
    const std::string driver = std::string(LOG_DRIVER_EXE) + " --threads 8 --bytes 20 --detach";
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        const std::string kept = runCapturing(driver + " --no-release");
        EXPECT_EQ(countOf(kept, "#### Log engine initialization.\n"), 1) << kept.substr(0, 2000);
        EXPECT_EQ(countOf(kept, "LOG - START THREAD " LOG_DRIVER_EXE "\n"), 1);
        EXPECT_EQ(countOf(kept, "LOG - START THREAD"), 1);
        EXPECT_EQ(countOf(kept, "#### Log engine destruction.\n"), 1);
        const std::size_t end = kept.find("#### Log engine destruction.\n");
        EXPECT_EQ(kept.find("[LOG]", end), std::string::npos) << "no line after the destruction";

        const std::string released = runCapturing(driver);
        const int engines = countOf(released, "#### Log engine initialization.\n");
        EXPECT_GE(engines, 1);
        EXPECT_LE(engines, 2);
        EXPECT_EQ(countOf(released, "LOG - START THREAD " LOG_DRIVER_EXE "\n"), engines);
        EXPECT_EQ(countOf(released, "LOG - START THREAD"), engines);
        EXPECT_EQ(countOf(released, "#### Log engine destruction.\n"), engines);
    }
}

TEST_F(LogLifecycleTest, AnEngineWithoutConfigurationPrintsOnlyItsNotices) {
    writeConf("driver debug\n");  // present, but this flavour reads none
    std::string output = runCapturing(std::string(LOG_DRIVER_UPDATER_EXE) + " --threads 2 --lines 20");
    EXPECT_THAT(splitLines(output),
                ElementsAre("#### Log engine initialization.", "LOG - START THREAD " LOG_DRIVER_UPDATER_EXE,
                            "LOG - STOP THREAD asked " LOG_DRIVER_UPDATER_EXE,
                            "LOG FLUSH DONE " LOG_DRIVER_UPDATER_EXE, "#### Log engine destruction."));
}

}  // namespace
}  // namespace ostinar
