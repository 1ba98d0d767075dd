// Where "log.conf" sends the log: a bare name lands on the Desktop with the
// engine's start time, a path is taken as it stands.

#include "log/output_file_name.h"
#include "log_test_support.h"

#include <gtest/gtest.h>

namespace ostinar {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

// Checks how a start time becomes a file stamp and how a configured name becomes an output path.
// localTime() builds its times in the machine's own zone, so the expected texts hold wherever the
// tests run. The path tests point the home and configuration folders into a temporary folder, so
// the real Desktop plays no part.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    // A negative value lets mktime work out whether summer time applies; the zero from the
    // initializer would claim that it does not.
    when.tm_isdst = -1;
    return std::mktime(&when);
}

TEST(OutputFileName, StampsTheLocalStartTime) {
    // The first case has a one-digit day, which the text pads with a space: "Mar  4" becomes
    // "Mar__4" in the stamp, and the colons become dashes.
    const std::vector<std::tuple<std::time_t, const char*, const char*>> cases = {
        {localTime(2016, 3, 4, 9, 5, 3), "Fri Mar  4 09:05:03 2016\n", "2016_Mar__4_09-05-03"},
        {localTime(2023, 12, 31, 23, 59, 59), "Sun Dec 31 23:59:59 2023\n", "2023_Dec_31_23-59-59"},
    };
    for (const auto& [time, text, stamp] : cases) {
        EXPECT_EQ(TimeToString(time), text);
        EXPECT_EQ(OutputFileStamp(time), stamp);
    }
}

class OutputFilePathTest : public test::TempFolderTest {
protected:
    ScopedEnv home_{"HOME", (temp_ / "home").c_str()};
    ScopedEnv config_{"XDG_CONFIG_HOME", (temp_ / "config").c_str()};
    ScopedEnv desktop_{"XDG_DESKTOP_DIR", nullptr};
    std::time_t start_ = localTime(2016, 3, 4, 9, 5, 3);
};

TEST_F(OutputFilePathTest, ABareNameGoesToTheDesktopWithTheStamp) {
    fs::create_directories(temp_ / "home" / "Desktop");
    // A slash or a backslash makes the name a path, which comes back without a stamp; an extension
    // does not, so "log.txt" is stamped after its ending.
    const std::vector<std::pair<std::string, fs::path>> cases = {
        {"trace", temp_ / "home" / "Desktop" / "trace_2016_Mar__4_09-05-03"},
        {"log.txt", temp_ / "home" / "Desktop" / "log.txt_2016_Mar__4_09-05-03"},
        {"/var/tmp/trace", "/var/tmp/trace"},
        {"logs\\trace", "logs\\trace"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(fs::path(OutputFilePath(name, start_).value_or("(none)")), expected) << name;
}

TEST_F(OutputFilePathTest, WithoutADesktopABareNameHasNoPath) {
    // The fixture does not create home/Desktop, so there is no folder to put a bare name in, while
    // a full path does not need one.
    EXPECT_EQ(OutputFilePath("trace", start_), std::nullopt);
    EXPECT_EQ(OutputFilePath("/var/tmp/trace", start_), "/var/tmp/trace");
}

}  // namespace
}  // namespace ostinar
