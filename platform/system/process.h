#pragma once

// Starting a program and waiting for it. The arguments reach the program as
// they are: no shell reads them and nothing is quoted.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostinar {

// Runs `program` with `arguments` (its own path comes first, as the
// program's name) and waits without limit for it to end; its exit code, or
// nothing when it could not start or did not exit by itself.
std::optional<int> runAndWait(const std::filesystem::path& program,
                              const std::vector<std::string>& arguments);

}  // namespace ostinar
