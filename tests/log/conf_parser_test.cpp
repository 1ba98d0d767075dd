// The "log.conf" reader on its own: which categories a file enables at which
// threshold, where the output goes, and what it reports.

#include "log/conf_parser.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ostinar {
namespace {

struct ConfCase {
    const char* name;
    std::string text;
    LogCategoryTable categories;
    std::optional<std::string> outputFile;
    std::vector<std::string> reported;  // each must appear in the report
};

std::string reportOf(const std::string& text, LogConf& conf) {
    std::istringstream in(text);
    std::ostringstream report;
    ParseLogConf(in, conf, report);
    return report.str();
}

TEST(LogConfReader, FilesEnableTheirCategories) {
    const std::vector<ConfCase> cases = {
        {"comment in the first column",
         "fakehost info\ngui debug\n//midi debug\n",
         {{"fakehost", 1}, {"gui", 0}},
         std::nullopt,
         {"## Category : fakehost     level : info\n"}},
        {"comment with a space after the slashes", "// midi debug\n", {}, std::nullopt, {}},
        {"indented comment is an ordinary line",
         "  // midi debug\n",
         {},
         std::nullopt,
         {"## WARNING : this line is ignored as not well-formed   // midi debug\n"}},
        {"debug-all lowers the later lines only",
         "web warning\nDebugAllFlag 1\ngui error\nDebugAllFlag 0\nmidi error\n",
         {{"web", 3}, {"gui", 0}, {"midi", 4}},
         std::nullopt,
         {"## DebugAllFlag : 1\n"}},
        {"debug-all reads leading digits",
         "DebugAllFlag 7days\ngui error\nDebugAllFlag +0\nweb error\n",
         {{"gui", 0}, {"web", 4}},
         std::nullopt,
         {}},
        {"debug-all of a word is zero", "DebugAllFlag yes\ngui error\n", {{"gui", 4}}, std::nullopt, {}},
        {"first line for a category wins", "gui info\ngui debug\n", {{"gui", 1}}, std::nullopt, {}},
        {"unknown level name means error",
         "gui Debug\n",
         {{"gui", 4}},
         std::nullopt,
         {"## Category : gui          level : Debug\nLog level Debug not existing.\n"}},
        {"one or three tokens are refused",
         "gui\nOutputFile my trace\ngui debug\n",
         {{"gui", 0}},
         std::nullopt,
         {"## WARNING : this line is ignored as not well-formed gui\n",
          "## WARNING : this line is ignored as not well-formed OutputFile my trace\n"}},
        {"carriage returns are dropped",
         "gui\tdebug\r\nweb info\r\n",
         {{"gui", 0}, {"web", 1}},
         std::nullopt,
         {}},
        {"blank lines are skipped", "\n \t \n\ngui info", {{"gui", 1}}, std::nullopt, {}},
        {"the last output file wins",
         "OutputFile a.txt\nOutputFile /tmp/b.txt\n",
         {},
         "/tmp/b.txt",
         {"## OutputFile : a.txt\n", "## OutputFile : /tmp/b.txt\n"}},
        {"keys are case-sensitive", "outputfile x\n", {{"outputfile", 4}}, std::nullopt, {}},
        {"a line over 255 characters is skipped",
         std::string(300, 'g') + " debug\nweb info\n",
         {{"web", 1}},
         std::nullopt,
         {"## WARNING : this line is ignored as longer than 255 characters " + std::string(255, 'g') + "\n"}},
        {"a line of exactly 255 characters is read",
         std::string(249, 'g') + " debug\n",
         {{std::string(249, 'g'), 0}},
         std::nullopt,
         {}},
    };
    for (const ConfCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogConf conf;
        std::string report = reportOf(c.text, conf);
        EXPECT_EQ(conf.categories, c.categories);
        EXPECT_EQ(conf.outputFile, c.outputFile);
        for (const std::string& expected : c.reported)
            EXPECT_NE(report.find(expected), std::string::npos) << "missing: " << expected << "\nin:\n"
                                                                << report;
    }
}

TEST(LogConfReader, LevelNamesAreExactAndLowerCase) {
    const std::vector<std::pair<std::string, std::int32_t>> cases = {
        {"debug", 0},  {"info", 1},   {"notice", 2}, {"warning", 3}, {"error", 4},
        {"except", 5}, {"assert", 6}, {"ERROR", 4},  {"warn", 4},    {"", 4},
    };
    for (const auto& [name, level] : cases) {
        std::ostringstream report;
        EXPECT_EQ(LogLevelFromName(name, report), level) << name;
        EXPECT_EQ(report.str().empty(), level != 4 || name == "error") << name;
    }
}

TEST(LogConfReader, BinaryInputIsReadToItsEnd) {
    std::string text("gui debug\n", 10);
    text += std::string("\0\xff \x01 x\n", 7);  // three tokens: refused
    text += std::string(100000, 'z');
    text += "\nweb info";
    LogConf conf;
    reportOf(text, conf);
    EXPECT_EQ(conf.categories, (LogCategoryTable{{"gui", 0}, {"web", 1}}));
}

}  // namespace
}  // namespace ostinar
