#pragma once

// Ending the updater's process from inside the message loop, and replacing
// it with the product's own command line once the update is installed.

#include <string>
#include <vector>

namespace Corvane::Updater {

// Flushes standard output, lets the log engine write what it holds, and
// ends the process at once with `status`: download jobs and the message
// loop are not wound down.
[[noreturn]] void EndProcess(int status);

// Replaces the process with `arguments[0]`, given `arguments` exactly as
// they stand; returns only when the program cannot be started.
void Relaunch(const std::vector<std::string>& arguments);

}  // namespace Corvane::Updater
