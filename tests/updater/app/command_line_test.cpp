// The updater's command line: the SKU, the server and the relaunch command
// as given, the value after an option taken even when it looks like one,
// and the usage lines.

#include "updater/app/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Corvane::Updater {
namespace {

TEST(UpdaterCommandLineTest, ArgumentsAsTheUpdaterReadsThem) {
    using Words = std::vector<std::string>;
    // A case gives the arguments and the whole result expected; unusable ones still have their
    // other fields compared.
    struct Case {
        Words arguments;
        bool usable;
        std::string sku, server;
        Words relaunch;
    };
    // usable follows a non-empty SKU alone: a missing server does not matter, and an option with
    // no word after it leaves its field empty. Of a repeated option the last value counts, so A
    // then B gives B. Unknown words are skipped, and names are case-sensitive: "--Product-Sku" and
    // "X" both count as stray. After "--" every word goes to relaunch untouched, empty ones and
    // "--server" included, which is why a SKU given only there leaves the line unusable.
    const std::vector<Case> cases = {
        {{}, false, "", "", {}},
        {{"--product-sku"}, false, "", "", {}},
        {{"--product-sku", ""}, false, "", "", {}},
        {{"--product-sku", "OST"}, true, "OST", "", {}},
        {{"--product-sku", "A", "--product-sku", "B"}, true, "B", "", {}},
        {{"--product-sku", "--server"}, true, "--server", "", {}},
        {{"--product-sku", "OST", "--server"}, true, "OST", "", {}},
        {{"--server", "http://h:81", "--product-sku", "OST"}, true, "OST", "http://h:81", {}},
        {{"stray", "--Product-Sku", "X", "--product-sku", "OST"}, true, "OST", "", {}},
        {{"--product-sku", "OST", "--", "/opt/My App/app", "a b", "", "\"q\"", "--server", "s"},
         true,
         "OST",
         "",
         {"/opt/My App/app", "a b", "", "\"q\"", "--server", "s"}},
        {{"--", "--product-sku", "OST"}, false, "", "", {"--product-sku", "OST"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.usable, c.usable);
        EXPECT_EQ(line.sku, c.sku);
        EXPECT_EQ(line.server, c.server);
        EXPECT_EQ(line.relaunch, c.relaunch);
    }
}

TEST(UpdaterCommandLineTest, UsageIsTwoLines) {
    std::ostringstream out;
    PrintUsage(out);
    // Compared in full, so spacing and the final newline count too.
    EXPECT_EQ(out.str(),
              "Usage: updater --product-sku SKU [-- RELAUNCH_ARG [RELAUNCH_ARG ...]]\n"
              "Example: updater --product-sku myproduct -- \"/Application/Corvane/My Product.app\" myarg1 "
              "myarg2\n");
}

}  // namespace
}  // namespace Corvane::Updater
