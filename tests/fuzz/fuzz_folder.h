#pragma once

// A folder of the fuzz run's own: a fixed name under /tmp would be shared
// with a replay or a second fuzzer running at the same time, which could
// overwrite its files mid-run and report a fault that is not there.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

namespace ostinar::fuzz {

inline std::filesystem::path privateFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ostinar-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

}  // namespace ostinar::fuzz
