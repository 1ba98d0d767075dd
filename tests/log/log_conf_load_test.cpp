// Loading "log.conf" into the engine: what each load reports, and where the
// output file goes.

#include "log/output_file_name.h"
#include "log_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace ostinar {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class LogConfLoadTest : public test::LogEngineTest {};

TEST_F(LogConfLoadTest, TheOutputFileIsAppendedToAndKeptForTheEngine) {
    writeBytes(outputPath(), "last session\n");
    writeConf("gui info\n");
    std::streambuf* console = std::cout.rdbuf();
    start();
    EXPECT_NE(std::cout.rdbuf(), console) << "standard output goes to the file";
    log_->Info("gui", "first");
    log_->LoadConf(confPath().string());
    log_->Info("gui", "second");
    std::string output = finish();
    EXPECT_EQ(std::cout.rdbuf(), console) << "the console is back once the engine is gone";

    EXPECT_THAT(output,
                StartsWith("last session\n#### Stdout redirected to file " + outputPath().string() + "\n"));
    EXPECT_THAT(test::withoutMessageLines(output),
                HasSubstr("## Config File : " + confPath().string() +
                          "\n"
                          "###################### \n## Log Conf parsing ## \n###################### \n"
                          "## OutputFile : " +
                          outputPath().string() +
                          "\n"
                          "## Category : gui          level : info\n"
                          "###################### \n"
                          "## Final Output File : " +
                          outputPath().string() +
                          "\n"
                          "#### Output file not open (" +
                          outputPath().string() + ")\n"));
    EXPECT_LT(output.find("| first"), output.find("| second"));
    EXPECT_THAT(output, HasSubstr("#### Log engine destruction.\n"));
}

TEST_F(LogConfLoadTest, ALoadReplacesTheCategoryTable) {
    writeConf("gui info\n");
    start();
    EXPECT_TRUE(log_->IsEnabled("gui", kLogInfo));
    fs::path other = temp_ / "other.conf";
    writeBytes(other, "web debug\n");
    log_->LoadConf(other.string());
    EXPECT_FALSE(log_->IsEnabled("gui", kLogError));
    EXPECT_TRUE(log_->IsEnabled("web", kLogDebug));
    log_->LoadConf((temp_ / "missing.conf").string());
    EXPECT_FALSE(log_->IsEnabled("web", kLogError));
    log_->LoadConf("");
    std::string output = finish();
    EXPECT_THAT(output, HasSubstr("Conf file " + (temp_ / "missing.conf").string() + " not found.\n"));
    EXPECT_THAT(output, HasSubstr("#### Log conf file empty.\n## Final Output File : "));
}

// Each load frees the table it replaces, once the threads that may still be
// looking at it are done: readers never see freed memory (the sanitizer
// builds watch them), and a thousand loads take no more memory than one.
TEST_F(LogConfLoadTest, LoadsWhileOtherThreadsReadFreeTheTablesTheyReplace) {
    std::string categories;
    for (int i = 0; i < 64; ++i) categories += "cat" + std::to_string(i) + " info\n";
    writeConf(categories);
    start();
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            const std::string category = "cat" + std::to_string(t * 16);
            while (!stop) {
                EXPECT_TRUE(CSingleton<CLog>::GetInstance()->IsEnabled(category, kLogInfo));
                CSingleton<CLog>::GetInstance()->Debug(category.c_str(), "below the threshold");
                ++reads;
            }
        });
    const std::string conf = confPath().string();
    for (int i = 0; i < 20; ++i) log_->LoadConf(conf);
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 1000; ++i) log_->LoadConf(conf);
    const std::size_t after = mallinfo2().uordblks;
    while (reads < 1000) std::this_thread::yield();
    stop = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_TRUE(log_->IsEnabled("cat63", kLogInfo));
    finish();
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // A table of 64 categories takes some 6 KB: kept, the loads would hold 6 MB.
    EXPECT_LT(after, before + 256 * 1024);
#else
    (void)before, (void)after;
#endif
}

TEST_F(LogConfLoadTest, ABareNameLandsOnTheDesktopWithTheStartTime) {
    fs::path desktop = temp_ / "home" / "Desktop";
    fs::create_directories(desktop);
    writeBytes(confPath(), "OutputFile trace\ngui info\n");
    std::time_t before = std::time(nullptr);
    start();
    log_->Info("gui", "on the desktop");
    std::time_t after = std::time(nullptr);
    log_.reset();
    CSingleton<CLog>::Release();

    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(desktop)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    bool stampOfStart = false;
    for (std::time_t t = before; t <= after; ++t)
        stampOfStart |= files[0].filename() == "trace_" + OutputFileStamp(t);
    EXPECT_TRUE(stampOfStart) << files[0];
    EXPECT_THAT(readBytes(files[0]), HasSubstr("| on the desktop\n"));
}

TEST_F(LogConfLoadTest, WithoutADesktopNoFileIsOpened) {
    writeBytes(confPath(), "OutputFile trace\ngui info\n");
    std::streambuf* console = std::cout.rdbuf();
    start();
    EXPECT_EQ(std::cout.rdbuf(), console);
    finish();
    EXPECT_FALSE(fs::exists("/trace"));
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(temp_))
        EXPECT_EQ(entry.path().filename().string().rfind("trace", 0), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace ostinar
