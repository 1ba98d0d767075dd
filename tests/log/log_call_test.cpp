// The engine seen through its calls: the line format, the message built from
// mixed values, the category filter and the assertion.

#include "log_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace ostinar {
namespace {

using test::splitLines;
using ::testing::HasSubstr;
using ::testing::Not;

// The log lines of an output, without the engine's own notices. A line that
// found its slot full comes at once behind a warning.
std::vector<std::string> logLines(const std::string& output) {
    constexpr std::string_view kOverrunPrefix = " [WRITE] Writing too fast, no time to read ! Msg: ";
    std::vector<std::string> lines;
    for (std::string line : splitLines(output)) {
        if (line.rfind(kOverrunPrefix, 0) == 0) line.erase(0, kOverrunPrefix.size());
        if (line.rfind("[LOG] ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

class LogCallTest : public test::LogEngineTest {};

TEST_F(LogCallTest, LinesCarryTimeThreadCategoryLevelAndMessage) {
    writeConf("gui debug\nupdate_manager_long warning\n");
    start();
    std::ostringstream message;
    message << "window opened";
    const std::vector<std::tuple<const char*, std::int32_t, std::string>> cases = {
        {"gui", kLogDebug,
         R"(\[LOG\] \d{1}[ \d]{5} \| \d[ \d]{4,} \| gui             \| debug  \| window opened)"},
        {"update_manager_long", kLogWarning,
         R"(\[LOG\] \d{1}[ \d]{5} \| \d[ \d]{4,} \| update_manager_long \| warning \| window opened)"},
    };
    for (const auto& [category, level, pattern] : cases) {
        std::string line = log_->FormatLine(category, level, message);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\n');
        EXPECT_TRUE(std::regex_match(line.substr(0, line.size() - 1), std::regex(pattern))) << line;
    }
}

TEST_F(LogCallTest, ValuesAreWrittenOneAfterTheOther) {
    writeConf("fakehost debug\n");
    start();
    log_->Log("fakehost", kLogError, "CFakeHostVST2.cpp", ':', 171, " [ ", "CFakeHostVST2::Check", " ] ",
              "go");
    log_->Info("fakehost", "floats ", 0.5f, ' ', 1234567.0, " short ", std::int16_t(-3), " unsigned ", 7u);
    log_->Debug("fakehost", "path ", std::filesystem::path("C:/Pro\"gram &Files"));
    std::vector<std::string> lines = logLines(finish());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], HasSubstr("| error  | CFakeHostVST2.cpp:171 [ CFakeHostVST2::Check ] go"));
    EXPECT_THAT(lines[1], HasSubstr("| info   | floats 0.5 1.23457e+06 short -3 unsigned 7"));
    EXPECT_THAT(lines[2], HasSubstr("| debug  | path \"C:/Pro&\"gram &&Files\""));
}

TEST_F(LogCallTest, ACategoryReceivesItsThresholdAndAbove) {
    writeConf("warn warning\nex except\nas assert\nall debug\n");
    start();
    const std::vector<std::pair<const char*, std::vector<bool>>> cases = {
        {"warn", {false, false, false, true, true}},      {"ex", {false, false, false, false, false}},
        {"as", {false, false, false, false, false}},      {"all", {true, true, true, true, true}},
        {"unnamed", {false, false, false, false, false}}, {"Warn", {false, false, false, false, false}},
    };
    for (const auto& [category, enabled] : cases)
        for (std::int32_t level = kLogDebug; level <= kLogError; ++level) {
            EXPECT_EQ(log_->IsEnabled(category, level), enabled[std::size_t(level)])
                << category << " " << level;
            log_->Log(category, level, "probe ", category, " ", level);
        }
    std::vector<std::string> lines = logLines(finish());
    EXPECT_EQ(lines.size(), 2u + 5u);
    for (const std::string& line : lines)
        EXPECT_THAT(line, Not(HasSubstr("probe ex"))) << "except lets nothing through";
}

TEST_F(LogCallTest, AFailedAssertionReportsStopsTheWriterAndThrowsByThreshold) {
    struct Case {
        const char* confLine;
        bool reported;
        bool throws;
    };
    const std::vector<Case> cases = {
        {"gui debug\n", true, true},    {"gui error\n", true, true}, {"gui except\n", false, true},
        {"gui assert\n", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.confLine);
        writeConf(std::string(c.confLine) + "web debug\n");
        std::filesystem::remove(outputPath());
        start();
        auto fail = [&] {
            log_->Assert(false, "eRect != 0", 42, "WrapperGUI.cpp", "gui", "WrapperGUI.cpp:42 ", "no rect");
        };
        if (c.throws)
            EXPECT_THROW(
                try { fail(); } catch (const std::logic_error& error) {
                    EXPECT_STREQ(error.what(), "eRect != 0");
                    throw;
                },
                std::logic_error);
        else
            EXPECT_NO_THROW(fail());
        log_->Assert(true, "never", 1, "x.cpp", "gui", "not logged");
        log_->Error("web", "after");
        std::string output = finish();
        EXPECT_EQ(
            output.find(
                "assert fail  => eRect != 0\nat file : WrapperGUI.cpp +42\nWrapperGUI.cpp:42 no rect\n") !=
                std::string::npos,
            c.reported)
            << output;
        EXPECT_THAT(output, Not(HasSubstr("never")));
        // The stop is flushed before the caller goes on; the next line starts a new writer.
        std::size_t stop = output.find("LOG - STOP THREAD asked ");
        std::size_t restart = output.find("LOG - START THREAD ", stop);
        EXPECT_NE(stop, std::string::npos);
        EXPECT_NE(restart, std::string::npos);
    }
}

TEST_F(LogCallTest, ALongLineIsCutButKeepsItsNewline) {
    writeConf("web debug\n");
    start();
    log_->Info("web", std::string(20000, 'L'));
    log_->Info("web", "next");
    // The short line may overtake the long one: it does not fit beside it in the slot.
    std::vector<std::string> lines = logLines(finish());
    ASSERT_EQ(lines.size(), 2u);
    std::sort(lines.begin(), lines.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    EXPECT_EQ(lines[0].size() + 1, CLog::kMaxLineBytes);
    EXPECT_EQ(lines[0].back(), 'L');
    EXPECT_THAT(lines[1], HasSubstr("| info   | next"));
}

}  // namespace
}  // namespace ostinar
