// The lines an instance writes over its life: the bundle banner, the
// hosted plug-in's identity, the description's and the destructor's trace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/plugshell/plugshell_test_support.h"

namespace ostinar::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class LogLinesTest : public PlugshellTest {};

TEST_F(LogLinesTest, AnInstanceWritesItsBannerIdentityAndEnd) {
    tree_.placeOstinar(OWN_FIXTURE_SO);
    tree_.writeLogConf("fakehost debug\nparameters info\ndescription info\nbundle info\n");
    // A log.conf among the resource folders is read again by the description.
    writeBytes(tree_.bin() / "log.conf",
               "OutputFile " + tree_.logPath().string() +
                   "\nfakehost debug\nparameters info\ndescription info\nbundle info\n");
    tree_.newInstance();
    const std::vector<LogLine> log = tree_.finishLog();

    EXPECT_EQ(countMessage(log, "GetEffectDescriptions"), 1);
    EXPECT_EQ(countMessage(log, "Private data added"), 1);

    const std::vector<std::string> fakehost = messagesOf(log, "fakehost");
    const std::vector<std::string> banner(fakehost.begin(),
                                          fakehost.begin() + std::min<std::size_t>(11, fakehost.size()));
    EXPECT_THAT(banner, ElementsAre("Config file : " + (tree_.bin() / "log.conf").string(),
                                    "########################################",
                                    "###########   Bundle Info   ############",
                                    "########################################",
                                    "## Bundle id           : com.corvane.aax.Ostinar",
                                    "## AAX Wrapper Version : 1.1.0", "## VST Plugin          : Ostinar",
                                    "## File extension      : so", "## AAX Unique ID       : 4928585",
                                    ::testing::MatchesRegex("## Git Revision        : [0-9a-f]{7}"),
                                    "########################################"));
    EXPECT_THAT(
        messagesStartingWith(log, "## "),
        ::testing::IsSupersetOf({"## Vendor   : CORVANE", "## Version  : V1.2.3", "## Unique ID: 0"}));
    EXPECT_EQ(countMessage(log, "Vendor version = _66051_"), 1);

    const std::vector<std::string> parameters = messagesOf(log, "parameters");
    ASSERT_FALSE(parameters.empty());
    const std::string trace = "plugshell_parameters.cpp:";
    std::vector<std::string> ends;
    for (const std::string& message : parameters)
        if (message.rfind(trace, 0) == 0) ends.push_back(message.substr(message.find(" [ ")));
    const std::string method = " [ Plugshell_Parameters::~Plugshell_Parameters ] ";
    EXPECT_THAT(
        ends, ElementsAreArray({method, method + " QUIT OK", method + " DELETE  OK", method + " NULL  OK"}));
    EXPECT_THAT(messagesOf(log, "bundle"), ::testing::Contains("HOST> Unload library..."));
}

}  // namespace
}  // namespace ostinar::test
