#pragma once

// The updater's command line:
//   updater --product-sku SKU [--server ADDRESS] [-- PROGRAM ARGS...]
// Option words match exactly; the value after an option is taken as it
// stands, even when it looks like an option; other words before "--" are
// ignored; everything after "--" is the command line that starts the
// product again, kept exactly as given.

#include <ostream>
#include <string>
#include <vector>

namespace Corvane::Updater {

struct CommandLine {
    std::string sku;
    std::string server;  // empty: the built-in default
    std::vector<std::string> relaunch;
    // False when no SKU, or an empty one, was given.
    bool usable = false;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The two usage lines, each followed by a newline and a flush.
void PrintUsage(std::ostream& out);

}  // namespace Corvane::Updater
